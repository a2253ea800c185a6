// The program's own menu and toolkit hosts acting on the application: the
// macro recording the settings start and stop, Home, the effects of
// confirmed settings on the map screen (units, lanes, clock, volume,
// template), the device profile's answers, the store voices, the pen hold,
// the settings the search and POI hosts read, the POI group rows of the
// map and the favourites' feeds, and the start-up notices' settings of the
// information host.
#include "app/AppDemo.h"
#include "app/AppDemoControl.h"
#include "app/AppEventHandler.h"
#include "app/AppFavouritesHost.h"
#include "app/AppInfoHost.h"
#include "app/AppMapScreen.h"
#include "app/AppMapScreenHost.h"
#include "app/AppMenuHost.h"
#include "app/AppPoiFavourites.h"
#include "app/AppScreensaver.h"
#include "app/AppSearchHost.h"
#include "app/AppSettings.h"
#include "app/AppStartUp.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppWings.h"
#include "app/Application.h"
#include "core/Publications.h"
#include "core/events/AppEvents.h"
#include "datafile/PageCache.h"
#include "fakes/FakeMapViewHost.h"
#include "favourites/FavouritesDB.h"
#include "mapdata/MapFile.h"
#include "mapdata/PoiVisibility.h"
#include "platform/PlatformProfile.h"
#include "screens/info/ScreensaverTimer.h"
#include "screens/map/MapDialog.h"
#include "screens/maps/MapActivation.h"
#include "screens/poi/PoiGroupsSelectionDialog.h"
#include "search/PoiVisibilityStore.h"
#include "storage/SettingsStore.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"
#include "ui/StackHost.h"
#include "ui/TestScreen.h"
#include "ui/panes/OptionPane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korvel {
namespace {

// The application's own hosts run here on a real settings database in a temporary folder. A
// typical test writes a setting, calls a host, and checks the host's answer or the text that was
// stored. The basic fixture shows a probe dialog named MapDialog, which is enough for tests that
// watch which dialog comes on top; the derived fixture puts a real map screen over the demo card
// in its place. The hosts work on the same stores and dialog stack, so what one changes another
// can read. The toolkit environment is global, so it is installed in set-up and handed back in
// tear-down.
const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";

// The program's application with a device profile of the test's making.
class ProfiledApplication : public test::TestApplication {
public:
    // Null until useProfile() has loaded something, so a test starts as on a device without a
    // profile.
    const platform::PlatformProfile* deviceProfile() const override { return hasProfile ? &profile : nullptr; }
    std::unique_ptr<DialogStack> createDialogStack(int width, int height) override {
        return std::make_unique<test::TestScreen>(stackHost(), width, height);
    }
    platform::PlatformProfile profile;
    bool hasProfile = false;
};

class ProgramHostsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings database is opened before the screen is made, so the stores are there for
        // whatever the screen reads. A failed assertion leaves set-up at once, and the test body
        // does not run.
        ASSERT_TRUE(app_.openSettingsDatabase(dir_.file("appdata")));
        app_.environment().dataFolder = dir_.path().string();
        ASSERT_TRUE(app_.startUp().initScreen(800, 480));
        // Stands in for the map at the bottom of the stack. The name matters: the macro test
        // checks that closing the screens ends at a dialog of this name.
        app_.dialogStack()->show(new test::ProbeDialog("MapDialog"));
        app_.running = true;
        setToolkitEnvironment(&environment_);
    }
    void TearDown() override {
        // environment_ dies with the fixture, so the global pointer goes back to the shared test
        // environment first.
        setToolkitEnvironment(&test::testHosts().environment);
        // This pointer is global too and must not outlast the stores that app_ owns.
        published().settings = nullptr;
    }

    // A device profile of these lines.
    void useProfile(const std::string& lines) {
        // The temporary stream is closed at the end of its statement, so the text is on disk
        // before load() reads it. A failed load returns from this helper only: the calling test
        // goes on, with the failure recorded and deviceProfile() still null.
        const std::string path = dir_.file("device.ini");
        std::ofstream(path) << lines << "\n";
        ASSERT_TRUE(app_.profile.load(path));
        app_.hasProfile = true;
    }
    std::string setting(const char* key) { return settingText(app_.stores(), key); }
    std::string topName() { return app_.dialogStack()->top()->getClassName(); }

    // The member order counts: the folder outlives the application whose database lies in it, and
    // environment_ and menu_ refer to parts of app_, so they come after it.
    test::TempDir dir_;
    ProfiledApplication app_;
    AppToolkitEnvironment environment_{{app_.platform(), app_.startUp(), app_, app_.environment(), app_.stores()}};
    AppMenuHost& menu_ = app_.menus();
};

