# Runs of the start's later steps and of what it hands to the screens;
# included by CMakeLists.txt, whose variables (common, run, scripts, device)
# they use.

# The demo edition is made for Liechtenstein (country 123 in customisation
# entry 22), whose map comes after the crossroads map in the registry. The
# first start shows the Liechtenstein map's default view, Vaduz with its
# roads and names, and the view is kept for the next start.
add_dependencies(korvel_main_tests lane_test_map)
add_test(NAME korvel.InitialCountry
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/initial-country -DFRESH=1 -DNOTICES=1
                 -DSIZE=800x480 -DMAPS=${CMAKE_BINARY_DIR}/lane-card/LANES.map
                 -DSCRIPT=${scripts}/initial-country.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                 "-DEXPECT_ERRORS=boot: initial country 123 shown at 5713678,28283572\n"
                 "-DSQL=SELECT value FROM settings WHERE key IN ('WorldX', 'WorldY') ORDER BY key;"
                 "-DEXPECT_SQL=^5713678\n28283572\n$" -DSHOTS=${device}/initial-country/initial-country.png -P ${run})

# A card whose only map cannot be used (it is damaged), and a card without
# a map: once the start's notices are answered, the map screen shows the
# whole world and offers the store, naming the damaged map; OK asks before
# it goes online, and the store (offline here) says it is not available.
set(store_answers "dialog OptionPane\nfield Message \"Korvel needs the internet for this. Go online\\?\"\ndialog OptionPane\nfield Message \"The online services are not available.\"\n$")
add_test(NAME korvel.NoMapOffer
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/no-map -DFRESH=1 -DNOTICES=1 -DSIZE=800x480
                 -DDAMAGE=maps/LIE_OSM.map -DSCRIPT=${scripts}/no-map.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog OptionPane\nfield Message \"The map LIE_OSM.map is damaged and cannot be used.<br><br>Get a map from the store\\?\"\n${store_answers}"
                 -DSHOTS=${device}/no-map/no-map.png -P ${run})
add_test(NAME korvel.NoMapInstalledOffer
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/no-map-installed -DFRESH=1 -DNOTICES=1 -DSIZE=800x480
                 -DONLY_MAPS=1 -DSCRIPT=${scripts}/no-map.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog OptionPane\nfield Message \"No map is installed. Get a map from the store\\?\"\n${store_answers}"
                 -DSHOTS=${device}/no-map-installed/no-map.png -P ${run})

# A device whose language is German: the first start chooses the German
# voice by itself and asks for no language; the notices come in German.
# Once the user has chosen a voice ("OsAutoLanguageSelect" false), the
# device's language chooses nothing.
add_test(NAME korvel.DeviceLanguage
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/device-language -DFRESH=1 -DNOTICES=1 -DSIZE=800x480
                 -DLOCALE=de_DE.UTF-8 -DSCRIPT=${scripts}/device-language.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog LegalInfoDialog\n" "-DEXPECT_ERRORS=boot: voice VoxaDE.zbi chosen\n"
                 "-DSQL=SELECT value FROM settings WHERE key = 'VoiceFile';" "-DEXPECT_SQL=^VoxaDE.zbi\n$"
                 -DSHOTS=${device}/device-language/device-language.png -P ${run})
add_test(NAME korvel.DeviceLanguageChosenVoice
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/device-language -DFRESH=0 -DSIZE=800x480
                 -DLOCALE=de_DE.UTF-8
                 "-DPRE_SQL=DELETE FROM settings WHERE key IN ('OsAutoLanguageSelect', 'VoiceFile'); \
INSERT INTO settings VALUES ('OsAutoLanguageSelect', 'false'); INSERT INTO settings VALUES ('VoiceFile', 'VoxaEN.zbi');"
                 -DSCRIPT=${scripts}/second-start.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^dialog MapDialog\n"
                 "-DEXPECT_ERRORS=boot: voice VoxaEN.zbi chosen\n" -P ${run})
set_tests_properties(korvel.DeviceLanguageChosenVoice PROPERTIES DEPENDS korvel.DeviceLanguage)
set_tests_properties(korvel.DeviceLanguage korvel.DeviceLanguageChosenVoice PROPERTIES RESOURCE_LOCK
                     korvel_device_language)

