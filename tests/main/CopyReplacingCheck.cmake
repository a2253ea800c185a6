# The runs' copy of COPY, INSTALL and DATA over files written in the same
# second: a file, and a folder's file, whose copies in the destination have
# other contents but the very same time of change (as a database the first
# start's notices wrote just after the previous run wrote its own) are
# replaced. Variables: ROOT (a folder the check may clear).
include(${CMAKE_CURRENT_LIST_DIR}/CopyReplacing.cmake)

file(REMOVE_RECURSE "${ROOT}")
file(WRITE "${ROOT}/brought/appdata" "the run's own")
file(WRITE "${ROOT}/brought/userdata/appdata" "the run's own")
file(WRITE "${ROOT}/device/appdata" "the first start's")
file(WRITE "${ROOT}/device/userdata/appdata" "the first start's")
foreach(file appdata userdata/appdata)
  execute_process(COMMAND touch -r "${ROOT}/brought/${file}" "${ROOT}/device/${file}" RESULT_VARIABLE touched)
  if(NOT touched EQUAL 0)
    message(FATAL_ERROR "cannot give ${ROOT}/device/${file} the time of its source")
  endif()
endforeach()

copy_replacing("${ROOT}/brought/appdata" "${ROOT}/device")
copy_replacing("${ROOT}/brought/userdata" "${ROOT}/device")
foreach(file appdata userdata/appdata)
  file(READ "${ROOT}/device/${file}" copied)
  if(NOT copied STREQUAL "the run's own")
    message(FATAL_ERROR "the copy left \"${copied}\" in ${ROOT}/device/${file}")
  endif()
endforeach()
