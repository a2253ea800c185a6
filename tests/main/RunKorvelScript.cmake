# Runs `korvel --headless --script` on a fake device and checks its exit
# code, its output and the shots it was asked for.
# Variables: KORVEL, CHC, CARD, ROOT, SCRIPT, SIZE, EXPECT_CODE,
# EXPECT_OUTPUT (a regular expression), EXPECT_ERRORS (one that the
# program's log must match, when given), REFUSE_ERRORS (one that it must
# not match), PRE_SQL (statements run on the
# user database before the start), SQL and EXPECT_SQL (a query on the user
# database after the run, and a regular expression its answer must match),
# SHOTS (files that must exist), FRESH (1: start from an empty device),
# INSTALL (files and folders copied into the installed data of a card
# copy, as MAPS makes one, like COPY after the notices: an OEM
# configuration, a folder "speedcams"),
# ARGS (more options of korvel), COPY (files copied into ROOT), DATA
# (files copied into the device's user data folder, such as demo scripts),
# WORKDIR (where korvel runs; ROOT by default), MAPS (map files: the run
# uses a copy of CARD in ROOT with these maps added; with ONLY_MAPS 1 they
# replace the card's maps), NOTICES (1: a fresh
# device meets the first start's notices in SCRIPT; otherwise a first run
# of scripts/notices.txt answers them before the files of COPY arrive),
# PROFILE (lines added to the "Settings" of the device profile of a card
# copy, as MAPS makes one), SERVICE (a service program that runs korvel for
# the script: it is given the device profile of a copy of CARD in ROOT,
# SERVICE_ARGS and "--"), LOCALE (the system locale korvel sees),
# EXPECT_PROMPTS (the run writes its spoken prompts with --prompts into
# ROOT/prompts.txt, which must match this regular expression), READ_ONLY (1:
# the run, and the first start's notices, use a copy of CARD in ROOT without
# write permissions, and no file in it may be created, removed or changed;
# the start's standard folders, which it makes where it can, do not count),
# EXPECT_LOG (a regular expression the error log of the user data must match),
# DAMAGE (files of the installed data, relative to it, that a card copy
# holds as a few bytes of nothing they could be), GRAPH_DAMAGE (a map of the
# installed data, relative to it, whose road graph a card copy holds with
# eight bytes zeroed a quarter and three quarters into it; MAPDUMP, the map
# tool, finds the section), ABSENT (paths that must
# not exist after the run), FAVOURITES (files a card copy holds in its
# favourites folder, to be imported), REPLACE (entries NAME=KIND: a card copy
# holds NAME, relative to its installed data, as a folder (KIND "folder"),
# a named pipe ("pipe") or a symbolic link to the path KIND), FIFO and FIFO_FEED (a named pipe made
# in ROOT, into which a writer beside korvel copies the file FIFO_FEED),
# RUN_SECONDS (how long the run may take at most; 300 by default, more for a
# long drive: a bound far above what a run needs on a loaded machine),
# EXPECT_SOUND (a mono 16-bit WAVE file the run wrote with --wav, which must
# hold sound: a sample of at least a quarter of full scale), OPENED (the
# links, in any order, that the run hands to the desktop's opener, which a
# stand-in notes in ROOT/opened.txt).
# A read-only card copy that a broken run left behind can be removed again.
if(EXISTS "${ROOT}/card")
  execute_process(COMMAND chmod -R u+w "${ROOT}/card")
endif()
if(FRESH)
  file(REMOVE_RECURSE "${ROOT}")
endif()
file(MAKE_DIRECTORY "${ROOT}/program" "${ROOT}/cards" "${ROOT}/run")
# The fake device has a network (a default route): web transfers wait for
# the data connection, which the test servers on this machine answer.
file(WRITE "${ROOT}/proc/net/route"
     "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n"
     "eth0\t00000000\t0100007F\t0003\t0\t0\t0\t00000000\t0\t0\t0\n")
