# Drives a route with routetool --drive and compares what guidance says (the
# prompts, the distances they are said at, their order) with a golden text.
# Variables: ROUTETOOL, CARD, FROM, TO, GOLDEN. With the environment variable
# KORVEL_REGENERATE_GOLDEN=1 the golden text is written instead: done on
# purpose only, after a change to what guidance says was listened to.
execute_process(
  COMMAND "${ROUTETOOL}" "${CARD}" --from "${FROM}" --to "${TO}" --drive
  OUTPUT_VARIABLE drive
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "routetool --drive ${FROM} to ${TO} failed (${status}):\n${drive}${errors}")
endif()
if("$ENV{KORVEL_REGENERATE_GOLDEN}" STREQUAL "1")
  file(WRITE "${GOLDEN}" "${drive}")
  message(STATUS "wrote ${GOLDEN}")
  return()
endif()
file(READ "${GOLDEN}" expected)
if(NOT drive STREQUAL expected)
  file(WRITE "${GOLDEN}.actual" "${drive}")
  execute_process(COMMAND diff -u "${GOLDEN}" "${GOLDEN}.actual" OUTPUT_VARIABLE difference)
  file(REMOVE "${GOLDEN}.actual")
  message(FATAL_ERROR "the drive differs from ${GOLDEN}:\n${difference}")
endif()
