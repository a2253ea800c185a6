# Runs of the places shown and the words said by the screens; included by
# CMakeLists.txt, whose variables (common, run, scripts, device) they use.

# "Map" from the address search while the car is followed: the map shows
# Eschen with the found place in the middle, no car arrow where the car is
# not, and a tap there names a street of Eschen.
add_test(NAME korvel.SearchMap
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/search-map -DFRESH=1 -DSIZE=800x480
                 -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/vaduz-schaan.nmea -DSCRIPT=${scripts}/search-map.txt
                 -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog MapDialog\nfield BubbleTitle \"\"\nfield BubbleText \"(Haldengasse|Breiten)\"\n"
                 -DSHOTS=${device}/search-map/search-map.png -P ${run})

# The house number last chosen on a street is offered highlighted: typing
# replaces it, the nearest number found is offered the same way, and OK
# takes it.
set(number_screen "dialog StreetNumberSearchDialog\nrow \"[^\"]+\" \"Landstrasse\"\nrow \"[^\"]+\" \"\"\n")
add_test(NAME korvel.HouseNumberOffered
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/house-number -DFRESH=1 -DSIZE=800x480
                 -DSCRIPT=${scripts}/house-number.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^${number_screen}field Number \"5\"\n${number_screen}field Number \"1\"\ndialog OptionPane\nfield Message \"The nearest house number is 2.\"\n${number_screen}field Number \"2\"\n$"
                 -DSHOTS=${device}/house-number/house-number-nearest.png
                 "-DSQL=SELECT house_number FROM recents ORDER BY rowid DESC LIMIT 1;" "-DEXPECT_SQL=^2\n$" -P ${run})

# A favourite's name is stored as typed: capitals inside a word and a word
# in lower case are kept.
add_test(NAME korvel.NamesKept
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/names-kept -DFRESH=1 -DSIZE=800x480
                 -DSCRIPT=${scripts}/names-kept.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                 "-DSQL=SELECT name FROM favourites WHERE name LIKE 'St. Luzi%';"
                 "-DEXPECT_SQL=^St\\. Luzi-Strasse bei der kirche\n$" -P ${run})

# A place ahead on the car's own road, tapped on the followed map while the
# car drives at five times its speed, at three moments of the drive, and
# once with the route finder held until the car has driven past it: each
# request is answered, with the arrival said as the car reaches the place.
foreach(moment 25 45 65 45-held)
  string(REGEX MATCH "^[0-9]+" DRIVEN ${moment})
  math(EXPR RELEASED "${DRIVEN} + 3")
  if(moment MATCHES "held")
    set(HELD "")
  else()
    set(HELD "# ")
  endif()
  configure_file(${scripts}/tapped-road.txt.in ${CMAKE_CURRENT_BINARY_DIR}/tapped-road-${moment}.txt @ONLY)
  add_test(NAME korvel.TappedRoad.${moment}
           COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/tapped-road-${moment} -DFRESH=1 -DSIZE=800x480
                   -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/vaduz-schaan.nmea
                   -DSCRIPT=${CMAKE_CURRENT_BINARY_DIR}/tapped-road-${moment}.txt -DEXPECT_CODE=0
                   "-DEXPECT_OUTPUT=^dialog MapDialog\n"
                   "-DEXPECT_PROMPTS=^play \"62\"\nplay \"route_calculation\"\nsay [0-9]+ m \"Arrive at your destination.\"\n$"
                   -DSHOTS=${device}/tapped-road-${moment}/tapped-road.png -P ${run})
endforeach()

# A parking a few tens of metres ahead, chosen from the POI nearby while the
# car drives at its own speed: the route ends at once, with the arrival said.
add_test(NAME korvel.ParkingAhead
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/parking-ahead -DFRESH=1 -DSIZE=800x480
                 -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/vaduz-schaan.nmea
                 -DSCRIPT=${scripts}/parking-ahead.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^dialog MapDialog\n"
                 "-DEXPECT_PROMPTS=^play \"62\"\nplay \"route_calculation\"\nsay [0-9]+ m \"Arrive at your destination.\"\n$"
                 -DSHOTS=${device}/parking-ahead/parking-ahead.png -P ${run})
