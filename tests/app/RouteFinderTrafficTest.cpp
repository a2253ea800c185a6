// The favourites store's traffic through the route finder's traffic control:
// a feed event lands on the road near it, keeps its id and icon number, and
// comes back to the finder after a restart; a feed's events are looked for
// on the import's thread and taken by the finder's own.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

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
        ++searches;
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
    mutable std::atomic<int> searches{0};
};

const FeedTrafficEvent kClosed{501, 4, 1010, 2000, "Closed", "Works", 10, 4000000000u};

class RouteFinderTrafficTest : public StoreTest {
protected:
    // The events of a feed, taken by the finder at its next idle step.
    void replace(const std::vector<FeedTrafficEvent>& events) {
        adapter.replaceTraffic(events, [] { return false; });
        control.onWorkerIdle();
    }

    OneRoadFinder finder;
    TrafficControl control{finder};
    RouteFinderTraffic adapter{control};
};

TEST_F(RouteFinderTrafficTest, FeedEventsLandOnTheirRoadWithIdAndKind) {
    adapter.replaceTraffic({kClosed, {502, 2, 5000, 5000, "Nowhere", "", 10, 4000000000u}},  // no road near
                           [] { return false; });
    EXPECT_TRUE(adapter.trafficEvents().empty()) << "taken before the finder's idle step";
    control.onWorkerIdle();
    const std::vector<FeedTrafficEvent> events = adapter.trafficEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 501u);
    EXPECT_EQ(events[0].kind, 4u);
    EXPECT_EQ(events[0].x, 1010);
    EXPECT_EQ(events[0].title, "Closed");
    EXPECT_EQ(events[0].description, "Works");
    EXPECT_EQ(events[0].endTime, 4000000000u);
    replace({});
    EXPECT_TRUE(adapter.trafficEvents().empty());
}

// A quit during the search of the feed's roads ends it at the next event;
// the events stay as they were.
TEST_F(RouteFinderTrafficTest, QuitEndsTheSearchOfAFeedsRoads) {
    replace({kClosed});
    const std::vector<FeedTrafficEvent> feed(1000, {7, 2, 1000, 2000, "Jam", "", 10, 4000000000u});
    finder.searches = 0;
    adapter.replaceTraffic(feed, [this] { return finder.searches >= 3; });
    control.onWorkerIdle();
    EXPECT_EQ(finder.searches, 3);
    const std::vector<FeedTrafficEvent> events = adapter.trafficEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 501u);
}

// An import's thread replaces the events again and again while the finder's
// thread takes them at its idle steps and reads them: the finder's thread
// alone changes its table (the thread sanitizer checks), and each feed
// replaces the last.
TEST_F(RouteFinderTrafficTest, FeedsReplacedOnAnotherThreadReachTheFinderInTurn) {
    std::atomic<bool> done{false};
    std::thread import([&] {
        for (uint32_t i = 1; i <= 200; ++i) {
            adapter.replaceTraffic({{i, 4, 1010, 2000, "Closed", "Works", 10, 4000000000u}}, [] { return false; });
        }
        done = true;
    });
    uint32_t last = 0;
    while (!done) {
        control.onWorkerIdle();
        const std::vector<FeedTrafficEvent> events = adapter.trafficEvents();
        EXPECT_LE(events.size(), 1u);
        if (!events.empty()) {
            EXPECT_GE(events[0].id, last);
            last = events[0].id;
        }
    }
    import.join();
    control.onWorkerIdle();
    const std::vector<FeedTrafficEvent> events = adapter.trafficEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 200u);
}

TEST_F(RouteFinderTrafficTest, EventsKeptAtShutdownReturnToTheFinderAtTheNextStart) {
    FavouritesSetup setup = makeSetup();
    setup.traffic = &adapter;
    store = std::make_unique<FavouritesDB>(db, std::move(setup));
    CategoryRecord category;
    category.name = "Traffic";
    category.groupId = store->groupIdByName("traffic");
    ASSERT_TRUE(store->saveCategory(category, true, true));
    replace({kClosed});
    ASSERT_TRUE(store->storeTrafficEvents());

    replace({});
    store->publishTrafficEvents();
    control.onWorkerIdle();
    const std::vector<FeedTrafficEvent> events = adapter.trafficEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 501u);
    EXPECT_EQ(events[0].kind, 4u);
    EXPECT_EQ(events[0].title, "Closed");
}

}  // namespace
}  // namespace korvel::test
