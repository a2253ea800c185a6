# Runs of what the screens show and do: the lane displays' tap, the speech
# voice, the aerial imagery, the emergency POI group, the voice list, the
# map's dimmed buttons and the keyboard of a name;
# included by CMakeLists.txt, whose variables (common, run, scripts, device)
# they use.

# The lane run's drive: a tap on the lane pane before the left turn switches
# the lane assistant to its simplified form, which the settings keep.
add_test(NAME korvel.LaneTap
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/lane-tap -DFRESH=1 -DSIZE=800x480
                 -DMAPS=${CMAKE_BINARY_DIR}/lane-card/LANES.map -DCOPY=${CMAKE_BINARY_DIR}/lane-card/lanes.nmea
                 "-DPRE_SQL=INSERT INTO favourites (favouriteId, categoryId, name, x, y, range, type, timeEnd) \
VALUES (50, 1, 'Bergstrasse Nord', 5580000, 28416000, 0, 0, 0); UPDATE settings SET value = '5574000' WHERE key = 'WorldX'; \
UPDATE settings SET value = '28410000' WHERE key = 'WorldY';"
                 -DSCRIPT=${scripts}/lane-tap.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog MapDialog\n(field [A-Za-z]+ \"[^\"]*\"\n)*field Lanes \"R--\"\n"
                 "-DSQL=SELECT value FROM settings WHERE key = 'LaneAssistant';" "-DEXPECT_SQL=^simplified\n$"
                 -DSHOTS=${device}/lane-tap/lane-tap.png -P ${run})
# The speech voice chosen in the settings: an instruction is synthesised
# into the run's WAVE file, which holds sound.
add_test(NAME korvel.SpeechVoice
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/speech-voice -DFRESH=1 -DSIZE=800x480
                 "-DPRE_SQL=DELETE FROM settings WHERE key IN ('OsAutoLanguageSelect', 'VoiceFile'); \
INSERT INTO settings VALUES ('OsAutoLanguageSelect', 'false'); INSERT INTO settings VALUES ('VoiceFile', 'VoxaEN-tts.zbi');"
                 "-DARGS=--wav;${device}/speech-voice/spoken.wav" -DEXPECT_SOUND=${device}/speech-voice/spoken.wav
                 -DSCRIPT=${scripts}/speech-voice.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                 "-DEXPECT_ERRORS=boot: voice VoxaEN-tts.zbi chosen\n" -P ${run})
# Vaduz on a card copy with the aerial tiles: two taps on the zoom button
# bring the map to street scale, where the frame is drawn on the photographs.
add_test(NAME korvel.AerialImagery
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/aerial-imagery -DFRESH=1 -DSIZE=800x480
                 -DINSTALL=${CMAKE_BINARY_DIR}/imagery-card/Korvel/AerialImagery
                 "-DPRE_SQL=UPDATE settings SET value = '5712900' WHERE key = 'WorldX'; \
UPDATE settings SET value = '28284600' WHERE key = 'WorldY'; UPDATE settings SET value = '36' WHERE key = 'ScaleFactor';"
                 -DSCRIPT=${scripts}/aerial-imagery.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog MapDialog\n(field [A-Za-z]+ \"[^\"]*\"\n)*field Raster \"imagery\"\nfield Aerial \"4\"\n"
                 "-DSHOTS=${device}/aerial-imagery/aerial-before.png;${device}/aerial-imagery/aerial-imagery.png" -P ${run})
# POIs nearby on a map alone whose hospital is in the emergency group: the
# group list's rows before the first result (the search held), the notice
# the emergency group gives first, and its OK opening the group.
add_dependencies(korvel_main_tests poi_test_map)
add_test(NAME korvel.EmergencyGroup
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/emergency-group -DFRESH=1 -DSIZE=800x480
                 -DMAPS=${CMAKE_BINARY_DIR}/poi-card/EMERGENCY.map -DONLY_MAPS=1
                 "-DPRE_SQL=UPDATE settings SET value = '5520000' WHERE key = 'WorldX'; \
UPDATE settings SET value = '28380000' WHERE key = 'WorldY';"
                 -DSCRIPT=${scripts}/emergency-group.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog PoisGroupListDialog\nrow \"All\" \"\"\nrow \"Leisure\" \"\"\nrow \"Emergency services\" \"\"\nfield Title \"Find: POI nearby\"\ndialog OptionPane\nfield Message \"In an emergency call 112 first.<br>The emergency services near you follow.<br>\"\ndialog PoisCategoriesListDialog\nrow \"All\" \"\"\nrow \"Hospital\" \"\"\nfield Title \"Find: POI nearby > Emergency services\"\n$"
                 "-DSHOTS=${device}/emergency-group/emergency-provisional.png;${device}/emergency-group/emergency-notice.png"
                 -P ${run})
# The language and voice list, which selects the current voice as it
# opens: a tap on the German voice acts at once after the down key moved
# the selection without the pen, and OK keeps the voice the tap selected.
add_test(NAME korvel.VoiceListTap
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/voice-list-tap -DFRESH=1 -DSIZE=800x480
                 -DSCRIPT=${scripts}/voice-list-tap.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog LangDialog\n(row [^\n]*\n)*row \"Deutsch\" \"\"\n"
                 "-DSQL=SELECT value FROM settings WHERE key = 'VoiceFile';" "-DEXPECT_SQL=^VoxaDE.zbi\n$"
                 -DSHOTS=${device}/voice-list-tap/voice-list.png -P ${run})
# The map's dimmed hold buttons take their own taps: the map under them
# shows no bubble; a tap beside them does.
add_test(NAME korvel.DimmedButtons
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/dimmed-buttons -DFRESH=1 -DSIZE=800x480
                 -DSCRIPT=${scripts}/dimmed-buttons.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog MapDialog\n(field (Hour|Speed) \"[^\"]*\"\n)*dialog MapDialog\n(field [A-Za-z]+ \"[^\"]*\"\n)*field BubbleText \"[^\"]+\"\n"
                 -DSHOTS=${device}/dimmed-buttons/dimmed-buttons.png -P ${run})
# A name opens on letters after a house number was tapped on the number pad
# (the keyboard's key set at each screen: expect-keyboard).
add_test(NAME korvel.NameKeyboard
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/name-keyboard -DFRESH=1 -DSIZE=800x480
                 -DSCRIPT=${scripts}/name-keyboard.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog ItineraryListDialog\nrow \"Landstrasse, 20\" \"[^\"]*\"\ndialog ItineraryEditorDialog\n(.*\n)*row \"[^\"]*\" \"Balzers tour\"\n"
                 -DSHOTS=${device}/name-keyboard/name-keyboard.png -P ${run})
# A name opens on letters too where the screen before it was left by a tap
# on its bar where the keyboard of a search before it had its "123" key:
# the POI list of a town chosen on the keyboard, and the name of an
# itinerary whose waypoint came from the crossing search.
foreach(path poi itinerary)
  add_test(NAME korvel.NameKeyboard.${path}
           COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/name-keyboard-${path} -DFRESH=1 -DSIZE=800x480
                   -DSCRIPT=${scripts}/name-keyboard-${path}.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                   -DSHOTS=${device}/name-keyboard-${path}/name-keyboard-${path}.png -P ${run})
endforeach()