# A receiver on a serial port the device did not use: the GPS settings'
# port row chooses it, and the right soft key opens it at once (no
# restart); its fixes arrive and the port is stored.
add_test(NAME korvel.GpsPortChosen
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/gps-port -DFRESH=1 -DSIZE=800x480
                 -DSERVICE=$<TARGET_FILE:korvel_scripted_gps>
                 -DSERVICE_ARGS=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/nendeln-schaanwald.nmea
                 -DSCRIPT=${scripts}/gps-port.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^dialog SettingsListDialog\n"
                 "-DEXPECT_ERRORS=gps: port 1 asked for|gps: .*port 1"
                 "-DSQL=SELECT value FROM settings WHERE key = 'LastGpsPort';" "-DEXPECT_SQL=^1\n$"
                 -DSHOTS=${device}/gps-port/gps-port.png -P ${run})
add_dependencies(korvel_main_tests korvel_scripted_gps)

# The track logs of a short drive sent from the account menu to a scripted
# log service: one upload of the new records, the time of the last record
# sent stored; a service that answers anything but "Ok" shows its answer,
# and the stored time stays.
foreach(answer Ok Busy)
  if(answer STREQUAL "Ok")
    set(tracklog_sql "^[1-9][0-9]*\n$")
    set(tracklog_shown "Finished.")
  else()
    set(tracklog_sql "^(-1|0)?\n?$")
    set(tracklog_shown "Busy")
  endif()
  configure_file(${scripts}/tracklog-upload.txt.in ${CMAKE_CURRENT_BINARY_DIR}/tracklog-upload-${answer}.txt @ONLY)
  add_test(NAME korvel.TrackLogUpload.${answer}
           COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/tracklog-${answer} -DFRESH=1 -DSIZE=800x480
                   -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/nendeln-schaanwald.nmea
                   -DSERVICE=$<TARGET_FILE:korvel_scripted_tracklogs> -DSERVICE_ARGS=${answer}
                   -DSCRIPT=${CMAKE_CURRENT_BINARY_DIR}/tracklog-upload-${answer}.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^dialog ProgressPane\nfield Message \"${tracklog_shown}\"\n$"
                   "-DEXPECT_ERRORS=tracklogs: [1-9][0-9]* bytes, version 1\n"
                   "-DSQL=SELECT value FROM settings WHERE key = 'GpsLogLastTimestamp';" "-DEXPECT_SQL=${tracklog_sql}"
                   -DSHOTS=${device}/tracklog-${answer}/tracklog-upload.png -P ${run})
endforeach()
add_dependencies(korvel_main_tests korvel_scripted_tracklogs)

# Two maps of the country group from different releases: once the first
# start is over, a start tells that the group's maps do not match.
add_dependencies(korvel_main_tests group_test_maps)
add_test(NAME korvel.GroupReleasesNotice
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/group-releases -DFRESH=1 -DSIZE=800x480
                 "-DMAPS=${CMAKE_BINARY_DIR}/group-card/GROUP_MAIN.map;${CMAKE_BINARY_DIR}/group-card/GROUP_MEMBER.map"
                 -DSCRIPT=${scripts}/group-releases.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog OptionPane\nfield Message \"The maps of the country group come from different releases.\"\n$"
                 -DSHOTS=${device}/group-releases/group-releases.png -P ${run})

# A demonstration plays on a data set of its own: a favourite stored while
# it plays goes into the demo's database, the favourites shown meanwhile
# are the demo's, and when live input ends it the user's favourites are
# back, without that favourite; the demo's database is gone. (A macro is
# recorded meanwhile, as the script's own input would end the demo.)
add_test(NAME korvel.DemoOwnData
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/demo-own-data -DFRESH=1 -DSIZE=800x480
                 -DDATA=${CMAKE_CURRENT_SOURCE_DIR}/demo/hold.dem "-DPROFILE=RecordDemo=true"
                 -DSCRIPT=${scripts}/demo-own-data.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog FavouritesCategoriesDialog\nrow \"Personal\" \"1 favourite\"\nrow \"Friends\" \"0 favourites\"\nrow \"Work\" \"0 favourites\"\ndialog FavouritesCategoriesDialog\nrow \"Personal\" \"0 favourites\"\nrow \"Friends\" \"0 favourites\"\nrow \"Work\" \"0 favourites\"\nrow \"Castles\" \"1 favourite\"\n"
                 "-DEXPECT_ERRORS=demo: playing on its own data set\n(.*\n)*demo: the user's data set is back\n"
                 "-DSQL=SELECT count(1) FROM favourites WHERE categoryId = 1; SELECT count(1) > 0 FROM favourites;"
                 "-DEXPECT_SQL=^0\n1\n$" -DABSENT=${device}/demo-own-data/userdata/appdataDemo -P ${run})

