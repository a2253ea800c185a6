// An itinerary in the application on the demo card's map, through the
// program's own hosts and its event path: the route through the waypoints
// for the preview, leg by leg over events 83 and 84; a leg that cannot be
// routed and the question it asks, with each answer; and the itinerary
// driven when the program ends, offered again at the next start.
#include "app/AppEventHandler.h"
#include "app/AppItinerary.h"
#include "app/AppMapScreen.h"
#include "app/AppMenuHost.h"
#include "app/AppNavigationSession.h"
#include "app/AppRouting.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppWings.h"
#include "app/Application.h"
#include "core/Publications.h"
#include "core/events/AppEvents.h"
#include "datafile/PageCache.h"
#include "favourites/FavouritesDB.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "navigation/itinerary/Itinerary.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/routing/RoutingMaps.h"
#include "platform/WindowEvents.h"
#include "screens/ScreenId.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/ItineraryListDialog.h"
#include "screens/map/MapDialog.h"
#include "screens/map/RoutingConfirmationDialog.h"
#include "screens/menus/NavigationMenuDialog.h"
#include "search/RecentDestination.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "storage/UserSchema.h"
#include "support/TestApplication.h"
#include "support/TestMessageLoop.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"
#include "ui/TestScreen.h"
#include "ui/UiFixtures.h"
#include "ui/panes/OptionPane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace korvel::test {
namespace {

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";

struct Stop {
    const char* name;
    double lat, lon;
};
// The town halls of Vaduz, Schaan and Eschen.
constexpr Stop kStops[] = {{"Vaduz", 47.1397, 9.5215}, {"Schaan", 47.1650, 9.5096}, {"Eschen", 47.2107, 9.5227}};

class ItineraryRunTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (!std::filesystem::exists(kCard + "/maps/LIE_OSM.map")) GTEST_SKIP() << "demo card not built";
        start();
    }
    void TearDown() override {
        stop();
        UiTest::TearDown();
    }

    // The program's start on the same user database: its stores, the map
    // screen over the demo card's map, routing and the itinerary.
    void start(const char* database = "KorvelDB") {
        bool created = false;
        auto db = std::make_unique<DBManager>();
        ASSERT_EQ(UserSchema(*db).open(dir.file(database), created), 0);
        db->directQuery(
            "CREATE TABLE IF NOT EXISTS current_itinerary (wayPointID INTEGER, seqNumber INTEGER, startTime INTEGER, "
            "endTime INTEGER, itineraryID INTEGER);");
        if (created) {
            ASSERT_EQ(SettingsStore::createSettingsTable(db.get()), 0);
        }
        app_ = std::make_unique<TestApplication>();
        app_->stores().mainDb = std::move(db);
        app_->mainWindow = &loop_;
        app_->environment().setRootFolder(kCard);
        app_->stores().settings = std::make_unique<SettingsStore>(app_->stores().mainDb.get());
        published().settings = app_->stores().settings.get();
        setToolkitEnvironment(&app_->toolkit());
        FavouritesSetup setup;
        setup.dataFolder = dir.path().string();
        app_->stores().favourites = std::make_unique<FavouritesDB>(*app_->stores().mainDb, std::move(setup));
        app_->maps().registry = std::make_unique<MapRegistry>(app_->environment());
        app_->maps().registry->scanMaps();
        ASSERT_EQ(app_->maps().registry->count(), 1);
        app_->screens().dialogStack = std::make_unique<TestScreen>(app_->stackHost(), 800, 480);
        app_->screens().mapScreen = app_->mapScreen().createMapScreen();
        ASSERT_NE(app_->screens().mapScreen, nullptr);
        app_->screens().dialogStack->makeRoot(app_->screens().mapScreen, true);
        app_->navigation().routing = std::make_unique<AppRouting>(app_->routingPorts());
        app_->navigation().session = std::make_unique<AppNavigationSession>(
            *app_->navigation().gpsFix, *app_->navigation().routing, [] { return false; });
        app_->navigation().itinerary =
            std::make_unique<AppItinerary>(ItineraryPorts{app_->stores(), app_->screens(), app_->navigation(),
                                                          app_->favourites(), *app_, app_->toolkit()},
                                           *app_->navigation().routing);
        app_->mapScreen().attachRouting();
        app_->running = true;
    }
    // The program's own end, as the window's closing runs it.
    void stop() {
        if (!app_) return;
        app_->shutdown();
        setToolkitEnvironment(&test::testHosts().environment);
        app_->mainWindow = nullptr;
        PostedMessage m;
        while (loop_.next(m, 0)) app_->events().discardMessage(m.message, int(m.wParam), m.lParam);
        app_.reset();
    }

    DialogStack& stack() { return *app_->screens().dialogStack; }
    std::string topName() { return stack().top() != nullptr ? stack().top()->getClassName() : ""; }
    AppItinerary& itinerary() { return *app_->navigation().itinerary; }
    MapPoint at(const Stop& s) { return {degreesToUnitsD(s.lon), degreesToUnitsD(s.lat)}; }

    // The three stops saved as the itinerary "Tour", in their order.
    std::unique_ptr<ItineraryData> tour(const std::string& name = "Tour") {
        FavouritesDB& store = *app_->stores().favourites;
        auto data = std::make_unique<ItineraryData>();
        data->category.name = name;
        data->category.groupId = store.groupIdByName("itinerary");
        EXPECT_TRUE(store.saveCategory(data->category, true, true));
        EXPECT_TRUE(store.findCategoryByName(name, data->category.groupId, data->category.categoryId));
        for (const Stop& s : kStops) {
            FavouriteRecord record;
            record.name = s.name;
            record.categoryId = data->category.categoryId;
            record.x = at(s).x;
            record.y = at(s).y;
            record.range = int32_t(data->waypoints.size());
            EXPECT_TRUE(store.addFavourite(record, 0, true));
            PointItem point;
            point.name = s.name;
            point.x = record.x;
            point.y = record.y;
            point.favouriteId = record.favouriteId;
            point.categoryId = record.categoryId;
            data->waypoints.push_back(point);
        }
        return data;
    }

    // The map shows Vaduz, where routes start without a fix.
    void mapAtVaduz() {
        auto& map = static_cast<MapDialog&>(*app_->screens().mapScreen);
        map.mapView().setView(at(kStops[0]).x, at(kStops[0]).y, 5.0f, 0, true);
    }

    // Runs the program's loop: posted events to the handler, the dialog
    // stack's ticks and the navigation session's steps (which take the
    // finished routes), until `done`.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            PostedMessage m;
            while (loop_.next(m, 0)) {
                if (m.message == platform::kAppEventMessage) {
                    events_.push_back(int(m.wParam));
                    if (beforeEvent_) beforeEvent_(int(m.wParam));
                    app_->events().onAppEvent(int(m.wParam), m.lParam);
                } else {
                    app_->events().discardMessage(m.message, int(m.wParam), m.lParam);
                }
            }
            if (done()) return true;
            stack().tick();
            // The tick shows what became of the routing (the pane's leg);
            // the step may take the route that ends it.
            if (done()) return true;
            app_->navigation().session->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    // A key of the device on the top dialog: press and release.
    void key(int code) {
        UIDialog* top = stack().top();
        ASSERT_NE(top, nullptr);
        top->handleEvent(kEventKindKeyDown, code);
        if (stack().top() == top) top->handleEvent(kEventKindKeyUp, code);
        stack().flush();
    }
    int count(int event) const { return int(std::count(events_.begin(), events_.end(), event)); }
    // A setting as the user database holds it while no program runs.
    std::string setting(const char* key) {
        DBManager db;
        bool created = false;
        EXPECT_EQ(UserSchema(db).open(dir.file("KorvelDB"), created), 0);
        QueryTable rows;
        EXPECT_EQ(db.query(DBManager::format("SELECT value FROM settings WHERE key = '%s';", key), rows), 0);
        return rows.rows > 0 ? rows.value(0, 0) : std::string();
    }
    std::string message() {
        return topName() == "OptionPane" ? static_cast<OptionPane*>(stack().top())->messageText() : "";
    }

    ScopedPageCache cache_;
    TestMessageLoop loop_;
    std::unique_ptr<TestApplication> app_;
    std::vector<int> events_;
    // Runs before the handler takes each application event.
    std::function<void(int)> beforeEvent_;
};