TEST_F(ProgramHostsTest, MacroRecordingStartsAndStopsWithItsEvents) {
    // The first callback carries the recording state from the demo to demoControl(), where
    // macroState() is expected to show it. The second is not needed here and does nothing.
    app_.navigation().demo = std::make_unique<AppDemo>(
        DemoPorts{app_.mainWindow, app_.environment(), app_.screens(), app_.maps(), app_.stores(),
                  [this](bool recording) { app_.demoControl().setRecording(recording); }, [](int, intptr_t) {}});
    // Gives the start event a screen above the map to close.
    app_.dialogStack()->show(new test::ProbeDialog("SettingsGroupDialog"));
    app_.events().onAppEvent(kEventMacroRecordStart, 0);
    // The screens closed to the map, and the recording runs.
    EXPECT_EQ(topName(), "MapDialog");
    // Masked, because the state is a set of bits and the others are of no interest here.
    EXPECT_EQ(menu_.macroState() & AppDemoControl::kMacroRecording, AppDemoControl::kMacroRecording);
    const MacroRecorder& recorder = app_.dialogStack()->macroRecorder();
    ASSERT_TRUE(recorder.isRecording());
    // The recording belongs in the data folder, which set-up pointed at the temporary folder.
    EXPECT_EQ(std::filesystem::path(recorder.fileName()).parent_path(), dir_.path());
    // One key press while recording, so that the file has an event between its header and its end
    // line.
    app_.dialogStack()->onKeyDown(ENKey_Enter, true, -1);
    app_.events().onAppEvent(kEventMacroRecordEnd, 0);
    EXPECT_EQ(menu_.macroState() & AppDemoControl::kMacroRecording, 0u);
    EXPECT_FALSE(recorder.isRecording());
    // The recorder still knows its file name after it has stopped. The file is read only now
    // because the end line is written when recording ends.
    const std::string text = test::fileBytes(recorder.fileName());
    EXPECT_NE(text.find("[Demo File Version: 1]"), std::string::npos);
    EXPECT_NE(text.find("EKorvelKeyDown"), std::string::npos);
    EXPECT_NE(text.find("[Demo End]"), std::string::npos);
}

TEST_F(ProgramHostsTest, UnsetHomeAsksToDefineItAndYesOpensTheLocationMenu) {
    // Zero in both coordinates counts as no home, so navigateHome() has to ask instead of starting
    // a route.
    setSettingInt("HomeX", 0);
    setSettingInt("HomeY", 0);
    menu_.navigateHome();
    ASSERT_EQ(topName(), "OptionPane");
    // The first soft key is the pane's "yes".
    app_.dialogStack()->top()->handleCommand(ENKey_Soft1);
    EXPECT_EQ(topName(), "FindLocationDialog");
}

TEST_F(ProgramHostsTest, DeviceProfileAnswers) {
    // Without a profile neither the environment nor the stack offers a keypad; this is the state
    // the later answers are compared with.
    EXPECT_FALSE(environment_.phoneKeypadOnLetterKeyboard());
    EXPECT_EQ(app_.dialogStack()->keypad(), nullptr);
    useProfile("SpecialKeypad=WinKeypad");
    app_.profile.setModelCode(38);
    app_.platform().alphaNumericMap = "0ERTDFGCVB";
    EXPECT_EQ(environment_.deviceModel(), 38);
    EXPECT_EQ(menu_.deviceClass(), 38);
    EXPECT_TRUE(environment_.phoneKeypadOnLetterKeyboard());
    // The keypad comes with the screen: the digit key's first letter.
    ASSERT_TRUE(app_.startUp().initScreen(800, 480));
    // The stack from set-up was made before the profile was loaded and has no keypad. A second
    // initScreen() makes one that has it, and the probe must be shown after that to be on the new
    // stack.
    ASSERT_NE(app_.dialogStack()->keypad(), nullptr);
    auto* probe = new test::ProbeDialog("SearchDialog");
    app_.dialogStack()->show(probe);
    app_.dialogStack()->onKeyDown('2', true, -1);
    ASSERT_FALSE(probe->events.empty());
    // The digit '2' arrives as the letter 'a': the stack translates the key before the dialog sees
    // it. The last event is compared, since showing the probe may have logged others.
    EXPECT_EQ(probe->events.back(), (test::ProbeDialog::Event{kEventKindKeyDown, 'a'}));
}

