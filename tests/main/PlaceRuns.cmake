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