// The list's navigate item: the routing pane counts the legs while they are
// routed one after the other through events 83 and 84, then gives way to the
// preview of the whole route.
// A change of the chosen maps in the map list reaches the route finder: a
// map no longer chosen is not routed over.
TEST_F(ItineraryRunTest, TheMapListsChoiceReachesTheRouteFinder) {
    const RouteFinder& finder = app_->navigation().routing->finder();
    MapEntry& entry = *app_->maps().registry->entry(0);
    const uint8_t id = RoutingMaps::shortIdOf(entry);
    ASSERT_EQ(finder.maps().entryForId(id), &entry);
    entry.mapFile->registryFlags &= ~MapFlags::Chosen;
    app_->menus().mapList().rebuildMapAdjacency();
    EXPECT_EQ(finder.maps().entryForId(id), nullptr);
}

// A map activated in the map list makes its country current, for the map
// and for the address search.
TEST_F(ItineraryRunTest, AnActivatedMapsCountryBecomesCurrent) {
    MapRegistry& registry = *app_->maps().registry;
    MapFile& map = *registry.entry(0)->mapFile;
    registry.currentCountry = kNoState;
    app_->menus().mapList().setActiveCountry(map.getFirstCountry());
    EXPECT_EQ(registry.currentCountry, map.getFirstCountry());
}