TEST_F(ProgramHostsTest, TemplateSettingsAndTheSwitchThatOnlyTrueTurnsOn) {
    MapTemplatesHost& templates = menu_.mapTemplates();
    // The comparison is exact: another capitalisation, a number, an empty text or "yes" all leave
    // the switch off, so the setter has to store precisely "true".
    for (const char* value : {"True", "1", "", "yes"}) {
        app_.stores().settings->setSetting("MapTemplateAutoToggle", value);
        EXPECT_FALSE(templates.automaticSwitch()) << value;
    }
    templates.setAutomaticSwitch(true);
    EXPECT_EQ(setting("MapTemplateAutoToggle"), "true");
    EXPECT_TRUE(templates.automaticSwitch());
    templates.storeTemplate(false, "Light.xml");
    templates.storeTemplate(true, "Dark.xml");
    EXPECT_EQ(setting("DayMapTemplate"), "Light.xml");
    EXPECT_EQ(templates.storedTemplate(true), "Dark.xml");
    // With the day key emptied, storedTemplate(false) falls back to the single "MapTemplate" key.
    templates.storeTemplate(false, "");
    app_.stores().settings->setSetting("MapTemplate", "Old.xml");
    EXPECT_EQ(templates.storedTemplate(false), "Old.xml") << "the older edition's key";
}

// The map screen's settings read typed and stored back under the keys
// earlier starts and the boot use.
TEST_F(ProgramHostsTest, MapScreenSettingsReadTypedAndKeepTheirKeys) {
    AppMapScreenHost host(app_.stores(), app_, app_.poi());
    // 2147483647 is the largest int32_t and marks a missing position: the empty route origin
    // further down is stored as the same number. "12abc" must not be read as 12.
    for (const char* x : {"", "2147483647", "12abc"}) {
        app_.stores().settings->setSetting("WorldX", x);
        EXPECT_FALSE(host.storedView().stored()) << x;
    }
    // The two coordinates and the scale go to three separate keys, as plain decimal text.
    host.storeView({{5712345, 28284567}, 13});
    EXPECT_EQ(setting("WorldX") + " " + setting("WorldY") + " " + setting("ScaleFactor"), "5712345 28284567 13");
    EXPECT_TRUE(host.storedView().stored());
    host.storeRouteOrigin({});
    EXPECT_EQ(setting("OriginX"), "2147483647");

    // The doubled blank and the trailing one must not produce empty field names.
    app_.stores().settings->setSetting("FreeRoadTogglerSet", "Speed  Hour Altitude ");
    EXPECT_EQ(host.shownFields(HudFieldSet::FreeRoad), (std::vector<std::string>{"Speed", "Hour", "Altitude"}));
    // The names are joined in the order given, not sorted into a fixed one, so the user's
    // arrangement is kept.
    host.storeShownFields(HudFieldSet::AdventureNavigation, {"Altitude", "Speed"});
    EXPECT_EQ(setting("AdventureNavigationTogglerSet"), "Altitude Speed");

    // Nothing has been stored yet, and that reads as not simplified; negating it therefore stores
    // "simplified".
    host.setSimplifiedLanes(!host.simplifiedLanes());
    EXPECT_EQ(setting("LaneAssistant"), "simplified");
    app_.stores().settings->setSetting("SpeakerVolume", "");
    // An unset volume answers -1, which keeps it apart from a volume of 0.
    EXPECT_EQ(host.speakerVolume(), -1);
    host.setSpeakerVolume(2);
    EXPECT_EQ(setting("SpeakerVolume"), "2");
    host.storeRouteChoices({"pedestrian", true});
    EXPECT_EQ(setting("RoutingMode") + " " + setting("AvoidTolls"), "pedestrian true");
    EXPECT_EQ(host.routeChoices().mode, "pedestrian");
}