file(COPY "${CHC}" DESTINATION "${ROOT}/program")
foreach(shot IN LISTS SHOTS EXPECT_SOUND)
  file(REMOVE "${shot}")
endforeach()
# Every file below a folder with its size and time of change.
function(card_listing folder out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  list(SORT entries)
  set(listing "")
  foreach(entry IN LISTS entries)
    file(SIZE "${folder}/${entry}" size)
    file(TIMESTAMP "${folder}/${entry}" changed "%s" UTC)
    string(APPEND listing "${entry} ${size} ${changed}\n")
  endforeach()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()
if(MAPS OR ONLY_MAPS OR PROFILE OR SERVICE OR READ_ONLY OR DAMAGE OR GRAPH_DAMAGE OR FAVOURITES OR INSTALL
   OR REPLACE)
  file(REMOVE_RECURSE "${ROOT}/card")
  # Runs on the shared card may be writing its databases' side files now:
  # they come and go, and the copy starts without them.
  file(COPY "${CARD}/" DESTINATION "${ROOT}/card" PATTERN "*-wal" EXCLUDE PATTERN "*-shm" EXCLUDE
       PATTERN "*-journal" EXCLUDE)
  # The installed data is the card's one folder, named after the program.
  file(GLOB installed LIST_DIRECTORIES true "${ROOT}/card/*")
  list(GET installed 0 installed)
  if(ONLY_MAPS)
    file(GLOB card_maps "${installed}/maps/*")
    file(REMOVE ${card_maps})
  endif()
  foreach(map IN LISTS MAPS)
    file(COPY "${map}" DESTINATION "${installed}/maps")
  endforeach()
  foreach(favourites IN LISTS FAVOURITES)
    file(COPY "${favourites}" DESTINATION "${installed}/favourites")
  endforeach()
  foreach(damaged IN LISTS DAMAGE)
    file(WRITE "${installed}/${damaged}" "not what it should be")
  endforeach()
  foreach(replaced IN LISTS REPLACE)
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${replaced}")
    set(odd "${installed}/${CMAKE_MATCH_1}")
    unset(made)
    file(REMOVE_RECURSE "${odd}")
    if(CMAKE_MATCH_2 STREQUAL "folder")
      file(MAKE_DIRECTORY "${odd}")
    elseif(CMAKE_MATCH_2 STREQUAL "pipe")
      execute_process(COMMAND mkfifo "${odd}" RESULT_VARIABLE made)
    else()
      file(CREATE_LINK "${CMAKE_MATCH_2}" "${odd}" RESULT made SYMBOLIC)
    endif()
    if(NOT matched OR (DEFINED made AND NOT made EQUAL 0))
      message(FATAL_ERROR "cannot make ${replaced} in the card copy")
    endif()
  endforeach()
  if(GRAPH_DAMAGE)
    execute_process(COMMAND ${MAPDUMP} "${installed}/${GRAPH_DAMAGE}" OUTPUT_VARIABLE sections)
    if(NOT sections MATCHES "section 0x2000 offset ([0-9]+) length ([0-9]+)")
      message(FATAL_ERROR "${GRAPH_DAMAGE} has no road graph:\n${sections}")
    endif()
    foreach(quarters 1 3)
      math(EXPR at "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2} / 4 * ${quarters}")
      execute_process(COMMAND dd if=/dev/zero "of=${installed}/${GRAPH_DAMAGE}" bs=1 seek=${at} count=8 conv=notrunc
                      ERROR_QUIET)
    endforeach()
  endif()
  if(PROFILE)
    file(GLOB profile "${installed}/*.ini")
    file(READ "${profile}" text)
    string(REPLACE "[Settings]\n" "[Settings]\n${PROFILE}\n" text "${text}")
    file(WRITE "${profile}" "${text}")
  endif()
  set(CARD "${ROOT}/card")
  if(READ_ONLY)
    execute_process(COMMAND chmod -R a-w "${CARD}" RESULT_VARIABLE chmodcode)
    card_listing("${CARD}" card_before)
  endif()
endif()
set(ENV{KORVEL_ROOT} "${ROOT}")
# The device speaks the language of LOCALE, else none: the locale of the
# machine running the tests would choose the voice of its language.
unset(ENV{LANG})
unset(ENV{LC_MESSAGES})
unset(ENV{LC_ALL})
if(DEFINED LOCALE)
  set(ENV{LC_ALL} "${LOCALE}")
endif()
# SDL's offscreen video keeps two 56-byte blocks of the graphics stack to the
# end of the process, outside any frame of ours; the unit suites keep the
# leak check for the program's own code.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
# The first start answers its notices within a bound far above what a
# loaded machine needs.
if(FRESH AND NOT NOTICES)
  execute_process(
    COMMAND "${KORVEL}" --headless --card "${CARD}" --size "${SIZE}" --script
            "${CMAKE_CURRENT_LIST_DIR}/scripts/notices.txt"
    WORKING_DIRECTORY "${ROOT}"
    RESULT_VARIABLE code
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 300)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "answering the first start's notices failed (${code})\n${output}${errors}")
  endif()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/CopyReplacing.cmake)