TEST_F(ItineraryRunTest, ThePreviewRoutesEveryLegThroughTheEvents) {
    loadTexts({{174, "Calculating"}});
    mapAtVaduz();
    auto* list = new ItineraryListDialog({app_->favourites(), stack()}, ItineraryListDialog::kModeEdit, tour(), true);
    stack().show(list);
    list->itemChosen(ItineraryListDialog::kCommandNavigate);
    ASSERT_EQ(topName(), "RoutingConfirmationDialog");
    auto* pane = static_cast<RoutingConfirmationDialog*>(stack().top());
    EXPECT_EQ(pane->mode(), RoutingConfirmationDialog::kItineraryLeg);
    std::vector<uint32_t> legsShown;
    ASSERT_TRUE(runUntil([&] {
        if (stack().top() == pane && pane->progress().state == RouteProgressPanel::kLeg &&
            (legsShown.empty() || legsShown.back() != pane->progress().legNumber)) {
            legsShown.push_back(pane->progress().legNumber);
            EXPECT_EQ(pane->progress().legCount, 2u);
        }
        return topName() == "ItineraryPreviewDialog";
    })) << topName();
    EXPECT_EQ(count(kEventItineraryRouteUpdate), 1) << "the second leg";
    EXPECT_EQ(count(kEventItineraryChanged), 1) << "the preview complete";
    ASSERT_FALSE(legsShown.empty());
    EXPECT_EQ(legsShown.back(), 2u) << "the second leg showed as leg 2 of 2";
    const Itinerary& it = itinerary().itinerary();
    ASSERT_NE(it.preview(), nullptr);
    EXPECT_EQ(it.preview()->state, PreviewState::Complete);
    EXPECT_EQ(it.legsRouted(), 2);
    EXPECT_GT(it.totalLength(), 8000u) << "Vaduz to Eschen by road";
    EXPECT_FALSE(it.legs().empty());
}