TEST_F(ProgramHostsTest, DemoFlagsAnswerTheMenus) {
    EXPECT_FALSE(menu_.unattendedDemo());
    // The one mode argument sets two bits, running and in-store. The comparison below is for
    // equality, so it also shows that the recording bit is clear.
    app_.demoControl().setRunning(AppDemoControl::kInStoreMode);
    EXPECT_TRUE(menu_.unattendedDemo());
    EXPECT_EQ(menu_.macroState(), AppDemoControl::kDemoRunning | AppDemoControl::kDemoInStore);
}

// A voice of no known product leads to the store's voices (the page of a
// voice's product: the program's MissingVoiceTest).
TEST_F(ProgramHostsTest, AVoiceOfNoProductOpensTheStoresVoices) {
    menu_.openStoreProduct(0);
    // Looks through the whole stack, so the voice list does not have to be the topmost dialog.
    EXPECT_NE(app_.dialogStack()->findByName("NetVoiceListDialog"), nullptr);
}

TEST_F(ProgramHostsTest, ScreensaverSettingMakesTheTimerAndEndsABlankScreen) {
    EXPECT_TRUE(menu_.hasScreensaver());
    // Off at the start: switching it on makes the idle timer.
    app_.stores().settings->setSetting("Screensaver", "true");
    // The setting is written first and the host told second, in the order a confirmed settings
    // dialog would leave them.
    menu_.setScreensaver(true);
    ASSERT_NE(app_.screensaver().timer(), nullptr);
    // Started directly, so the test does not wait for the idle time to pass.
    app_.screensaver().start();  // no fix, no program: the display blanks
    ASSERT_TRUE(app_.screensaver().shown());
    app_.stores().settings->setSetting("Screensaver", "false");
    menu_.setScreensaver(false);
    EXPECT_FALSE(app_.screensaver().shown());
    // Switching off keeps the timer object and drops its id to 0, so the pointer is still good to
    // ask.
    EXPECT_EQ(app_.screensaver().timer()->timerId(), 0u);
}

// Home as the search screens read it (only a whole number counts) and as
// the favourites forget it, the online search provider and the units and
// coordinate format the lists print by, kept in the settings, and the
// restart notice.
TEST_F(ProgramHostsTest, SearchAndPoiHostsReadAndKeepTheirSettings) {
    SearchHost& search = app_.search();
    // A negative number is a valid coordinate, while a number with trailing letters gives 0 and
    // not its leading digits.
    const std::pair<const char*, int32_t> homes[] = {{"5710000", 5710000}, {"-3", -3}, {"12abc", 0}, {"", 0}};
    for (auto [text, x] : homes) {
        app_.stores().settings->setSetting("HomeX", text);
        EXPECT_EQ(search.home().x, x) << text;
    }
    AppFavouritesHost poi({app_.stores(), app_.maps(), app_.screens(), app_.navigation(), app_.platform(),
                           app_.online(), app_.environment(), app_, app_.toolkit(), app_.community(), app_.menus()});
    // Only the codename is looked up in the settings; the display name has to come back from
    // chosenProvider() as well.
    poi.chooseProvider({"castles", "Castle guide"});
    EXPECT_EQ(setting("OnlineSearchProviderCodename"), "castles");
    EXPECT_EQ(poi.chosenProvider().name, "Castle guide");
    app_.stores().settings->setSetting("DistanceUnits", "mph");
    app_.stores().settings->setSetting("CoordFormat", "DMS");
    EXPECT_EQ(poi.distanceUnits(), "mph");
    EXPECT_EQ(poi.coordinateFormat(), "DMS");
    app_.stores().settings->setSetting("HomeY", "28300000");
    EXPECT_EQ(search.home().y, 28300000);
    // Forgetting writes "0" rather than removing the keys, the same value that navigateHome()
    // takes as no home. HomeY was just set to 28300000, so its 0 shows that both coordinates are
    // cleared.
    poi.forgetHome();
    EXPECT_EQ(setting("HomeX"), "0");
    EXPECT_EQ(search.home().y, 0);
    search.showRestartMessage("Deadlock, can't abort drawing thread");
    EXPECT_EQ(topName(), "OptionPane");
}