foreach(copied IN LISTS COPY)
  copy_replacing("${copied}" "${ROOT}")
endforeach()
# What the installed data gets arrives after the first start's notices too.
foreach(item IN LISTS INSTALL)
  copy_replacing("${item}" "${installed}")
endforeach()
foreach(copied IN LISTS DATA)
  copy_replacing("${copied}" "${ROOT}/userdata")
endforeach()
set(database "${ROOT}/userdata/appdata")
if(DEFINED PRE_SQL OR DEFINED SQL)
  find_program(SQLITE3 sqlite3 REQUIRED)
endif()
if(DEFINED PRE_SQL)
  execute_process(COMMAND "${SQLITE3}" "${database}" "${PRE_SQL}" RESULT_VARIABLE sqlcode)
  if(NOT sqlcode EQUAL 0)
    message(FATAL_ERROR "sqlite3 failed on \"${PRE_SQL}\"")
  endif()
endif()
if(NOT WORKDIR)
  set(WORKDIR "${ROOT}")
endif()
if(NOT RUN_SECONDS)
  set(RUN_SECONDS 300)
endif()
if(DEFINED EXPECT_PROMPTS)
  file(REMOVE "${ROOT}/prompts.txt")
  list(APPEND ARGS --prompts "${ROOT}/prompts.txt")
endif()
if(DEFINED OPENED)
  file(REMOVE "${ROOT}/opened.txt")
  set(ENV{PATH} "${CMAKE_CURRENT_LIST_DIR}/opener:$ENV{PATH}")
endif()
set(feeder "")
if(FIFO)
  file(REMOVE "${ROOT}/${FIFO}")
  execute_process(COMMAND mkfifo "${ROOT}/${FIFO}" RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "cannot make the pipe ${ROOT}/${FIFO}")
  endif()
  # The writer runs beside korvel (execute_process starts its commands
  # together); it waits until korvel opens the pipe.
  set(feeder COMMAND sh -c "cat \"$1\" > \"$2\"" feed "${FIFO_FEED}" "${ROOT}/${FIFO}")
endif()
set(runner "")
if(SERVICE)
  set(runner "${SERVICE}" "${installed}/Korvel.ini" ${SERVICE_ARGS} --)
endif()
execute_process(
  ${feeder}
  COMMAND ${runner} "${KORVEL}" --headless --card "${CARD}" --size "${SIZE}" --script "${SCRIPT}" ${ARGS}
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  TIMEOUT ${RUN_SECONDS})
message("${output}")
if(READ_ONLY)
  # Write permissions come back, so that the next fresh run can clear ROOT.
  card_listing("${CARD}" card_after)
  execute_process(COMMAND chmod -R u+w "${CARD}")
  if(NOT card_after STREQUAL card_before)
    message(FATAL_ERROR "the run changed the read-only card:\nbefore:\n${card_before}after:\n${card_after}")
  endif()
