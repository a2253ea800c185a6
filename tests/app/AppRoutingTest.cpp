// The program's routing over a small written map: a chosen destination is
// taken only near its road, and the display routing is handed hears what
// became of the route.
#include "app/AppRouting.h"
#include "app/AppWings.h"
#include "app/RouteDisplay.h"
#include "core/threading/WindowTimer.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "navigation/itinerary/Itinerary.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/routing/RoutingFixture.h"
#include "platform/MessagingService.h"
#include "platform/PowerManager.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "support/TestMessageLoop.h"
#include "ui/KeyCodes.h"
#include "ui/TestScreen.h"
#include "ui/panes/OptionPane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korvel {
namespace {

// The adventure mode outranks the routing mode; the avoid flags stand beside
// either.
TEST(AppRoutingTest, TheSettingsChooseTheRouteMode) {
    test::TempDir dir;
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(dir.file("appdata"), created), 0);
    ASSERT_EQ(SettingsStore::createSettingsTable(&db), 0);
    SettingsStore settings(&db);
    struct Case {
        const char* adventure;
        const char* routing;
        RouteMode mode;
        bool fastest;
        bool pedestrian;
    };
    const Case cases[] = {
        {"false", "fastest", RouteMode::Fastest, true, false},
        {"false", "shortest", RouteMode::Shortest, false, false},
        {"false", "pedestrian", RouteMode::Pedestrian, false, true},
        {"false", "unknown", RouteMode::Fastest, true, false},
        {"true", "pedestrian", RouteMode::Adventure, false, false},
    };
    settings.setSetting("AvoidTolls", "true");
    settings.setSetting("BlockUnsafeRoads", "false");
    for (const Case& c : cases) {
        settings.setSetting("AdventureMode", c.adventure);
        settings.setSetting("RoutingMode", c.routing);
        const RouteOptions options = readRouteOptions(settings);
        const std::string what = std::string(c.adventure) + " " + c.routing;
        EXPECT_EQ(options.mode, c.mode) << what;
        EXPECT_EQ(options.fastest(), c.fastest) << what;
        EXPECT_EQ(options.pedestrian(), c.pedestrian) << what;
        EXPECT_TRUE(options.avoidTolls) << what;
        EXPECT_FALSE(options.blockUnsafe) << what;
    }
}

// A road of about 4.4 km from west over middle to east, written as the
// card's one map, and the program over it with a dialog stack.
struct RoadCard {
    RoadCard() {
        west = map.addNode(0, 0);
        middle = map.addNode(20, 0);
        east = map.addNode(40, 0);
        for (auto [from, to] : {std::pair{west, middle}, std::pair{middle, east}}) {
            test::TestRoad road;
            road.from = from;
            road.to = to;
            map.addRoad(road);
        }
        written = map.write(dir.file("maps/map.map"));
        app.environment().setRootFolder(dir.path().string());
        app.maps().registry = std::make_unique<MapRegistry>(app.environment());
        app.navigation().gpsFix = std::make_unique<GpsFix>();
        app.screens().dialogStack = std::make_unique<test::TestScreen>(app.stackHost(), 320, 240);
        app.screens().dialogStack->show(new test::ProbeDialog("MapDialog"));
    }
    MapPoint north(uint32_t node, int metres) {
        return {map.position(node).x, map.position(node).y + int32_t(metres / kMetresPerUnit)};
    }

    ScopedPageCache pageCache;
    test::TempDir dir;
    test::TestMap map;
    uint32_t west = 0, middle = 0, east = 0;
    bool written = false;
    test::TestApplication app;
};

// The origin keeps a wider search than the destination: a place across a
// river or in a field is refused, with the no-road message, rather than
// routed to a road it has no way to.
TEST(AppRoutingTest, TheDestinationsRoadIsLookedForNearby) {
    RoadCard card;
    ASSERT_TRUE(card.written);
    test::TestApplication& app = card.app;
    ASSERT_EQ(app.maps().registry->scanMaps(), 1);
    // The car at the west end is far enough from a place beside the middle
    // to be routed there.
    app.navigation().gpsFix->quality = GpsFix::kFix3D;
    app.navigation().gpsFix->longitude = card.map.position(card.west).x;
    app.navigation().gpsFix->latitude = card.map.position(card.west).y;
    AppRouting routing(app.routingPorts());

    // Metres north of the road, and whether the place is taken as the destination.
    const std::pair<int, bool> cases[] = {{300, true}, {700, false}};
    for (auto [metres, taken] : cases) {
        const MapPoint target = card.north(card.middle, metres);
        routing.navigateTo(target, "");
        const bool refused = dynamic_cast<OptionPane*>(app.dialogStack()->top()) != nullptr;
        EXPECT_EQ(refused, !taken) << metres << " m";
    }
}