// The start-up notices as the information and start screens read them:
// only "true" keeps a notice coming, a track-log answer never given counts
// as allowed and is stored so, and the about menu's reset brings them back.
// The favourites' feed groups are numbered from 1 like the map's first
// groups (weather and Motoring): each row keeps the state of its own kind,
// so "toggle all" shows both groups of the number whichever was hidden.
TEST_F(ProgramHostsTest, PoiGroupRowsOfOneNumberKeepTheirOwnKinds) {
    constexpr uint16_t kMotoring = 1;
    // The tables must exist before a FavouritesDB is opened on this database.
    FavouritesDB::createSchema(*app_.stores().mainDb);
    FavouritesSetup setup;
    setup.dataFolder = dir_.path().string();
    app_.stores().favourites = std::make_unique<FavouritesDB>(*app_.stores().mainDb, std::move(setup));
    FavouritesDB& feeds = *app_.stores().favourites;
    app_.stores().poiFavourites = std::make_unique<AppPoiFavourites>(feeds);
    PoiVisibility& tables = app_.maps().poiTables;
    // Puts a visible category into the map's group 1, so that the group has a row to show.
    tables.assignPoiCategory(10, kMotoring, 1);
    tables.setPoiCategoryVisible(10, true);
    // The store gets both the map's tables and the feeds, since a row may belong to either and has
    // to write its state to the right one.
    app_.stores().poiVisibility = std::make_unique<PoiVisibilityStore>(
        app_.stores().mainDb.get(), PoiVisibility::kGroups - 1, PoiVisibility::kCategories - 1,
        PoiVisibilityStore::Services{&tables, app_.stores().poiFavourites.get(), nullptr});
    const int32_t weather = feeds.groupIdByName("weather");
    // The whole test depends on the two numbers being equal. With different ones, mixed-up kinds
    // could not be noticed.
    ASSERT_EQ(weather, kMotoring);
    DialogStack& stack = *app_.dialogStack();
    struct Case {
        bool mapShown, feedShown;
    };
    // Each round hides one of the two groups of number 1. With the map's group hidden and the feed
    // shown, a row that read the other kind's state would find nothing to switch on; the second
    // round tries the reverse.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        tables.setPoiGroupVisible(kMotoring, c.mapShown);
        feeds.setGroupVisible(weather, c.feedShown);
        auto* groups = new PoiGroupsSelectionDialog({app_.poi(), app_.favourites(), stack}, PoiSource::Favourites);
        stack.show(groups);
        // True means that the next "toggle all" will show everything, which is the case as long as
        // one row is off.
        ASSERT_TRUE(groups->selectAllNext()) << "one group of the two is hidden";
        groups->handleCommand(PoiSelectionDialog::kToggleAll);
        stack.close(groups, false);
        // close() leaves the dialog pending; purging disposes of it before the next round changes
        // the visibility beneath it.
        stack.purgePending();
        EXPECT_TRUE(tables.isPoiGroupVisible(kMotoring)) << "map shown " << c.mapShown;
        // Compared as an optional, so a group without any stored state fails the check instead of
        // passing for visible.
        EXPECT_EQ(feeds.groupVisibility(weather), std::optional<bool>(true)) << "feed shown " << c.feedShown;
    }
}