# A device with the in-store marker in its data folder starts the in-store
# demonstration once the start has completed, before any fix has made a
# country current: the demo of the map under the map's centre plays on the
# demo's data set (its message shows); at the end the user's data is back.
add_dependencies(korvel_main_tests instore_test_map)
add_test(NAME korvel.InStoreDemo
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/instore-demo -DFRESH=1 -DSIZE=800x480
                 -DONLY_MAPS=1 -DMAPS=${CMAKE_BINARY_DIR}/instore-card/LIE_OSM.map
                 -DDATA=${CMAKE_CURRENT_SOURCE_DIR}/demo/instore.log -DSCRIPT=${scripts}/instore-demo.txt
                 -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^dialog MessagePane\nfield Message \"Waiting for the GPS position\"\n$"
                 "-DEXPECT_ERRORS=demo: playing on its own data set\n(.*\n)*demo: the user's data set is back\n"
                 -DABSENT=${device}/instore-demo/userdata/appdataDemo -P ${run})

# Settings rows that a damage left with values the program never stores (a
# scale past the widest, a volume below silence, a traffic period of 68
# years, a position off the world, a language that is none): the start
# reads each as its default, draws the map with its scale bar, and the
# view it keeps at the end is the default scale's.
add_test(NAME korvel.DamagedSettings
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/damaged-settings -DFRESH=1 -DSIZE=800x480
                 "-DPRE_SQL=UPDATE settings SET value = '2147483647' WHERE key IN ('ScaleFactor', 'TrafficUpdateTime'); \
UPDATE settings SET value = '-7' WHERE key = 'SpeakerVolume'; UPDATE settings SET value = '99999' WHERE key = 'Lang'; \
UPDATE settings SET value = '2000000000' WHERE key IN ('WorldX', 'WorldY');"
                 -DSCRIPT=${scripts}/damaged-settings.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                 "-DSQL=SELECT value FROM settings WHERE key = 'ScaleFactor';" "-DEXPECT_SQL=^16\n$"
                 -DSHOTS=${device}/damaged-settings/damaged-settings.png -P ${run})

# A first start cut short after the first tables: the next start makes the
# favourites' tables before it converts the card's exchange file, and the
# conversion is marked done with its 8 favourites stored.
add_test(NAME korvel.FavouritesConvertedAfterACutStart
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/cut-start -DFRESH=1 -DSIZE=800x480
                 "-DPRE_SQL=DROP TABLE favourites; DROP TABLE categories; DROP TABLE groups; \
DROP TABLE current_itinerary; DELETE FROM settings WHERE key = 'FavouritesConverted';"
                 -DSCRIPT=${scripts}/quit.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                 "-DSQL=SELECT count(1) FROM favourites; SELECT value FROM settings WHERE key = 'FavouritesConverted';"
                 "-DEXPECT_SQL=^8\ntrue\n$" -P ${run})

