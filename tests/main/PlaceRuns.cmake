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

# "Map" on the town list without a GPS position, for the town the map's
# middle shows: the route would start there, so the message says there is
# no position to start from, not that the two ends are too close.
add_test(NAME korvel.TownMapWithoutFix
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/town-map-no-fix -DFRESH=1 -DSIZE=800x480
                 -DSCRIPT=${scripts}/town-map-no-fix.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog OptionPane\nfield Message \"There is no GPS position to start the route from\\. "
                 -DSHOTS=${device}/town-map-no-fix/town-map-no-fix.png -P ${run})
# The same with the German voice chosen: the message comes in German.
add_test(NAME korvel.TownMapWithoutFixGerman
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/town-map-no-fix-de -DFRESH=1 -DSIZE=800x480
                 "-DPRE_SQL=UPDATE settings SET value = 'false' WHERE key = 'OsAutoLanguageSelect'; \
UPDATE settings SET value = 'VoxaDE.zbi' WHERE key = 'VoiceFile';"
                 -DSCRIPT=${scripts}/town-map-no-fix.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog OptionPane\nfield Message \"Es gibt keine GPS-Position, an der die Route beginnen kann\\. "
                 -DSHOTS=${device}/town-map-no-fix-de/town-map-no-fix.png -P ${run})

# Adventure mode: Home chosen while the car drives is guided to in a
# straight line (no route is searched). The fields show the altitude and
# the distance travelled, the drawn line points from the car towards Home
# (north-north-west), the distance to Home falls from 2 km to 1 km, and at
# Home the guidance ends with its line.
set(field_line "field [A-Za-z]+ \"[^\"]*\"\n")
add_test(NAME korvel.AdventureDrive
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/adventure -DFRESH=1 -DSIZE=800x480
                 -DCOPY=${CMAKE_CURRENT_SOURCE_DIR}/adventure/vaduz-schaan-stop.nmea -DSCRIPT=${scripts}/adventure-drive.txt
                 "-DPRE_SQL=UPDATE settings SET value = 'true' WHERE key = 'AdventureMode'; UPDATE settings SET value = '5705771' WHERE key = 'HomeX'; UPDATE settings SET value = '28294301' WHERE key = 'HomeY';"
                 -DEXPECT_CODE=0 -DRUN_SECONDS=600
                 "-DEXPECT_OUTPUT=^dialog MapDialog\nfield Altitude \"460\"\nfield TravelledDistance \" *[0-9.]+\"\n(${field_line})*field GuideLine \"-?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+ towards 3[2-5][0-9]\"\n(${field_line})*dialog MapDialog\nfield Altitude \"460\"\nfield DistanceDestination \"2\\.[0-9]\"\n(${field_line})*dialog MapDialog\n(field (Speed|Hour) \"[^\"]*\"\n)+$"
                 "-DSHOTS=${device}/adventure/adventure-start.png;${device}/adventure/adventure-arrived.png" -P ${run})

# Adventure mode without a GPS position: choosing Home asks, naming the
# program, whether to start the simulated drive from the map's middle; Yes
# starts it, and the simulated car drives towards Home.
add_test(NAME korvel.AdventureWithoutFix
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/adventure-no-fix -DFRESH=1 -DSIZE=800x480
                 -DSCRIPT=${scripts}/adventure-no-fix.txt
                 "-DPRE_SQL=UPDATE settings SET value = 'true' WHERE key = 'AdventureMode'; UPDATE settings SET value = '5705771' WHERE key = 'HomeX'; UPDATE settings SET value = '28294301' WHERE key = 'HomeY';"
                 -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog OptionPane\nfield Message \"Korvel has no GPS position yet\\. Show the route as a simulated drive\\?\"\ndialog MapDialog\n(${field_line})*field DistanceDestination \"2\\.2\"\n(${field_line})*dialog MapDialog\n(${field_line})*field DistanceDestination \"2\\.1\"\n"
                 "-DSHOTS=${device}/adventure-no-fix/adventure-no-fix-question.png;${device}/adventure-no-fix/adventure-no-fix-drive.png" -P ${run})

# The same, the simulated drive declined: the map shows the waiting drive's
# values, the altitude it starts at and no way travelled yet.
add_test(NAME korvel.AdventureWithoutFixDeclined
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/adventure-no-fix-declined -DFRESH=1 -DSIZE=800x480
                 -DSCRIPT=${scripts}/adventure-no-fix-declined.txt
                 "-DPRE_SQL=UPDATE settings SET value = 'true' WHERE key = 'AdventureMode'; UPDATE settings SET value = '5705771' WHERE key = 'HomeX'; UPDATE settings SET value = '28294301' WHERE key = 'HomeY';"
                 -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog MapDialog\nfield Altitude \"0\"\nfield TravelledDistance \" *0\"\n"
                 -DSHOTS=${device}/adventure-no-fix-declined/adventure-no-fix-declined.png -P ${run})

# A place ahead on the car's own road, tapped on the followed map while the
# car drives at five times its speed, at three moments of the drive (the
# drive stops for the tap and again seven seconds on, where the car has
# reached the place), and once with the route finder held until the car
# stands there: each request is answered, with the arrival said as the car
# reaches the place.
foreach(moment 25 45 65 45-held)
  string(REGEX MATCH "^[0-9]+" DRIVEN ${moment})
  math(EXPR RELEASED "${DRIVEN} + 7")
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
                   "-DEXPECT_PROMPTS=^play \"62\"\nplay \"route_calculation\"\nsay [0-9]+ m \"You have reached your destination.\"\n$"
                   -DSHOTS=${device}/tapped-road-${moment}/tapped-road.png -P ${run})
endforeach()
# The same drive with the German voice chosen: the prompts written down
# are the ones it says, in German.
add_test(NAME korvel.GermanPrompts
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/german-prompts -DFRESH=1 -DSIZE=800x480
                 "-DPRE_SQL=DELETE FROM settings WHERE key IN ('OsAutoLanguageSelect', 'VoiceFile'); \
INSERT INTO settings VALUES ('OsAutoLanguageSelect', 'false'), ('VoiceFile', 'VoxaDE.zbi');"
                 -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/vaduz-schaan.nmea
                 -DSCRIPT=${CMAKE_CURRENT_BINARY_DIR}/tapped-road-25.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog MapDialog\n"
                 "-DEXPECT_PROMPTS=^play \"62\"\nplay \"route_calculation\"\nsay [0-9]+ m \"Sie haben Ihr Ziel erreicht.\"\n$"
                 -DSHOTS=${device}/german-prompts/tapped-road.png -P ${run})

# A parking a few tens of metres ahead, chosen from the POI nearby while the
# drive stands, its route found once the car has reached it: the route ends
# at once, with the arrival said. The drive plays at twice its speed: a
# recording played faster than recorded stops the car where its readings
# stop, one at its own pace lets it roll on at the last speed.
add_test(NAME korvel.ParkingAhead
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/parking-ahead -DFRESH=1 -DSIZE=800x480
                 -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/vaduz-schaan.nmea
                 -DSCRIPT=${scripts}/parking-ahead.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^dialog MapDialog\n"
                 "-DEXPECT_PROMPTS=^play \"62\"\nplay \"route_calculation\"\nsay [0-9]+ m \"You have reached your destination.\"\n$"
                 -DSHOTS=${device}/parking-ahead/parking-ahead.png -P ${run})