TEST_F(ProgramHostsTest, InfoHostReadsAndKeepsTheNoticesSettings) {
    AppInfoHost info({app_.stores(), app_.platform(), app_.environment(), app_.toolkit(), app_.startUp(), app_, app_});
    // As with the template switch, only the exact "true" keeps the notice.
    const std::pair<const char*, bool> shown[] = {{"true", true}, {"True", false}, {"", false}};
    for (auto [text, on] : shown) {
        app_.stores().settings->setSetting("ShowPrivacyStatement", text);
        EXPECT_EQ(info.privacyStatementShown(), on) << text;
    }
    info.setLegalNoticeShown(false);
    EXPECT_EQ(setting("ShowLegalInfo"), "false");
    // Here the rule is the other way round: "TRUE" and an empty text both allow logging, and
    // "false" refuses it. The empty case stands last on purpose, because the check after the loop
    // reads what the host stored for it.
    const std::pair<const char*, bool> allowed[] = {{"TRUE", true}, {"false", false}, {"", true}};
    for (auto [text, on] : allowed) {
        app_.stores().settings->setSetting("SilentLogRecordAllowed", text);
        EXPECT_EQ(info.trackLoggingAllowed(), on) << text;
    }
    EXPECT_EQ(setting("SilentLogRecordAllowed"), "true") << "never answered counts as allowed";

    menu_.resetStartupNotices(true);
    for (const char* key : {"ShowStartupWizard", "ShowLegalInfo", "ShowPrivacyStatement", "ShowLogRecordInfo"}) {
        EXPECT_EQ(setting(key), "true") << key;
    }
    // Resetting with false touches the wizard alone: ShowLegalInfo keeps the "true" written by the
    // call before.
    menu_.resetStartupNotices(false);
    EXPECT_EQ(setting("ShowStartupWizard"), "false");
    EXPECT_EQ(setting("ShowLegalInfo"), "true");
}

TEST_F(ProgramHostsTest, AlertStoreRowFollowsTheStore) {
    EXPECT_FALSE(menu_.alertStoreReady());
}

TEST_F(ProgramHostsTest, HeldPenReachesNoDialog) {
    auto* probe = new test::ProbeDialog("Top");
    app_.dialogStack()->show(probe);
    // The hold is set on the stack host while the events enter through the application's handler,
    // so both the press and the release must be stopped on the way to the dialog.
    app_.stackHost().setPenInputHold(true);
    app_.events().onAppEvent(kEventPointerDown, 0);
    app_.events().onAppEvent(kEventPointerUp, 0);
    EXPECT_TRUE(probe->pointers.empty());
    // A message pane of a macro frees it when it goes.
    app_.stackHost().setPenInputHold(false);
    app_.events().onAppEvent(kEventPointerDown, 0);
    app_.events().onAppEvent(kEventPointerUp, 0);
    EXPECT_FALSE(probe->pointers.empty());
}

TEST_F(ProgramHostsTest, ClockTextComesFromTheDatabase) {
    std::string text;
    ASSERT_TRUE(environment_.clockText(false, text));
    EXPECT_NE(text.find(':'), std::string::npos);
    // The flag selects the twelve-hour form, recognised by its AM or PM ending.
    ASSERT_TRUE(environment_.clockText(true, text));
    EXPECT_TRUE(text.ends_with("AM") || text.ends_with("PM")) << text;
}

// The map screen of the demo card as the program's root.
class MapScreenHostsTest : public ProgramHostsTest {
protected:
    void SetUp() override {
        ProgramHostsTest::SetUp();
        // An ASSERT in the base set-up returns from that function only, so the failure has to be
        // checked here before the half-built application is used.
        if (HasFatalFailure()) return;
        if (!std::filesystem::exists(kCard + "/data/day.xml")) GTEST_SKIP() << "demo card not built";
        ASSERT_TRUE(map_.open(kCard + "/maps/LIE_OSM.map")) << map_.lastError();
        // Set before the screen is created, so its first texts are metric; the test of the miles
        // starts from that.
        app_.stores().settings->setSetting("DistanceUnits", "kph");
        MapDialogSetup setup;
        setup.host = &viewHost_;
        // The menu host fills two roles of the map dialog, its menu and its places. The view host
        // is a plain fake, and the real one is tested on its own below.
        setup.menuHost = &menu_;
        setup.places = &menu_;
        setup.screenHost = &screenHost_;
        setup.stack = app_.dialogStack();
        setup.templatePath = kCard + "/data/day.xml";
        setup.maps = {&map_};
        setup.dataFolder = kCard;
        std::string error;
        std::unique_ptr<MapDialog> dialog = MapDialog::create(setup, error);
        ASSERT_TRUE(dialog) << error;
        // Ownership passes to the dialog stack with makeRoot(). This pointer and
        // screens().mapScreen only borrow the dialog.
        map = dialog.release();
        app_.dialogStack()->makeRoot(map, false);
        app_.screens().mapScreen = map;
        // Works off the first repaint, so the tests begin with a settled screen.
        app_.dialogStack()->flush();
    }
    void TearDown() override {
        // The screen draws the map until it goes, before the map file.
        app_.screens().mapScreen = nullptr;
        // The members of this class are destroyed before app_, which belongs to the base. Left to
        // app_, the dialog would outlive the two hosts it points to.
        app_.dialogStack()->destroyAll();
        ProgramHostsTest::TearDown();
    }

