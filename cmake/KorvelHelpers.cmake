# korvel_library(NAME DEPS...): one static library from every .cpp of the
# calling folder and its subfolders, except subfolders that build a library
# of their own (they hold a CMakeLists.txt); headers are included as
# "<subsystem>/<folder>/<File>.h" from src/.
function(korvel_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE own_lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${own_lists})
    get_filename_component(subfolder ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${subfolder}/")
  endforeach()
  if(NOT sources)
    # A subsystem without code yet still offers its include path.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# korvel_test_suite(NAME DEPS...): one GoogleTest executable from every .cpp
# of the calling folder and its subfolders, its cases registered one by one
# with CTest.
function(korvel_test_suite name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # Every test starts with the hosts' fakes installed (tests/support/hosts).
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/hosts/TestHosts.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} korvel_host_fakes GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Mesa's shader cache is off in tests: its writer thread can still be
  # running when LeakSanitizer stops the process at exit, which crashes the
  # sanitizer's tracer, and a test should not write below the user's home.
  # Leaks inside outside libraries are suppressed by name in scripts/lsan.supp.
  korvel_suite_cases(
    ${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT
    "MESA_SHADER_CACHE_DISABLE=true;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp")
endfunction()

# korvel_suite_cases(NAME ARGS...): registers the cases of the GoogleTest
# executable NAME with CTest (ARGS as gtest_discover_tests takes them);
# without KORVEL_TESTS the suite is left out of the default build and
# registers nothing.
function(korvel_suite_cases name)
  if(NOT KORVEL_TESTS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  gtest_discover_tests(${name} ${ARGN})
endfunction()

# korvel_tool(NAME DEPS...): a command-line tool built from the calling
# folder's .cpp files, landing in bin/.
function(korvel_tool name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  # Every tool reads its arguments and writes its results the same way.
  target_link_libraries(${name} PRIVATE ${ARGN} korvel_tool_common)
endfunction()

# korvel_writer(NAME DEPS...): a format writer library under tools/lib from
# the calling folder's .cpp files; its headers are included as
# "<folder>/<File>.h".
function(korvel_writer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tools/lib ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
