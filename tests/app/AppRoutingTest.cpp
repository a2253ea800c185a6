// The program's routing over a small written map: a chosen destination is
// taken only near its road.
#include "app/AppRouting.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "navigation/routing/RoutingFixture.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "support/TestMessageLoop.h"
#include "ui/TestScreen.h"
#include "ui/panes/OptionPane.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

// The origin keeps a wider search than the destination: a place across a
// river or in a field is refused, with the no-road message, rather than
// routed to a road it has no way to.
TEST(AppRoutingTest, TheDestinationsRoadIsLookedForNearby) {
    ScopedPageCache pageCache;
    test::TempDir dir;
    test::TestMap map;
    // A road of about 4.4 km: the car at its west end is far enough from a
    // place beside its middle to be routed there.
    const uint32_t west = map.addNode(0, 0);
    const uint32_t middle = map.addNode(20, 0);
    const uint32_t east = map.addNode(40, 0);
    for (auto [from, to] : {std::pair{west, middle}, std::pair{middle, east}}) {
        test::TestRoad road;
        road.from = from;
        road.to = to;
        map.addRoad(road);
    }
    ASSERT_TRUE(map.write(dir.file("maps/map.map")));

    test::TestApplication app;
    app.environment().setRootFolder(dir.path().string());
    app.maps().registry = std::make_unique<MapRegistry>(app.environment());
    ASSERT_EQ(app.maps().registry->scanMaps(), 1);
    app.navigation().gpsFix = std::make_unique<GpsFix>();
    app.navigation().gpsFix->quality = GpsFix::kFix3D;
    app.navigation().gpsFix->longitude = map.position(west).x;
    app.navigation().gpsFix->latitude = map.position(west).y;
    app.screens().dialogStack = std::make_unique<test::TestScreen>(app.stackHost(), 320, 240);
    app.screens().dialogStack->show(new test::ProbeDialog("MapDialog"));
    AppRouting routing(app);

    // Metres north of the road, and whether the place is taken as the destination.
    const std::pair<int, bool> cases[] = {{300, true}, {700, false}};
    for (auto [metres, taken] : cases) {
        const MapPoint target{map.position(middle).x, map.position(middle).y + int32_t(metres / kMetresPerUnit)};
        routing.navigateTo(target, "");
        const bool refused = dynamic_cast<OptionPane*>(app.dialogStack()->top()) != nullptr;
        EXPECT_EQ(refused, !taken) << metres << " m";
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
    AppRouting routing(app);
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