    struct PlainHost : test::FakeMapViewHost {};
    PlainHost viewHost_;
    AppMapScreenHost screenHost_{app_.stores(), app_, app_.poi()};
    // Declared before the map file, so the cache is still there when the file closes.
    ScopedPageCache cache_;
    MapFile map_;
    MapDialog* map = nullptr;
};

// The view's host answers the zone of the map under a point (none open:
// -1; outside every map: 0) and hands the view's mode requests to the pane.
TEST_F(MapScreenHostsTest, ViewHostAnswersTheMapsZoneAndReachesThePane) {
    AppMapViewHost host(app_.mapScreen().ports());
    const MapPoint middle = mapCentre(map_);
    EXPECT_EQ(host.mapZoneCode(middle.x, middle.y), -1);
    EXPECT_FALSE(host.viewBusy());
    // No pane has been set yet, and the request must pass without harm.
    host.setWorldRasterMode(true);
    host.setMaps({&map_});
    EXPECT_EQ(host.mapZoneCode(middle.x, middle.y), 132) << "Liechtenstein lies in zone 32 north";
    EXPECT_EQ(host.mapZoneCode(0, 0), 0);
    host.setMaps({});
    // Taking the maps away brings back -1, so the zone found earlier is not remembered.
    EXPECT_EQ(host.mapZoneCode(middle.x, middle.y), -1);

    host.setPane(&map->pane());
    host.setWorldRasterMode(true);
    // The pane is stepped once before it is asked, so the test does not insist that the mode
    // changes within the call itself.
    map->pane().advance(40, 40);
    EXPECT_TRUE(map->pane().worldRasterMode());
    EXPECT_EQ(host.lastAnimationStepMs(), 0u);
}

// Event 19 of the power manager reaches the map pane's battery: a new level
// repaints the indicator, the same level again does not, and a device
// without power information hides it.
TEST_F(MapScreenHostsTest, BatteryLevelEventReachesTheIndicatorOncePerChange) {
    const BatteryIndicator& battery = map->pane().batteryIndicator();
    EXPECT_FALSE(battery.isVisible());
    app_.events().onAppEvent(kEventBatteryLevel, 2);
    EXPECT_EQ(map->pane().batteryLevel(), 2);
    EXPECT_TRUE(battery.isVisible());
    EXPECT_EQ(battery.level(), 2);
    // Repainting clears the dirty flag. Were it still set from the first event, the check after
    // the repeated level would say nothing, hence the ASSERT.
    app_.dialogStack()->flush();
    ASSERT_FALSE(battery.hasFlag(kFlagDirty));
    app_.events().onAppEvent(kEventBatteryLevel, 2);
    EXPECT_FALSE(battery.hasFlag(kFlagDirty));
    app_.events().onAppEvent(kEventBatteryLevel, 5);
    EXPECT_EQ(battery.level(), 5);
    // A level of 6 is the one that hides the indicator again, although 5 was still shown as a
    // level.
    app_.events().onAppEvent(kEventBatteryLevel, 6);
    EXPECT_FALSE(battery.isVisible());
}

