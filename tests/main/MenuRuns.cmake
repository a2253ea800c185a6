# Runs of the menus, settings and keys as they act in the program; included
# by CMakeLists.txt, whose variables (common, run, scripts, device) they use.

# Home from the map: the cursor's Home command stores the tapped place; after
# a restart on the same device the destination menu's Home computes the route
# there and the drive follows it (the road book is titled "Home"). The second
# drive starts kilometres away and heads off, so the car cannot arrive Home
# before the road book is read.
add_test(NAME korvel.HomeFromMap
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/home -DFRESH=1 -DSIZE=800x480
                 -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/vaduz-schaan.nmea -DSCRIPT=${scripts}/home-set.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                 "-DSQL=SELECT count(1) FROM settings WHERE key IN ('HomeX', 'HomeY') AND value != '0';"
                 "-DEXPECT_SQL=^2\n$" -P ${run})
add_test(NAME korvel.HomeAfterRestart
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/home -DSIZE=800x480 -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/nendeln-schaanwald.nmea
                 -DSCRIPT=${scripts}/home-route.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog RoadBookDialog\n(row \"[^\"]*\" \"[^\"]*\"\n)+field Destination \"Home\"\n$"
                 -DSHOTS=${device}/home/home-route.png -P ${run})
set_tests_properties(korvel.HomeAfterRestart PROPERTIES DEPENDS korvel.HomeFromMap)
set_tests_properties(korvel.HomeFromMap korvel.HomeAfterRestart PROPERTIES RESOURCE_LOCK korvel_home_device)

# Miles from the settings list: the unit row stored as "mph"; the heads-up
# fields and the scale bar of a short drive are in miles (see the shot) and
# its spoken distances too.
add_test(NAME korvel.UnitsMiles
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/units -DFRESH=1 -DSIZE=800x480
                 "-DCOPY=${PROJECT_SOURCE_DIR}/tests/main/traffic/vaduz-standing.nmea;${PROJECT_SOURCE_DIR}/tests/fixtures/drives/vaduz-schaan.nmea"
                 -DSCRIPT=${scripts}/units-miles.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog SettingsListDialog\n(row \"[^\"]*\" \"[^\"]*\"\n)*row \"Distance units\" \"Miles\"\n(row \"[^\"]*\" \"[^\"]*\"\n)*dialog MapDialog\n"
                 "-DSQL=SELECT value FROM settings WHERE key = 'DistanceUnits';" "-DEXPECT_SQL=^mph\n$"
                 "-DEXPECT_PROMPTS=(say [0-9]+ m \"[^\"]+\"\n)*say [0-9]+ m \"In [0-9]+ yards [^\"]+\"\n(say [0-9]+ m \"[^\"]+\"\n)*$"
                 -DRUN_SECONDS=600 -DSHOTS=${device}/units/units-miles.png -P ${run})

# A UI macro recorded from the settings groups' last row (the device profile
# allows it), stopped there, and played back: the same screens open again.
add_test(NAME korvel.MacroRecord
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/macro -DFRESH=1 -DSIZE=800x480
                 "-DPROFILE=RecordDemo=true" -DSCRIPT=${scripts}/macro.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog SettingsGroupDialog\n(row \"[^\"]*\" \"\"\n)+$"
                 "-DEXPECT_ERRORS=macro: recording into .*kdemo_[0-9_]+\\.txt\n(.*\n)*macro: .*kdemo_[0-9_]+\\.txt recorded\n"
                 -DSHOTS=${device}/macro/macro-played.png -P ${run})

# The menu walk: every tile of the grid menus (main, My Korvel, find,
# destination, navigation, alternative route, road block) and every row of
# the settings groups and the settings list chosen once, through the
# program's hosts; the output must be menu-walk.expected line for line, so a
# tile or row that comes to do nothing fails the run. Expected there and
# why: "tile 0 hidden" is a menu's empty last cell; 582 (online POI search)
# is hidden without a configured search service; 285 and 288 (update and
# avoid traffic) are hidden while the traffic setting is off; the settings
# list's section titles do nothing; "GPS port" has one choice (automatic)
# on a machine without serial ports and "Baud rate" is fixed while the port
# is automatic.
file(READ ${scripts}/menu-walk.expected walk_expected)
add_test(NAME korvel.MenuWalk
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/walk -DFRESH=1 -DSIZE=800x480
                 -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/vaduz-schaan.nmea -DSCRIPT=${scripts}/menu-walk.txt
                 "-DPRE_SQL=DELETE FROM settings WHERE key IN ('HomeX', 'HomeY'); INSERT INTO settings VALUES ('HomeX', '5713761'); INSERT INTO settings VALUES ('HomeY', '28285057');"
                 -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^${walk_expected}$" -DRUN_SECONDS=240 -P ${run})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scripts}/menu-walk.expected)

# A device profile with a phone keypad: the dialog stack passes the digit
# keys through the multi-tap translation, so keys spell a town's name.
add_test(NAME korvel.Keypad
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/keypad -DFRESH=1 -DSIZE=800x480
                 "-DPROFILE=SpecialKeypad=WinKeypad" -DSCRIPT=${scripts}/keypad.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog TownSearchDialog\n(.*\n)*row \"Balzers\""
                 -DSHOTS=${device}/keypad/keypad-town.png -P ${run})
# The digit keys of a computer keyboard spell on the keypad too, P to Z
# among them.
add_test(NAME korvel.KeypadLetters
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/keypad-letters -DFRESH=1 -DSIZE=800x480
                 "-DPROFILE=SpecialKeypad=WinKeypad" -DSCRIPT=${scripts}/keypad-letters.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog TownSearchDialog\n(.*\n)*row \"Triesen\""
                 -DSHOTS=${device}/keypad-letters/keypad-letters.png -P ${run})

# The volume keys on the map screen of a route store two steps down, each
# with its beep; without a receiver no prompt comes by itself, so the one
# said is the maneuver sign's answer to a tap.
add_test(NAME korvel.VolumeKeysAndSign
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/volume -DFRESH=1 -DSIZE=800x480
                 -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/vaduz-schaan.nmea -DSCRIPT=${scripts}/volume-sign.txt
                 "-DPRE_SQL=DELETE FROM settings WHERE key IN ('HomeX', 'HomeY'); INSERT INTO settings VALUES ('HomeX', '5713761'); INSERT INTO settings VALUES ('HomeY', '28285057');"
                 -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                 "-DSQL=SELECT value FROM settings WHERE key = 'SpeakerVolume';" "-DEXPECT_SQL=^2\n$"
                 "-DEXPECT_PROMPTS=\nplay \"beep\"\nplay \"beep\"\nsay [0-9]+ m \"[^\"]+\"\n$"
                 -DSHOTS=${device}/volume/volume-sign.png -P ${run})

# The road book of a route to Balzers, wide and small: every picture whole
# inside its row, a roundabout's exit number beside it, and the distance to
# the maneuver under it as large as its room allows (see the shots).
foreach(size IN ITEMS 800x480 480x272)
  add_test(NAME korvel.RoadBookRows.${size}
           COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/road-book-${size} -DFRESH=1 -DSIZE=${size}
                   "-DPRE_SQL=DELETE FROM settings WHERE key IN ('HomeX', 'HomeY'); INSERT INTO settings VALUES ('HomeX', '5701500'); INSERT INTO settings VALUES ('HomeY', '28239900');"
                   -DSCRIPT=${scripts}/road-book.txt -DEXPECT_CODE=0
                   "-DEXPECT_OUTPUT=^dialog RoadBookDialog\n(row \"[^\"]*\" \"( *[0-9.]+ k?m)?\"\n)+field Destination \"Home\"\n$"
                   -DSHOTS=${device}/road-book-${size}/road-book.png -P ${run})
endforeach()

# The volume keys turn the speaker down to 0 on the map screen: the volume
# sign then shows a silent loudspeaker, crossed out without waves (see the
# shot).
add_test(NAME korvel.VolumeSilentSign
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/volume-silent -DFRESH=1 -DSIZE=800x480
                 -DSCRIPT=${scripts}/volume-silent.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                 "-DSQL=SELECT value FROM settings WHERE key = 'SpeakerVolume';" "-DEXPECT_SQL=^0\n$"
                 -DSHOTS=${device}/volume-silent/volume-silent.png -P ${run})

# A device with a backlight (a panel under the device's /sys): the settings
# list shows the backlight row, and its next light mode is stored.
add_test(NAME korvel.BacklightRow
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/backlight -DFRESH=1 -DSIZE=800x480
                 -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/backlight/sys -DSCRIPT=${scripts}/backlight.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog SettingsListDialog\n(row \"[^\"]*\" \"[^\"]*\"\n)*row \"Backlight\" \"System\"\n"
                 "-DSQL=SELECT value FROM settings WHERE key = 'LightMode';" "-DEXPECT_SQL=^system\n$" -P ${run})

# A device whose profile offers the power-off: the system group of the
# settings has its row, and its question answered Yes asks the system's
# logind (a stand-in on a bus of the run's own) to suspend, without asking
# the user for rights. Without a system bus the program says why it cannot
# and goes on.
set(power_off_output "^dialog OptionPane\nfield Message \"Switch the device off\\?<br><br>It sleeps until its power button wakes it\\.\"\n$")
add_test(NAME korvel.PowerOff
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/power-off -DFRESH=1 -DSIZE=800x480
                 "-DPROFILE=EnableRestorePCSync=true" -DSERVICE=$<TARGET_FILE:korvel_scripted_logind>
                 -DSERVICE_ARGS=${device}/power-off -DSCRIPT=${scripts}/power-off.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=${power_off_output}" "-DEXPECT_ERRORS=\nlogind: Suspend interactive=0\n"
                 "-DREFUSE_ERRORS=power off:" -DSHOTS=${device}/power-off/power-off-question.png -P ${run})
add_test(NAME korvel.PowerOffWithoutLogind
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/power-off-absent -DFRESH=1 -DSIZE=800x480
                 "-DPROFILE=EnableRestorePCSync=true" -DSERVICE=$<TARGET_FILE:korvel_scripted_logind>
                 "-DSERVICE_ARGS=${device}/power-off-absent;absent" -DSCRIPT=${scripts}/power-off.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=${power_off_output}"
                 "-DEXPECT_ERRORS=\npower off: the system's sleep is not reachable: no system bus: [^\n]+\n"
                 -P ${run})

# Reset settings on an edition whose device profile sets miles, after the
# user chose kilometres: Yes drops the settings table, notice 527 names the
# program, and its answer ends the program. The next start makes the
# settings again as a first start does: its notices come again, and the
# units are the profile's miles, shown in the settings list and stored.
set(miles_profile "-DPROFILE=UnitDefaultIsMiles=true")
add_test(NAME korvel.ResetSettings
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/reset-settings -DFRESH=1 -DSIZE=800x480 ${miles_profile}
                 "-DPRE_SQL=UPDATE settings SET value = 'kph' WHERE key = 'DistanceUnits';"
                 -DSCRIPT=${scripts}/reset-settings.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog OptionPane\nfield Message \"The settings are back to their defaults\\.<br>Korvel ends now; start it again to use them\\.\"\n$"
                 "-DSQL=SELECT count(1) FROM sqlite_master WHERE name = 'settings';" "-DEXPECT_SQL=^0\n$"
                 -DSHOTS=${device}/reset-settings/reset-settings.png -P ${run})
add_test(NAME korvel.ResetSettingsNextStart
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/reset-settings -DSIZE=800x480 ${miles_profile}
                 -DSCRIPT=${scripts}/reset-settings-next-start.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog SettingsListDialog\n(row \"[^\"]*\" \"[^\"]*\"\n)*row \"Distance units\" \"Miles\"\n"
                 "-DSQL=SELECT value FROM settings WHERE key = 'DistanceUnits';" "-DEXPECT_SQL=^mph\n$"
                 -DSHOTS=${device}/reset-settings/reset-settings-next-start.png -P ${run})
set_tests_properties(korvel.ResetSettingsNextStart PROPERTIES DEPENDS korvel.ResetSettings)
set_tests_properties(korvel.ResetSettings korvel.ResetSettingsNextStart PROPERTIES RESOURCE_LOCK
                     korvel_reset_settings_device)

# The expanded bottom bar's volume widget sets the level dragged to and its
# loudspeaker plays the test prompt.
add_test(NAME korvel.VolumeControl
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/volume-control -DFRESH=1 -DSIZE=800x480
                 -DSCRIPT=${scripts}/volume-control.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                 "-DSQL=SELECT value FROM settings WHERE key = 'SpeakerVolume';" "-DEXPECT_SQL=^2\n$"
                 "-DEXPECT_PROMPTS=^(play \"beep\"\n)+play \"06e\"\n$"
                 -DSHOTS=${device}/volume-control/volume-control.png -P ${run})

# The settings list's "-" keys look as working as their "+" keys.
add_test(NAME korvel.SettingsKeys
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/settings-keys -DFRESH=1 -DSIZE=800x480
                 -DSCRIPT=${scripts}/settings-keys.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                 -DSHOTS=${device}/settings-keys/settings-keys.png -P ${run})