// The finder and the traffic events ask for a road within their own radius
// (world units); 0 takes the program's search distance of 2 km.
TEST(AppRoutingTest, TheNearestRoadIsLookedForWithinTheRadiusAsked) {
    RoadCard card;
    ASSERT_TRUE(card.written);
    ASSERT_EQ(card.app.maps().registry->scanMaps(), 1);
    AppRouting routing(card.app.routingPorts());
    struct Case {
        int metres;  // north of the road
        int32_t radius;
        bool found;
    };
    // 5 m are 27 units, 100 m 540 units.
    const Case cases[] = {{5, 20, false}, {5, 50, true}, {100, 250, false}, {100, 600, true}, {1500, 0, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(routing.nearestRoad(card.north(card.middle, c.metres), c.radius).valid(), c.found)
            << c.metres << " m, radius " << c.radius;
    }
}

// Whatever shows routes, as routing tells it: every change with its marks.
struct RecordedDisplay : RouteDisplay {
    MapPoint viewCentre() const override { return centre; }
    bool confirming() const override { return confirmation; }
    void routeChanged(RouteChange change, const RouteMarks& marks) override { changes.push_back({change, marks}); }
    void showGuideLines(const GuideLines& lines) override { guideLines = lines; }

    MapPoint centre;
    GuideLines guideLines;
    bool confirmation = false;
    std::vector<std::pair<RouteChange, RouteMarks>> changes;
};

// Gives `routing` a recorded display centred on `centre` and answers it.
RecordedDisplay& recordDisplay(AppRouting& routing, MapPoint centre = {}) {
    auto owned = std::make_unique<RecordedDisplay>();
    RecordedDisplay& display = *owned;
    display.centre = centre;
    routing.setDisplay(std::move(owned));
    return display;
}

// Without a fix a route starts from the display's centre; the display hears
// the computation begin, the route found with the flags of its ends, the
// route cleared and a failure, each with the flags as they now stand; the
// route is followed once the display no longer asks to confirm it.
TEST(AppRoutingTest, TheDisplayHearsWhatBecameOfTheRoute) {
    RoadCard card;
    ASSERT_TRUE(card.written);
    ASSERT_EQ(card.app.maps().registry->scanMaps(), 1);
    AppRouting routing(card.app.routingPorts());
    RecordedDisplay& display = recordDisplay(routing, card.north(card.west, 100));
    const auto lastChange = [&display] {
        return display.changes.empty() ? RouteChange{} : display.changes.back().first;
    };

    routing.navigateTo(card.north(card.east, 100), "East");
    ASSERT_EQ(lastChange(), RouteChange::Computing);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (lastChange() == RouteChange::Computing && std::chrono::steady_clock::now() < deadline) {
        routing.finder().step(90);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(lastChange(), RouteChange::Found);
    // Both ends lie within 200 m of the nodes they were picked near.
    const auto near = [&card](MapPoint at, uint32_t node) {
        const MapPoint place = card.map.position(node);
        return std::abs(at.x - place.x) + std::abs(at.y - place.y) < int32_t(200 / kMetresPerUnit);
    };
    const RouteMarks& found = display.changes.back().second;
    EXPECT_TRUE(near(found.origin, card.west));
    EXPECT_TRUE(near(found.destination, card.east));
    EXPECT_TRUE(found.waypoints.empty());

    display.confirmation = true;
    EXPECT_FALSE(routing.routeFollowed());
    display.confirmation = false;
    EXPECT_TRUE(routing.routeFollowed());

    display.changes.clear();
    routing.clearRoute();
    routing.onRouteResult(false, RouteMessage::NotFound);
    ASSERT_EQ(display.changes.size(), 2u);
    EXPECT_EQ(display.changes[0].first, RouteChange::Reset);
    EXPECT_EQ(display.changes[1].first, RouteChange::Failed);
    for (const auto& [change, marks] : display.changes) {
        EXPECT_TRUE(marks.origin.isUnset() && marks.destination.isUnset() && marks.waypoints.empty());
    }
}

// With unsafe roads blocked and the user wanting to be asked, a
// destination whose road meets an unsafe road is asked about: Yes routes
// there from where the vehicle is, keeping off the flagged roads and without
// asking again; No leaves it without a route; a new destination asks anew.
TEST(AppRoutingTest, ADestinationByAnUnsafeRoadIsAskedAbout) {
    RoadCard card;
    // An unsafe road leaves the middle to the north, beside the destination.
    test::TestRoad unsafe;
    unsafe.from = card.middle;
    unsafe.to = card.map.addNode(20, 10);
    unsafe.flags = 0x20;
    card.map.addRoad(unsafe);
    ASSERT_TRUE(card.map.write(card.dir.file("maps/map.map")));
    ASSERT_EQ(card.app.maps().registry->scanMaps(), 1);
    ASSERT_TRUE(card.app.openSettingsDatabase(card.dir.file("appdata")));
    card.app.stores().settings->setSetting("BlockUnsafeRoads", "true");
    card.app.stores().settings->setSetting("PromptUnsafeRoads", "true");
    AppRouting routing(card.app.routingPorts());
    RecordedDisplay& display = recordDisplay(routing, card.north(card.west, 100));
    DialogStack& stack = *card.app.dialogStack();
    // Just south of the road a quarter of the way from the middle to the east.
    const MapPoint middle = card.map.position(card.middle), east = card.map.position(card.east);
    const MapPoint target{(3 * middle.x + east.x) / 4, middle.y - int32_t(50 / kMetresPerUnit)};
    const auto question = [&stack]() -> OptionPane* {
        auto* pane = dynamic_cast<OptionPane*>(stack.top());
        return pane != nullptr && pane->buttonSet() == 2 ? pane : nullptr;
    };

    routing.navigateTo(target, "By the unsafe road");
    ASSERT_NE(question(), nullptr) << "asked, not only told";
    question()->handleCommand(ENKey_Soft2);
    EXPECT_EQ(dynamic_cast<OptionPane*>(stack.top()), nullptr);
    EXPECT_FALSE(routing.hasRoute()) << "No leaves it without a route";

    routing.navigateTo(target, "By the unsafe road");
    ASSERT_NE(question(), nullptr) << "asked again for a new destination";
    question()->handleCommand(ENKey_Soft1);
    EXPECT_EQ(dynamic_cast<OptionPane*>(stack.top()), nullptr) << "not asked again";
    EXPECT_TRUE(routing.routeOptions().avoidFlagged);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!display.changes.empty() && display.changes.back().first == RouteChange::Computing &&
           std::chrono::steady_clock::now() < deadline) {
        routing.finder().step(90);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(display.changes.empty());
    EXPECT_EQ(display.changes.back().first, RouteChange::Found);
    EXPECT_NE(routing.finder().currentRoute(), nullptr);

    routing.navigateTo(target, "By the unsafe road");
    EXPECT_FALSE(routing.routeOptions().avoidFlagged) << "a new destination drops the answer";
    EXPECT_NE(question(), nullptr);
}

// In adventure mode a destination is guided to in a straight line: the
// display shows the way from the start (the display's centre, without a
// fix) to the destination's flag, and while direct guidance lasts a line
// from the vehicle (here the simulated one, waiting at the start) to it.
TEST(AppRoutingTest, AdventureModeShowsTheWayToTheDestination) {
    RoadCard card;
    ASSERT_TRUE(card.written);
    ASSERT_EQ(card.app.maps().registry->scanMaps(), 1);
    card.app.navigation().adventureMode = true;
    AppRouting routing(card.app.routingPorts());
    RecordedDisplay& display = recordDisplay(routing, card.north(card.west, 100));

    const MapPoint target = card.north(card.east, 100);
    routing.navigateTo(target, "East");
    // Without a fix the display is asked to put the start question, and no
    // notice of its own is shown.
    ASSERT_GE(display.changes.size(), 2u);
    EXPECT_EQ(display.changes.back().first, RouteChange::AwaitingStart);
    EXPECT_EQ(dynamic_cast<OptionPane*>(card.app.dialogStack()->top()), nullptr);
    const auto& overview = display.changes[display.changes.size() - 2];
    EXPECT_EQ(overview.first, RouteChange::Overview);
    const RouteMarks& shown = overview.second;
    EXPECT_EQ(shown.origin, display.centre);
    EXPECT_EQ(shown.destination, target);

    auto step = std::make_shared<GuidanceSnapshot>();
    step->guidanceFlags = routing.monitor().stateFlags();
    routing.onGuidance(step);
    EXPECT_EQ(display.guideLines, (GuideLines{{display.centre, target}}));

    routing.clearRoute();
    routing.onGuidance(std::make_shared<GuidanceSnapshot>());
    EXPECT_TRUE(display.guideLines.empty());
}

// What an itinerary driven in adventure mode asks of the program.
struct AdventureItineraryHost : ItineraryHost {
    uint32_t clockSeconds() const override { return 5000; }
    bool adventureMode() const override { return true; }
    void routeCalculation(uint32_t) override {}
    void postEvent(int, intptr_t) override {}
    void drivenItinerarySaved(int) override {}
};

// An itinerary driven in adventure mode is guided to one stop after the
// other in a straight line: the line runs from the vehicle to the current
// stop and on over every later stop that has no road of its own; a stop on
// the roads is passed over.
TEST(AppRoutingTest, AnItineraryInAdventureModeShowsTheWayOverItsStops) {
    RoadCard card;
    ASSERT_TRUE(card.written);
    ASSERT_EQ(card.app.maps().registry->scanMaps(), 1);
    card.app.navigation().adventureMode = true;
    AppRouting routing(card.app.routingPorts());
    RecordedDisplay& display = recordDisplay(routing, card.north(card.west, 100));
    DBManager db;
    AdventureItineraryHost host;
    Itinerary itinerary(routing.finder(), host, db);

    const auto offRoad = [](MapPoint place) {
        Waypoint w;
        w.position = place;
        return w;
    };
    const MapPoint first = card.north(card.west, 1500), onRoad = card.north(card.middle, 100),
                   third = card.north(card.middle, 1500), fourth = card.north(card.east, 1500);
    std::vector<Waypoint> stops{offRoad(first), Waypoint::fromPick(routing.nearestRoad(onRoad, 0), "road"),
                                offRoad(third), offRoad(fourth)};
    ASSERT_TRUE(stops[1].isSet());
    ASSERT_EQ(itinerary.assign("Tour", 1, stops, -1), ItineraryResult::Ok);
    RoadPick start;
    start.hit.query = display.centre;
    itinerary.startNavigation(start);
    ASSERT_EQ(itinerary.state(), ItineraryState::Navigating);

    auto step = std::make_shared<GuidanceSnapshot>();
    step->guidanceFlags = routing.monitor().stateFlags();
    ASSERT_TRUE(step->guidanceFlags & MonitorState::Direct);
    routing.onGuidance(step);
    EXPECT_EQ(display.guideLines, (GuideLines{{display.centre, first}, {first, third}, {third, fourth}}));
}

// With a fix off the roads and no direct guidance, a line runs from the
// nearest point of the road the motion model keeps to the vehicle; on the
// road, or without a fix, there is none.
TEST(AppRoutingTest, AVehicleOffTheRoadsIsShownItsWayFromTheRoad) {
    RoadCard card;
    ASSERT_TRUE(card.written);
    ASSERT_EQ(card.app.maps().registry->scanMaps(), 1);
    AppRouting routing(card.app.routingPorts());
    RecordedDisplay& display = recordDisplay(routing);
    const MapPoint car = card.north(card.middle, 300);
    const RoadPick road = routing.nearestRoad(car, 0);
    ASSERT_TRUE(road.valid());
    struct Case {
        const char* what;
        int32_t state;
        int32_t quality;
        bool line;
    };
    const Case cases[] = {
        {"off the roads with a fix", MatchRecord::kFree, 3, true},
        {"on the road", MatchRecord::kOnRoad, 3, false},
        {"off the roads without a fix", MatchRecord::kFree, 1, false},
    };
    for (const Case& c : cases) {
        auto step = std::make_shared<GuidanceSnapshot>();
        step->match.state = c.state;
        step->match.candidate = road;
        step->fix.quality = c.quality;
        step->fix.position = car;
        routing.onGuidance(step);
        const GuideLines expected = c.line ? GuideLines{{road.hit.nearest, car}} : GuideLines{};
        EXPECT_EQ(display.guideLines, expected) << c.what;
    }
}

// The country a route leads into is taken up from the session's steps: once
// when the route under the vehicle moves from one map into another, not for
// the first map, a step without a route or a step that stays in the map.
TEST(AppRoutingTest, ARouteIntoAnotherMapTakesUpItsCountry) {
    ScopedPageCache pageCache;
    test::TestApplication app;
    app.maps().registry = std::make_unique<MapRegistry>(app.environment());
    test::TestMessageLoop loop;
    app.mainWindow = &loop;
    AppRouting routing(app.routingPorts());
    MapEntry first{nullptr};
    MapEntry second{nullptr};
    for (const MapEntry* map : {&first, &first, static_cast<MapEntry*>(nullptr), &second, &second}) {
        auto snapshot = std::make_shared<GuidanceSnapshot>();
        snapshot->routeMap = map;
        routing.onGuidance(snapshot);
    }
    test::PostedMessage posted;
    ASSERT_TRUE(loop.next(posted, 0));
    EXPECT_EQ(posted.wParam, uintptr_t(kEventCountryChanged));
    EXPECT_EQ(posted.lParam, second.firstCountry());
    EXPECT_EQ(loop.pending(), 0u);
}

}  // namespace
}  // namespace korvel