TEST_F(MapScreenHostsTest, MilesReachTheSpeedAndTheScaleBarAtOnce) {
    // Starts from a copy of the current guidance, so only the speed differs.
    GuidanceInfo moving = map->guidanceCopy();
    moving.speedKmh = 80;
    map->updateGuidanceInfo(moving, false, true);
    const auto scaleUnit = [&] { return map->pane().scaleBar().fullLabel; };
    EXPECT_EQ(map->field(MapDialog::kSpeed).value(), "80");
    // The ending "m" fits both metres and kilometres, so the test does not depend on the scale the
    // bar happens to show.
    EXPECT_TRUE(scaleUnit().ends_with("m")) << scaleUnit();
    app_.stores().settings->setSetting("DistanceUnits", "mph");
    // No new guidance is sent. The screen converts the speed it already holds: 80 km/h is 49.7
    // mph, shown as "50".
    menu_.refreshGuidance();
    EXPECT_EQ(map->field(MapDialog::kSpeed).value(), "50");
    EXPECT_TRUE(scaleUnit().ends_with("yd") || scaleUnit().ends_with("mi")) << scaleUnit();
}

TEST_F(MapScreenHostsTest, VolumeKeysStepTheVolumeOnTheMap) {
    // One step up gives 5, and two down from there give 3. Each press is stored at once, so the
    // next one starts from the stored value.
    app_.stores().settings->setSetting("SpeakerVolume", "4");
    app_.dialogStack()->onKeyDown(ENKey_VolumeUp, true, -1);
    EXPECT_EQ(setting("SpeakerVolume"), "5");
    EXPECT_TRUE(map->volumeIndicator().isVisible());
    EXPECT_EQ(map->volumeIndicator().level(), 5);
    app_.dialogStack()->onKeyDown(ENKey_VolumeDown, true, -1);
    app_.dialogStack()->onKeyDown(ENKey_VolumeDown, true, -1);
    EXPECT_EQ(setting("SpeakerVolume"), "3");
}

TEST_F(MapScreenHostsTest, LaneAssistantSettingTogglesAndIsReadAgain) {
    app_.stores().settings->setSetting("LaneAssistant", "detailed");
    map->toggleLaneAssistant();
    EXPECT_EQ(setting("LaneAssistant"), "simplified");
    map->toggleLaneAssistant();
    EXPECT_EQ(setting("LaneAssistant"), "detailed");
    // Reading the setting again must not by itself bring up the lane display.
    menu_.readLaneAssistant();
    EXPECT_FALSE(map->laneAssistant().isVisible());
}

TEST_F(MapScreenHostsTest, PositionAndFavouriteOfTheMenu) {
    // The centre has to come back exactly as it was set, without rounding through screen pixels.
    map->pane().setView(1000, 2000, 16.0f, 0, false);
    EXPECT_EQ(menu_.mapCentre().x, 1000);
    EXPECT_EQ(menu_.mapCentre().y, 2000);
    menu_.saveFavouriteAt({1000, 2000});
    // The favourite is not stored silently: the editor opens on top for the user to confirm.
    EXPECT_EQ(topName(), "FavouriteEditorDialog");
}

TEST_F(MapScreenHostsTest, ClosedTemplateChooserKeepsTheNightTemplate) {
    // Neither template file exists, so trying to load one leaves its name in the error output, and
    // the log tells which of the two was chosen.
    app_.stores().settings->setSetting("MapTemplateAutoToggle", "true");
    app_.stores().settings->setSetting("DayMapTemplate", "missing-day.xml");
    app_.stores().settings->setSetting("NightMapTemplate", "missing-night.xml");
    map->nightMode = true;
    app_.environment().rootFolder = kCard;
    UIDialog* chooser = menu_.mapTemplates().createChooser(true, *app_.dialogStack());
    ASSERT_NE(chooser, nullptr);
    app_.dialogStack()->show(chooser);
    // Capturing begins after the chooser is shown, so only what its closing causes is collected.
    // The purge lies within the capture because the closed dialog is finished off there.
    testing::internal::CaptureStderr();
    app_.dialogStack()->close(chooser, false);
    app_.dialogStack()->purgePending();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("missing-night.xml"), std::string::npos) << log;
    EXPECT_EQ(log.find("missing-day.xml"), std::string::npos) << log;
}

}  // namespace
}  // namespace korvel