// The finder routes another destination when a leg of the preview is asked
// for (the first, as the preview begins, or the second): the leg waits and
// is routed once the finder is free, so the preview is completed.
TEST_F(ItineraryRunTest, ALegAskedForWhileTheFinderIsBusyIsRoutedOnceItIsFree) {
    for (const bool firstLeg : {true, false}) {
        SCOPED_TRACE(firstLeg ? "the first leg" : "the second leg");
        if (!firstLeg) {
            stop();
            start("SecondLegDB");
        }
        mapAtVaduz();
        RouteFinder& finder = app_->navigation().routing->finder();
        bool busy = false;
        const auto routeElsewhere = [&] {
            app_->navigation().routing->navigateTo(at(kStops[2]), "Eschen");
            busy = finder.worker().state() != SearchState::Idle;
        };
        if (firstLeg) routeElsewhere();
        beforeEvent_ = [&](int event) {
            if (event == kEventItineraryRouteUpdate && !busy) routeElsewhere();
        };
        auto* list =
            new ItineraryListDialog({app_->favourites(), stack()}, ItineraryListDialog::kModeEdit, tour(), true);
        stack().show(list);
        list->itemChosen(ItineraryListDialog::kCommandNavigate);
        const Itinerary& it = itinerary().itinerary();
        const auto complete = [&] { return it.preview() != nullptr && it.preview()->state == PreviewState::Complete; };
        const bool completed = runUntil(complete);
        ASSERT_TRUE(busy) << "the finder routed Eschen when the leg was asked for";
        ASSERT_TRUE(completed) << "waited for the preview to be complete; legs routed: " << it.legsRouted();
        EXPECT_EQ(it.legsRouted(), 2);
        EXPECT_GT(it.totalLength(), 8000u) << "Vaduz to Eschen by road";
        EXPECT_TRUE(runUntil([&] { return finder.currentRoute() != nullptr; })) << "the route to Eschen was kept";
        beforeEvent_ = nullptr;
    }
}

// While the tour is driven, the navigation menu's itinerary points list its
// waypoints in the list's mode for the itinerary being driven, the first
// (where the car stands) reached.
TEST_F(ItineraryRunTest, TheNavigationMenuListsTheDrivenItinerarysPoints) {
    mapAtVaduz();
    std::unique_ptr<ItineraryData> data = tour();
    itinerary().routeSaved(data->category, data->waypoints);
    ASSERT_TRUE(runUntil([&] { return app_->navigation().routing->routeFollowed(); }));
    UIDialog* menu = app_->menus().createScreen(kNavigationMenuDialog, 0);
    auto* navigation = dynamic_cast<NavigationMenuDialog*>(menu);
    ASSERT_NE(navigation, nullptr) << (menu != nullptr ? menu->getClassName() : "no menu");
    stack().show(navigation);
    EXPECT_TRUE(navigation->activateItem(NavigationMenuDialog::kItineraryPoints));
    auto* points = dynamic_cast<ItineraryListDialog*>(stack().top());
    ASSERT_NE(points, nullptr) << topName();
    EXPECT_EQ(points->mode(), ItineraryListDialog::kModeRunning);
    ASSERT_EQ(points->waypoints().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(points->waypoints()[i].name, kStops[i].name);
        EXPECT_EQ(points->waypoints()[i].reached, i == 0) << kStops[i].name;
    }
}

