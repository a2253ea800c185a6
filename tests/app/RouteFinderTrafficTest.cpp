// The favourites store's traffic through the route finder's traffic control:
// a feed event lands on the road near it, keeps its id and icon number, and
// comes back to the finder after a restart.
#include <gtest/gtest.h>

#include <mutex>

#include "app/RouteFinderTraffic.h"
#include "favourites/StoreFixture.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "navigation/routing/RouteFinderHost.h"
#include "navigation/routing/TrafficRouting.h"
#include "navigation/traffic/TrafficControl.h"

namespace korvel::test {
namespace {

// A route finder with one road: a position within the radius of `road`
// lies on it.
class OneRoadFinder : public TrafficRouting {
public:
    OneRoadFinder() : map(std::make_unique<MapFile>()) {
        road.entry = &map;
        road.hit.offset = 77;
        road.hit.nearest = MapPoint{1000, 2000};
    }
    bool computing() const override { return false; }
    bool stopComputation() override { return true; }
    bool rerouting() const override { return false; }
    void setCostOverrides(const RouteCostOverrides*) override {}
    uint32_t alternative() const override { return 0; }
    void setAlternative(uint32_t) override {}
    RoadPick nearestRoad(MapPoint position, int32_t radius) const override {
        const int64_t dx = int64_t{position.x} - road.hit.nearest.x, dy = int64_t{position.y} - road.hit.nearest.y;
        return dx * dx + dy * dy <= int64_t{radius} * radius ? road : RoadPick{};
    }
    uint32_t clockSeconds() const override { return 1000; }
    std::recursive_mutex& routeLock() const override { return lock; }
    std::shared_ptr<const Route> currentRoute() const override { return nullptr; }
    const RouteSegment* guidedSegment() const override { return nullptr; }
    void notifyListeners(const RouteEventRecord&) override {}
    bool recomputeFromPosition() override { return false; }
    void rerouteAroundBlock(bool) override {}
    void attachTraffic(RouteTraffic*) override {}

    MapEntry map;
    RoadPick road;
    mutable std::recursive_mutex lock;
};

class RouteFinderTrafficTest : public StoreTest {
protected:
    OneRoadFinder finder;
    TrafficControl control{finder};
    RouteFinderTraffic adapter{control};
};

TEST_F(RouteFinderTrafficTest, FeedEventsLandOnTheirRoadWithIdAndKind) {
    adapter.addTrafficEvent({501, 4, 1010, 2000, "Closed", "Works", 10, 4000000000u});
    adapter.addTrafficEvent({502, 2, 5000, 5000, "Nowhere", "", 10, 4000000000u});  // no road near
    const std::vector<FeedTrafficEvent> events = adapter.trafficEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 501u);
    EXPECT_EQ(events[0].kind, 4u);
    EXPECT_EQ(events[0].x, 1010);
    EXPECT_EQ(events[0].title, "Closed");
    EXPECT_EQ(events[0].description, "Works");
    EXPECT_EQ(events[0].endTime, 4000000000u);
    adapter.clearTraffic();
    EXPECT_TRUE(adapter.trafficEvents().empty());
}

TEST_F(RouteFinderTrafficTest, EventsKeptAtShutdownReturnToTheFinderAtTheNextStart) {
    FavouritesSetup setup = makeSetup();
    setup.traffic = &adapter;
    store = std::make_unique<FavouritesDB>(db, std::move(setup));
    CategoryRecord category;
    category.name = "Traffic";
    category.groupId = store->groupIdByName("traffic");
    ASSERT_TRUE(store->saveCategory(category, true, true));
    adapter.addTrafficEvent({501, 4, 1010, 2000, "Closed", "Works", 10, 4000000000u});
    ASSERT_TRUE(store->storeTrafficEvents());

    adapter.clearTraffic();
    store->publishTrafficEvents();
    const std::vector<FeedTrafficEvent> events = adapter.trafficEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 501u);
    EXPECT_EQ(events[0].kind, 4u);
    EXPECT_EQ(events[0].title, "Closed");
}

}  // namespace
}  // namespace korvel::test