# A favourite chosen from the favourites list stays among the recent
# destinations at the next start: its row carries the map it lies on.
add_test(NAME korvel.FavouriteRecentChosen
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/favourite-recent -DFRESH=1 -DSIZE=800x480
                 -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/vaduz-schaan.nmea
                 -DSCRIPT=${scripts}/favourite-recent.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$" -P ${run})
add_test(NAME korvel.FavouriteRecentKept
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/favourite-recent -DFRESH=0 -DSIZE=800x480
                 -DSCRIPT=${scripts}/favourite-recent-kept.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog RecentDialog\nrow \"Landtag\" \"Liechtenstein\"\n$"
                 "-DSQL=SELECT text FROM recents;" "-DEXPECT_SQL=^Landtag\n$" -P ${run})
set_tests_properties(korvel.FavouriteRecentKept PROPERTIES DEPENDS korvel.FavouriteRecentChosen)
set_tests_properties(korvel.FavouriteRecentChosen korvel.FavouriteRecentKept PROPERTIES RESOURCE_LOCK
                     korvel_favourite_recent_device)

# A receiver that sends RMC sentences alone gives a fix by their status.
add_test(NAME korvel.GpsRmcOnly
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/gps-rmc-only -DFRESH=1 -DSIZE=480x272
                 -DCOPY=${PROJECT_SOURCE_DIR}/tests/fixtures/drives/nendeln-rmc-only.nmea
                 -DSCRIPT=${scripts}/gps-rmc-only.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$" -P ${run})

# A recording that is a folder or not there is refused before the start.
add_test(NAME korvel.GpsFolderRefused
         COMMAND bash -c "out=\$($<TARGET_FILE:korvel> --headless --gps ${CMAKE_CURRENT_SOURCE_DIR} 2>&1); test \$? = 2 && \
[[ \$out == 'korvel: --gps ${CMAKE_CURRENT_SOURCE_DIR}: a folder, not a recording'* ]] && \
out=\$($<TARGET_FILE:korvel> --headless --gps missing.nmea 2>&1); test \$? = 2 && [[ \$out == 'korvel: --gps missing.nmea: no such file'* ]]")
# A file that holds no recording and an option without its value are named
# before the start, with what is wrong.
add_test(NAME korvel.OptionFaultsNamed
         COMMAND bash -c "out=\$($<TARGET_FILE:korvel> --headless --gps ${CMAKE_CURRENT_SOURCE_DIR}/traffic/feed.xml 2>&1); \
test \$? = 2 && [[ \$out == 'korvel: --gps ${CMAKE_CURRENT_SOURCE_DIR}/traffic/feed.xml: no NMEA sentence in its first 64 KB, not a recording'* ]] && \
out=\$($<TARGET_FILE:korvel> --headless --card 2>&1); test \$? = 2 && [[ \$out == 'korvel: --card needs a folder'* ]]")

# Without a display and without --headless the start says that there is no
# display and ends, rather than running on with no window.
set(no_display ${device}/no-display)
add_test(NAME korvel.NoDisplaySaid
         COMMAND bash -c "rm -rf ${no_display} && mkdir -p ${no_display}/program ${no_display}/cards && \
cp ${CMAKE_BINARY_DIR}/bin/navigation.chc ${no_display}/program/ && cd ${no_display} && \
out=\$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER KORVEL_ROOT=${no_display} ASAN_OPTIONS=detect_leaks=0 \
timeout 120 $<TARGET_FILE:korvel> --card ${CMAKE_BINARY_DIR}/demo-card 2>&1); test \$? = 1 && \
[[ \$out == *'korvel: no display to show the window on'* ]]")

# A card folder without installed data: the start says so and makes nothing
# on the card.
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/empty-card)
add_test(NAME korvel.EmptyCardKeptEmpty
         COMMAND ${CMAKE_COMMAND} ${common} -DCARD=${CMAKE_CURRENT_BINARY_DIR}/empty-card -DROOT=${device}/empty-card
                 -DFRESH=1 -DNOTICES=1 -DSIZE=800x480 -DSCRIPT=${scripts}/quit.txt -DEXPECT_CODE=0 "-DEXPECT_OUTPUT=^$"
                 "-DEXPECT_ERRORS=start: the installed data in \"[^\"]*/empty-card/Korvel\" is missing or damaged"
                 -DABSENT=${CMAKE_CURRENT_BINARY_DIR}/empty-card/Korvel -P ${run})

# Starts whose user data fills its small file system at different steps (a
# first start without room for the database's first page, one at the database, at the stores' tables, at a later step's
# write, and a later start on a full disk) say that the storage is full and
# keep the user database; they never ask to delete it (skipped where no
# small file system can be made).
add_test(NAME korvel.FullDiskSaid
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/full-disk.sh $<TARGET_FILE:korvel>
                 ${CMAKE_BINARY_DIR}/bin/navigation.chc ${CMAKE_BINARY_DIR}/demo-card ${device}/full-disk
                 ${scripts}/start-failed.txt ${scripts}/quit.txt)
set_tests_properties(korvel.FullDiskSaid PROPERTIES SKIP_RETURN_CODE 77)

# A device profile that is no file (a folder, a named pipe, a link to an
# endless device) is refused with its reason and the start goes on to the
# map without it; none aborts, waits or swallows memory.
foreach(odd folder pipe /dev/zero)
  string(REGEX REPLACE "[^a-z]" "" name "${odd}")
  add_test(NAME korvel.ProfileRefused.${name}
           COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/profile-${name} -DFRESH=1 -DSIZE=800x480
                   -DREPLACE=Korvel.ini=${odd} -DSCRIPT=${scripts}/second-start.txt
                   -DEXPECT_CODE=0 -DRUN_SECONDS=120 "-DEXPECT_OUTPUT=^dialog MapDialog\n"
                   "-DEXPECT_ERRORS=korvel: the device profile [^\n]*/Korvel.ini is not read: it is (a folder|no regular file)\n"
                   -P ${run})
endforeach()

# A named pipe where the card holds a map, an archive or a font: no reader
# waits for it. The start refuses the file with its reason and shows its
# first screen (the first start's notices, or the repair offer naming the
# file, or the shields' failure), and the program ends on SIGTERM: the run's
# service sends it once a screen is printed and fails the run when the
# program does not end within 30 s.
function(card_pipe_run name file code output errors)
  add_test(NAME korvel.CardPipe.${name}
           COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/card-pipe-${name} -DFRESH=1 -DNOTICES=1
                   -DSIZE=800x480 -DREPLACE=${file}=pipe -DSERVICE=${CMAKE_CURRENT_SOURCE_DIR}/terminate-after.sh
                   -DSCRIPT=${scripts}/term-wait.txt -DEXPECT_CODE=${code} -DRUN_SECONDS=400
                   "-DEXPECT_OUTPUT=${output}" "-DEXPECT_ERRORS=${errors}" -P ${run})
endfunction()
set(pipe_refused "it is no regular file")
card_pipe_run(map maps/LIE_OSM.map 0 "^dialog OptionPane\n"
              "maps: LIE_OSM.map cannot be used: cannot open [^\n]*/LIE_OSM.map: ${pipe_refused}\n")
card_pipe_run(voice voices/VoxaEN.zbi 0
              "^dialog OptionPane\nfield Message \"voices/VoxaEN.zbi cannot be read.\"\n"
              "start: [^\n]*/VoxaEN.zbi: cannot open the archive: ${pipe_refused}\n")
card_pipe_run(images images.zbi 0 "^dialog OptionPane\nfield Message \"images.zbi cannot be read.\"\n"
              "start: [^\n]*/images.zbi: cannot open the archive: ${pipe_refused}\n")
card_pipe_run(shields shields.zbi 1 "^dialog OptionPane\nfield Message \"Missing shields library file!\"\n"
              "korvel: Missing shields library file!\n")
card_pipe_run(splash splash.zbi 0 "^dialog OptionPane\n" "")
card_pipe_run(font fonts/DejaVuSansCondensed.ttf 0 "^dialog OptionPane\n" "")
# A card whose only map is a named pipe: the store offer says that the map
# cannot be read (not that it is damaged).
add_test(NAME korvel.NoMapOffer.unreadable
         COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/no-map-unreadable -DFRESH=1 -DNOTICES=1 -DSIZE=800x480
                 -DREPLACE=maps/LIE_OSM.map=pipe -DSCRIPT=${scripts}/no-map.txt -DEXPECT_CODE=0
                 "-DEXPECT_OUTPUT=^dialog OptionPane\nfield Message \"The map LIE_OSM.map cannot be read.<br><br>Get a map from the store\\?\"\n${store_answers}"
                 -P ${run})

# A device profile's DPI far beyond any screen's is not used (and said):
# the map screen draws with the window's density.
foreach(dpi 2000 2147483647)
  add_test(NAME korvel.ProfileDpiBounded.${dpi}
           COMMAND ${CMAKE_COMMAND} ${common} -DROOT=${device}/profile-dpi-${dpi} -DFRESH=1 -DSIZE=800x480
                   -DPROFILE=DPI=${dpi} -DSCRIPT=${scripts}/damaged-settings.txt -DEXPECT_CODE=0 -DRUN_SECONDS=120
                   "-DEXPECT_OUTPUT=^$" "-DEXPECT_ERRORS=ui: the device profile's DPI ${dpi} is not used"
                   -DSHOTS=${device}/profile-dpi-${dpi}/damaged-settings.png -P ${run})
endforeach()