// A leg whose route fails while the itinerary is driven skips its waypoint
// and asks whether to go on with the next one: Yes routes to it, No keeps
// the itinerary saved; with no waypoint left it only says so.
TEST_F(ItineraryRunTest, AFailedLegAsksWhetherToGoOn) {
    loadTexts({{99, "No route was found."},
               {345, "Go on to the next waypoint %s?"},
               {395, "%s|%s"},
               {396, "No waypoint is left."}});
    struct Case {
        const char* label;
        int32_t current;  // the waypoint whose leg fails
        int key;          // the soft key answering the question
        const char* message;
        int state;
    };
    const Case cases[] = {
        {"yes", 0, ENKey_Soft1, "No route was found.|Go on to the next waypoint Schaan?", ItineraryState::Navigating},
        {"no", 0, ENKey_Soft2, "No route was found.|Go on to the next waypoint Schaan?", ItineraryState::Saved},
        {"last", 2, ENKey_Soft1, "No route was found.|No waypoint is left.", ItineraryState::Empty},
    };
    for (const Case& c : cases) {
        mapAtVaduz();
        std::unique_ptr<ItineraryData> data = tour();
        itinerary().routeSaved(data->category, data->waypoints);
        Itinerary& it = itinerary().itinerary();
        ASSERT_TRUE(runUntil([&] { return app_->navigation().routing->routeFollowed(); })) << c.label;
        it.setCurrentIndex(c.current);
        // The map's cursor stands on the failing waypoint: the next one is
        // taken from there.
        static_cast<MapDialog&>(*app_->screens().mapScreen)
            .mapView()
            .setView(at(kStops[c.current]).x, at(kStops[c.current]).y, 5.0f, 0, true);
        app_->navigation().routing->onRouteResult(false, 99);
        ASSERT_EQ(topName(), "OptionPane") << c.label;
        EXPECT_EQ(message(), c.message) << c.label;
        key(c.key);
        runUntil([&] { return topName() == "MapDialog"; }, 2000);
        EXPECT_EQ(it.state(), c.state) << c.label;
        if (c.state == ItineraryState::Navigating) {
            EXPECT_EQ(it.current(), 1) << c.label;
            EXPECT_EQ(app_->navigation().routing->finder().destination().name, "Schaan") << c.label;
        }
        QueryTable rows;
        ASSERT_EQ(app_->stores().mainDb->query("SELECT count(1) FROM current_itinerary;", rows), 0);
        EXPECT_EQ(rows.value(0, 0), c.state == ItineraryState::Empty ? "0" : "3") << c.label;
        app_->navigation().routing->clearRoute();
        it.clear();
        it.clearSaved();
        runUntil([] { return false; }, 100);
    }
}

// Driven when the program ends: the itinerary is saved and marked, and the
// position on the route kept; the next start asks to resume it, and Yes
// lists its waypoints, from which it is driven on to the stop not reached.
TEST_F(ItineraryRunTest, ADrivenItineraryIsOfferedAgainAtTheNextStart) {
    mapAtVaduz();
    std::unique_ptr<ItineraryData> data = tour();
    itinerary().routeSaved(data->category, data->waypoints);
    ASSERT_TRUE(runUntil([&] { return app_->navigation().routing->routeFollowed(); }));
    Itinerary& it = itinerary().itinerary();
    ASSERT_EQ(it.state(), ItineraryState::Navigating);
    EXPECT_EQ(it.current(), 1) << "the car stands at the first stop";
    EXPECT_TRUE(it.stopsAfterCurrent()) << "Schaan is a waypoint, Eschen the destination";
    stop();
    EXPECT_EQ(setting("ResumeItinerary"), "true");
    EXPECT_NE(setting("OriginX"), "2147483647") << "a route was followed";
    EXPECT_NE(setting("OriginY"), "2147483647");

    start();
    itinerary().restoreSaved();
    mapAtVaduz();
    itinerary().askResume();
    // The question waits for the map's first frame under it.
    runUntil([&] { return topName() == "OptionPane"; }, 10000);
    ASSERT_EQ(topName(), "OptionPane");
    key(ENKey_Soft1);
    runUntil([&] { return topName() == "ItineraryListDialog"; }, 2000);
    ASSERT_EQ(topName(), "ItineraryListDialog");
    auto* list = static_cast<ItineraryListDialog*>(stack().top());
    ASSERT_EQ(list->rowCount(), 3u);
    const std::optional<std::string> asked = app_->stores().settings->find("ResumeItinerary");
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(*asked, "false") << "asked once";
    key(ENKey_Soft2);
    ASSERT_TRUE(runUntil([&] { return app_->navigation().routing->routeFollowed(); }));
    EXPECT_EQ(itinerary().itinerary().current(), 1);
    EXPECT_EQ(app_->navigation().routing->finder().destination().name, "Schaan");
    EXPECT_EQ(app_->stores().settings->find("ResumeItinerary"), "true") << "driven again, offered again";
}

