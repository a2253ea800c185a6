# Runs `korvel --headless --script` on a fake device and checks its exit
# code, its output and the shots it was asked for.
# Variables: KORVEL, CHC, CARD, ROOT, SCRIPT, SIZE, EXPECT_CODE,
# EXPECT_OUTPUT (a regular expression), EXPECT_ERRORS (one that the
# program's log must match, when given), SHOTS (files that must exist),
# FRESH (1: start from an empty device), ARGS (more options of korvel),
# COPY (files copied into ROOT first), WORKDIR (where korvel runs; ROOT by default).
if(FRESH)
  file(REMOVE_RECURSE "${ROOT}")
endif()
file(MAKE_DIRECTORY "${ROOT}/program" "${ROOT}/cards" "${ROOT}/run")
file(COPY "${CHC}" DESTINATION "${ROOT}/program")
foreach(copied IN LISTS COPY)
  file(COPY "${copied}" DESTINATION "${ROOT}")
endforeach()
foreach(shot IN LISTS SHOTS)
  file(REMOVE "${shot}")
endforeach()
set(ENV{KORVEL_ROOT} "${ROOT}")
if(NOT WORKDIR)
  set(WORKDIR "${ROOT}")
endif()
# SDL's offscreen video keeps two 56-byte blocks of the graphics stack to the
# end of the process, outside any frame of ours; the unit suites keep the
# leak check for the program's own code.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(
  COMMAND "${KORVEL}" --headless --card "${CARD}" --size "${SIZE}" --script "${SCRIPT}" ${ARGS}
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  TIMEOUT 60)
message("${output}")
if(NOT code STREQUAL "${EXPECT_CODE}")
  message(FATAL_ERROR "korvel exited with ${code}, expected ${EXPECT_CODE}\n${errors}")
endif()
if(NOT output MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "the output does not match \"${EXPECT_OUTPUT}\"\n${errors}")
endif()
if(DEFINED EXPECT_ERRORS AND NOT errors MATCHES "${EXPECT_ERRORS}")
  message(FATAL_ERROR "the log does not match \"${EXPECT_ERRORS}\"\n${errors}")
endif()
foreach(shot IN LISTS SHOTS)
  if(NOT EXISTS "${shot}")
    message(FATAL_ERROR "no shot ${shot}")
  endif()
endforeach()
