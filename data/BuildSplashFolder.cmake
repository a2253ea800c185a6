# Lays out the folder that becomes the demo card's splash.zbi: the start-up
# picture rasterised with rsvg-convert at every built-in screen size, named
# "splashbk_<width>_<height>_16" as the splash screen looks them up.
# Variables: SOURCE, OUTPUT, RSVG.
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
foreach(size IN ITEMS 320x460 320x480 480x320 240x320 272x480 320x240 480x272 480x800 800x480)
  string(REPLACE "x" ";" sides "${size}")
  list(GET sides 0 width)
  list(GET sides 1 height)
  execute_process(
    COMMAND "${RSVG}" -w ${width} -h ${height} -f png -o "${OUTPUT}/splashbk_${width}_${height}_16" "${SOURCE}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "rsvg-convert could not rasterise the splash picture at ${size}")
  endif()
endforeach()