// Killed while the tour is driven: the user database as the kill leaves it
// (its files copied while the program runs, without the shutdown) offers
// the tour at the next start, with the stop it is driving to.
TEST_F(ItineraryRunTest, ATourDrivenWhenTheProgramIsKilledIsOfferedAtTheNextStart) {
    loadTexts({{366, "Resume the itinerary %s?"}});
    mapAtVaduz();
    std::unique_ptr<ItineraryData> data = tour();
    itinerary().routeSaved(data->category, data->waypoints);
    ASSERT_TRUE(runUntil([&] { return app_->navigation().routing->routeFollowed(); }));
    for (const std::string suffix : {"", "-wal"}) {
        if (std::filesystem::exists(dir.file("KorvelDB") + suffix)) {
            std::filesystem::copy_file(dir.file("KorvelDB") + suffix, dir.file("killed") + suffix);
        }
    }
    stop();

    start("killed");
    itinerary().restoreSaved();
    ASSERT_EQ(itinerary().itinerary().waypoints().size(), 3u);
    EXPECT_EQ(itinerary().itinerary().current(), 1) << "Vaduz, where the car stood, was reached";
    mapAtVaduz();
    itinerary().askResume();
    runUntil([&] { return topName() == "OptionPane"; }, 10000);
    EXPECT_EQ(message(), "Resume the itinerary Tour?");
}

// A tour named in a right-to-left script: the question marks its own
// left-to-right text as the run of the other direction, so the name reads
// in its direction; a name of the question's direction is printed plainly.
TEST_F(ItineraryRunTest, TheResumeQuestionMarksTheRunsOfARightToLeftName) {
    loadTexts({{366, "Resume the itinerary %s?"}});
    const std::string hebrew = "\u05D8\u05D9\u05D5\u05DC";
    std::unique_ptr<ItineraryData> data = tour(hebrew);
    for (size_t i = 0; i < data->waypoints.size(); ++i) {
        ASSERT_EQ(app_->stores().mainDb->directQuery(
                      "INSERT INTO current_itinerary VALUES (" + std::to_string(data->waypoints[i].favouriteId) + ", " +
                      std::to_string(i) + ", 0, 0, " + std::to_string(data->category.categoryId) + ");"),
                  0);
    }
    app_->stores().settings->setSetting("ResumeItinerary", "true");
    itinerary().restoreSaved();
    ASSERT_EQ(itinerary().itinerary().waypoints().size(), 3u);
    mapAtVaduz();
    itinerary().askResume();
    runUntil([&] { return topName() == "OptionPane"; }, 10000);
    EXPECT_EQ(message(), "<mrac>Resume the itinerary " + hebrew + "?</mrac>");
}

// A tour whose rows cannot be written (a full storage): the driver is told,
// and neither the drive nor the end marks it to be offered at the next start.
TEST_F(ItineraryRunTest, ATourThatCannotBeStoredIsToldAndNotOffered) {
    loadTexts({{409, "The itinerary could not be stored."}});
    ASSERT_EQ(app_->stores().mainDb->directQuery("CREATE TRIGGER refuse BEFORE INSERT ON current_itinerary "
                                                 "BEGIN SELECT RAISE(ABORT, 'full'); END;"),
              0);
    mapAtVaduz();
    std::unique_ptr<ItineraryData> data = tour();
    itinerary().routeSaved(data->category, data->waypoints);
    ASSERT_TRUE(runUntil([&] { return message() == "The itinerary could not be stored."; }, 10000)) << topName();
    ASSERT_EQ(itinerary().itinerary().state(), ItineraryState::Navigating);
    stop();
    EXPECT_NE(setting("ResumeItinerary"), "true");
}

}  // namespace
}  // namespace korvel::test
