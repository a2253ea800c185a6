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