endif()
if(NOT code STREQUAL "${EXPECT_CODE}")
  message(FATAL_ERROR "korvel exited with ${code}, expected ${EXPECT_CODE}\n${errors}")
endif()
if(NOT output MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "the output does not match \"${EXPECT_OUTPUT}\"\n${errors}")
endif()
if(DEFINED EXPECT_ERRORS AND NOT errors MATCHES "${EXPECT_ERRORS}")
  message(FATAL_ERROR "the log does not match \"${EXPECT_ERRORS}\"\n${errors}")
endif()
if(DEFINED REFUSE_ERRORS AND errors MATCHES "${REFUSE_ERRORS}")
  message(FATAL_ERROR "the log matches \"${REFUSE_ERRORS}\"\n${errors}")
endif()
if(DEFINED EXPECT_LOG)
  file(READ "${ROOT}/userdata/fileReaderErrors.txt" log)
  if(NOT log MATCHES "${EXPECT_LOG}")
    message(FATAL_ERROR "the error log \"${log}\" does not match \"${EXPECT_LOG}\"")
  endif()
endif()
if(DEFINED EXPECT_PROMPTS)
  file(READ "${ROOT}/prompts.txt" prompts)
  if(NOT prompts MATCHES "${EXPECT_PROMPTS}")
    message(FATAL_ERROR "the prompts \"${prompts}\" do not match \"${EXPECT_PROMPTS}\"")
  endif()
endif()
if(DEFINED EXPECT_SOUND)
  # The samples after the 44-byte header, four hex digits each, low byte
  # first: a high byte of 20 to 7f or 80 to df is loud.
  set(samples "")
  if(EXISTS "${EXPECT_SOUND}")
    file(READ "${EXPECT_SOUND}" samples HEX OFFSET 44)
    string(REGEX MATCHALL "...." samples "${samples}")
  endif()
  if(NOT samples MATCHES "(^|;)..[2-9a-d]")
    message(FATAL_ERROR "no sound in ${EXPECT_SOUND}")
  endif()
endif()
if(DEFINED OPENED)
  # The opener runs beside the program, which does not wait for it: its
  # notes are awaited, within a bound far above what a loaded machine needs.
  list(LENGTH OPENED expected)
  set(links "")
  foreach(look RANGE 600)
    if(EXISTS "${ROOT}/opened.txt")
      file(STRINGS "${ROOT}/opened.txt" links)
    endif()
    list(LENGTH links noted)
    if(noted GREATER_EQUAL expected)
      break()
    endif()
    execute_process(COMMAND sleep 0.1)
  endforeach()
  list(SORT links)
  list(SORT OPENED)
  if(NOT links STREQUAL OPENED)
    message(FATAL_ERROR "the run opened \"${links}\", expected \"${OPENED}\"")
  endif()
endif()
foreach(shot IN LISTS SHOTS)
  if(NOT EXISTS "${shot}")
    message(FATAL_ERROR "no shot ${shot}")
  endif()
endforeach()
foreach(path IN LISTS ABSENT)
  if(EXISTS "${path}")
    message(FATAL_ERROR "the run made ${path}")
  endif()
endforeach()
if(DEFINED SQL)
  execute_process(COMMAND "${SQLITE3}" "${database}" "${SQL}" RESULT_VARIABLE sqlcode OUTPUT_VARIABLE answer)
  if(NOT sqlcode EQUAL 0 OR NOT answer MATCHES "${EXPECT_SQL}")
    message(FATAL_ERROR "the user database answers \"${answer}\" to \"${SQL}\", expected \"${EXPECT_SQL}\"")
  endif()
endif()
# A passing run's card copy goes: several hundred runs would otherwise keep
# as many copies of the card on the disk. A failing run keeps it for a look.
if(CARD STREQUAL "${ROOT}/card")
  file(REMOVE_RECURSE "${CARD}")
endif()
