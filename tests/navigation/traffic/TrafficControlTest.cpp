// Traffic events and road blocks: the cost of an event, the table keyed by
// link and map, the traffic on the route, the road-block actions and the
// deferral of feed changes while a computation may read the table.
#include <gtest/gtest.h>

#include <memory>

#include "../routing/RoutingFixture.h"
#include "mapdata/MapEntry.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/session/RouteFollower.h"
#include "navigation/traffic/TrafficControl.h"

namespace korvel::test {
namespace {

// Two parallel roads north: column 0 (nodes 0-5, 10 s a link) and column 1
// (nodes 6-11, 11 s a link), joined at rows 0 and 5. Routes from node 0 to
// node 5 take column 0 unless it is slowed or blocked.
TestMap ladderMap() {
    // Nodes are added column by column, so node n stands at column n / 6 and row n % 6: node 7 is
    // column 1, row 1. The link loop below and usesColumn1() both rely on this numbering.
    TestMap m;
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 6; ++row) m.addNode(column, row);
    // Each pass adds a left link and then a right one, so the ten column links come before the
    // rungs. A road added ahead of them would shift the rung that kRung points at.
    for (uint32_t n = 0; n < 5; ++n) {
        TestRoad left;
        left.from = n;
        left.to = n + 1;
        m.addRoad(left);
        TestRoad right;
        right.from = n + 6;
        right.to = n + 7;
        right.timeCode = 11;
        right.lengthCode = 11;
        m.addRoad(right);
    }
    // The rungs join nodes 0 and 6 and nodes 5 and 11. The way round column 0 then costs 10 + 5 *
    // 11 + 10 = 75 s, against 5 * 10 = 50 s straight up.
    for (uint32_t n : {0u, 5u}) {
        TestRoad rung;
        rung.from = n;
        rung.to = n + 6;
        m.addRoad(rung);
    }
    return m;
}

// Answers the nearest road for traffic events: `road` when the position lies
// within the radius of it.
class TrafficHost : public RecordingHost {
public:
    // Squared distances are compared in 64 bits, so no root is needed and large map coordinates do
    // not overflow. A position exactly on the radius still matches; a miss gives an empty
    // RoadPick.
    RoadPick nearestRoad(MapPoint position, int32_t radius) const override {
        const MapPoint p = road.hit.nearest;
        const int64_t dx = int64_t{position.x} - p.x, dy = int64_t{position.y} - p.y;
        return dx * dx + dy * dy <= int64_t{radius} * radius ? road : RoadPick{};
    }
    uint32_t clockSeconds() const override { return now; }

    RoadPick road;
    // The fixed clock that event end times are measured against: the default end of 5000 is still
    // to come, while an event that ends at 900 is already over.
    uint32_t now = 1000;
};

// One segment on a node from 6 up is enough, because column 0 holds nodes 0 to 5 and a detour has
// to pass through the other column.
bool usesColumn1(const Route& route) {
    for (const RouteSegment* s = route.head(); s; s = s->next)
        if (s->node >= 6) return true;
    return false;
}

class TrafficControlTest : public ::testing::Test {
protected:
    // The map file must be on disk before the scan, and the scan must find just that one, since
    // entry() takes the first. The finder comes next because the follower and the traffic control
    // are built on it.
    void SetUp() override {
        ASSERT_TRUE(map.write(maps.mapPath("ladder.map")));
        ASSERT_EQ(maps.scan(), 1);
        finder = std::make_unique<RouteFinder>(maps.registry(), host);
        follower = std::make_unique<RouteFollower>(*finder, guidance);
        trafficControl = std::make_unique<TrafficControl>(finder->trafficRouting());
        finder->addListener(&listener);
    }
    // Torn down in the reverse order of SetUp(): the follower and the traffic control hold on to
    // parts of the finder, so the finder has to go last.
    void TearDown() override {
        trafficControl.reset();
        follower.reset();
        finder.reset();
    }

    const MapEntry& entry() { return *maps.entry(0); }
    TrafficControl& traffic() { return *trafficControl; }
    // Waits for the worker and then lets the follower take one step; the tests look at the new
    // route after both. A failed ASSERT in here leaves this helper but not the test that called
    // it.
    void finish() {
        ASSERT_TRUE(finder->waitForWorker(30000));
        follower->step(100, host.fixInfo);
    }
    void routeFromBottomToTop() {
        // Set back on each call, because driveAt() leaves the quality at 3 and a test may compute
        // this route more than once, as the loop over block distances does.
        host.fixInfo.quality = -1;
        finder->setOrigin(pickAtNode(entry(), 0));
        finder->setDestinationRoad(pickAtNode(entry(), 5));
        ASSERT_EQ(finder->computeRoute(false), 0u);
        finish();
        ASSERT_NE(finder->currentRoute(), nullptr);
    }
    // The n-th segment of the current route.
    const RouteSegment* segment(int n) {
        // Counts from 0 and gives null when the route is shorter. A current route must exist, and
        // the pointer leads into that route without keeping it alive.
        const RouteSegment* s = finder->currentRoute()->head();
        while (s && n-- > 0) s = s->next;
        return s;
    }
    std::unique_ptr<TrafficEvent> event(uint32_t severity, float cost, uint32_t endTime = 5000) {
        auto e = std::make_unique<TrafficEvent>();
        e->severity = severity;
        e->cost = cost;
        e->endTime = endTime;
        return e;
    }
    // Gives back the count from addTrafficSegment(), which is 1 even when the event is put off
    // because a computation runs; a 1 does not prove that the table holds the event yet.
    int addOn(const RouteSegment* s, std::unique_ptr<TrafficEvent> e) {
        return traffic().addTrafficSegment(entry(), s->elementId(), std::move(e));
    }
    // How many links are blocked, as the map drawing sees them.
    size_t blockedCount() {
        // With neither a table nor a blocked set there may be no snapshot at all, and that counts
        // as no blocked links.
        size_t count = 0;
        if (const std::shared_ptr<const TrafficSnapshot> shown = traffic().trafficSnapshot())
            shown->forEachBlocked([&count](const LinkKey&, uint32_t) { ++count; });
        return count;
    }
    // Puts the vehicle on the route, with a fix, so that re-routes start at
    // the start of that segment.
    void driveAt(int n) {
        guidance.segment = segment(n);
        host.fixInfo.quality = 3;
        host.motion = pickAtNode(entry(), segment(n)->startNode);
    }
    // The vehicle at node 0 on the rung to column 1, where the routes round
    // column 0 begin (so that they need no turn back).
    void driveAtRung() {
        driveAt(0);
        // Replaces the position that driveAt() has just set: same node, but on the rung instead of
        // the first link of column 0.
        host.motion = pickAtNode(entry(), 0, map.linkIndex(0, kRung));
    }

    // Position of the first rung among the roads of ladderMap(), after the ten column links
    // numbered 0 to 9.
    static constexpr uint32_t kRung = 10;
    TestMap map = ladderMap();
    TestMaps maps;
    TrafficHost host;
    FakeGuidance guidance;
    RecordingListener listener{RouteEvent::TrafficUpdated};
    std::unique_ptr<RouteFinder> finder;
    std::unique_ptr<RouteFollower> follower;
    std::unique_ptr<TrafficControl> trafficControl;
};

TEST(TrafficTable, CostsAndShadowingByLinkAndMap) {
    // Severities 0 to 3 scale the link's time by 1, 1.3, 4 and 12, so 30 s become 30, 39, 120 and
    // 360. Severity 4 gives a fixed cost that does not depend on the time.
    EXPECT_FLOAT_EQ(TrafficTable::costFor(0, 30), 30.0f);
    EXPECT_FLOAT_EQ(TrafficTable::costFor(1, 30), 39.0f);
    EXPECT_FLOAT_EQ(TrafficTable::costFor(2, 30), 120.0f);
    EXPECT_FLOAT_EQ(TrafficTable::costFor(3, 30), 360.0f);
    EXPECT_FLOAT_EQ(TrafficTable::costFor(4, 30), 1048575.0f);

    // Just the two distinct addresses matter here. They are ints and not map files, so the table
    // may compare the pointers in its keys but must not read through them.
    const int maps[2] = {};
    const auto* a = reinterpret_cast<const MapFile*>(&maps[0]);
    const auto* b = reinterpret_cast<const MapFile*>(&maps[1]);
    TrafficTable table;
    auto withCost = [](float cost) {
        auto e = std::make_unique<TrafficEvent>();
        e->cost = cost;
        return e;
    };
    ASSERT_TRUE(table.add(LinkKey{77, a}, withCost(1)));
    ASSERT_TRUE(table.add(LinkKey{77, a}, withCost(2)));
    EXPECT_FLOAT_EQ(table.find(LinkKey{77, a})->cost, 2.0f) << "the later event shadows the earlier";
    EXPECT_EQ(table.find(LinkKey{77, b}), nullptr) << "the same link offset in another map is another road";
    // Removing takes away one event, the newest, and uncovers the one beneath it: the cost goes
    // from 2 back to 1 and one event is left.
    table.remove(LinkKey{77, a});
    EXPECT_FLOAT_EQ(table.find(LinkKey{77, a})->cost, 1.0f);
    EXPECT_EQ(table.count(), 1u);
}

// A feed's event is placed on its road on the import's thread and stored
// at the finder's next idle step.
TEST_F(TrafficControlTest, EventsAreMatchedToTheNearestRoad) {
    host.road = pickAtNode(entry(), 2);
    const std::string text = "jam";
    const MapPoint at = host.road.hit.nearest;
    const auto place = [&](uint32_t severity, MapPoint position, const std::string* description) {
        return traffic().placeTrafficEvent(1, severity, position, &text, description, 0, 5000);
    };
    EXPECT_EQ(place(2, at, nullptr).event, nullptr) << "both texts are needed";
    EXPECT_EQ(place(2, MapPoint{at.x + 60, at.y}, &text).event, nullptr) << "60 units from any road";
    // Offering only hands the list over; the idle call that follows is what puts it into the
    // table, so a lookup between the two would miss the event.
    const auto store = [this](TrafficControl::PlacedEvent placed) {
        ASSERT_NE(placed.event, nullptr);
        std::vector<TrafficControl::PlacedEvent> feed;
        feed.push_back(std::move(placed));
        traffic().offerTraffic(std::move(feed));
        traffic().onWorkerIdle();
    };
    // 30 units off the road still matches while 60 did not, so the search radius lies between
    // them. The cost is then 10 s * 4 = 40.
    store(place(2, MapPoint{at.x + 30, at.y}, &text));
    const LinkKey road{host.road.hit.offset, entry().mapFile.get()};
    const TrafficEvent* stored = traffic().trafficTable()->find(road);
    ASSERT_NE(stored, nullptr);
    EXPECT_FLOAT_EQ(stored->cost, 40.0f) << "a 10 s link at severity 2";
    EXPECT_EQ(stored->title, "jam");
    store(place(4, at, &text));
    EXPECT_FLOAT_EQ(traffic().trafficTable()->find(road)->cost, 1048575.0f);
}

TEST_F(TrafficControlTest, TrafficOnTheRouteListsEachRunOnceAndDropsExpiredEvents) {
    routeFromBottomToTop();
    ASSERT_EQ(finder->currentRoute()->count(), 5);
    EXPECT_EQ(traffic().applyTraffic(), 0) << "no traffic table yet";
    // Three neighbouring links with equal events make up one run, so applyTraffic() counts 1 and
    // the list names the first segment of the run.
    for (int n : {0, 1, 2}) ASSERT_EQ(addOn(segment(n), event(1, 13)), 1);
    ASSERT_EQ(addOn(segment(4), event(1, 13, 900)), 1);  // ended before now
    EXPECT_EQ(traffic().applyTraffic(), 1);
    ASSERT_EQ(traffic().trafficOnRoute().size(), 1u);
    EXPECT_EQ(traffic().trafficOnRoute()[0].segment, segment(0));
    EXPECT_EQ(traffic().trafficTable()->count(), 3u) << "the expired event is gone";
    // Exactly one notice: neither the route computation nor the earlier applyTraffic() without a
    // table may have sent one.
    EXPECT_EQ(listener.events, (std::vector<uint32_t>{RouteEvent::TrafficUpdated}));

    traffic().clearTraffic();
    EXPECT_EQ(traffic().trafficTable(), nullptr);
    EXPECT_TRUE(traffic().trafficOnRoute().empty());
}

// A screen's snapshot keeps the newest event of each link as it was while
// the feed shadows, expires and clears events; the next snapshot follows.
TEST_F(TrafficControlTest, ASnapshotStaysAsTakenWhileTheTableChanges) {
    routeFromBottomToTop();
    EXPECT_EQ(traffic().trafficSnapshot(), nullptr) << "no traffic table yet";
    ASSERT_EQ(addOn(segment(1), event(1, 13)), 1);
    ASSERT_EQ(addOn(segment(1), event(2, 40)), 1);
    ASSERT_EQ(addOn(segment(3), event(1, 13, 900)), 1);  // ended before now
    const std::shared_ptr<const TrafficSnapshot> taken = traffic().trafficSnapshot();
    ASSERT_NE(taken, nullptr);
    // Compares the pointers, not the contents: without a change in between, the same snapshot
    // object is handed out again.
    EXPECT_EQ(traffic().trafficSnapshot(), taken) << "made again only after a change";
    // Three events were added, but two of them share a link and the snapshot keeps one event per
    // link, hence 2.
    EXPECT_EQ(taken->count(), 2u);
    ASSERT_NE(taken->eventOn(*segment(1)), nullptr);
    EXPECT_EQ(taken->eventOn(*segment(1))->severity, 2u) << "the newest event of the link";
    EXPECT_EQ(taken->eventOn(*segment(0)), nullptr);

    EXPECT_EQ(traffic().applyTraffic(), 1);
    const std::shared_ptr<const TrafficSnapshot> applied = traffic().trafficSnapshot();
    EXPECT_EQ(applied->eventOn(*segment(3)), nullptr) << "the expired event is gone";
    ASSERT_NE(taken->eventOn(*segment(3)), nullptr) << "but not from the snapshot taken before";

    traffic().clearTraffic();
    EXPECT_EQ(traffic().trafficSnapshot(), nullptr);
    EXPECT_EQ(applied->eventOn(*segment(1))->severity, 2u) << "a held snapshot outlives the table";
}

// The blocked roads go into the snapshot with the table: a block makes a
// new one, and a snapshot taken before a reset still holds the blocks.
TEST_F(TrafficControlTest, ASnapshotHoldsTheBlockedRoadsAsTaken) {
    routeFromBottomToTop();
    // Segments 1 to 3 would be three links, yet two are expected below: the run does not include
    // both of its ends.
    traffic().setBlockedRoads(segment(1), segment(3));
    const std::shared_ptr<const TrafficSnapshot> blocked = traffic().trafficSnapshot();
    ASSERT_NE(blocked, nullptr) << "a blocked set alone is published";
    ASSERT_TRUE(blocked->hasBlockedSet());
    std::vector<LinkKey> links;
    blocked->forEachBlocked([&](LinkKey key, uint32_t) { links.push_back(key); });
    EXPECT_EQ(links.size(), 2u);
    EXPECT_EQ(blocked->count(), 0u) << "no traffic table";

    finder->clearRoute(true, true);
    // The reset publishes a new snapshot with an empty set rather than none at all; the lines
    // below read through it without a null check.
    const std::shared_ptr<const TrafficSnapshot> reset = traffic().trafficSnapshot();
    ASSERT_NE(reset, blocked);
    int left = 0;
    reset->forEachBlocked([&](LinkKey, uint32_t) { ++left; });
    EXPECT_EQ(left, 0) << "the reset emptied the set";
    int kept = 0;
    blocked->forEachBlocked([&](LinkKey, uint32_t) { ++kept; });
    EXPECT_EQ(kept, 2) << "the snapshot taken before keeps its blocks";
}

TEST_F(TrafficControlTest, RecomputingWithTrafficAvoidsTheJamOnce) {
    routeFromBottomToTop();
    EXPECT_FALSE(usesColumn1(*finder->currentRoute()));
    // The jam raises the third link from 10 to 40 s, so column 0 now takes 4 * 10 + 40 = 80 s and
    // the 75 s way round wins.
    ASSERT_EQ(addOn(segment(2), event(2, 40)), 1);
    traffic().requestTrafficCheck();
    ASSERT_EQ(traffic().trafficOnRoute().size(), 1u);
    driveAtRung();

    EXPECT_EQ(traffic().handleRoadBlock(RoadBlockAction::RecomputeWithTraffic, 0), 1);
    EXPECT_EQ(traffic().handleRoadBlock(RoadBlockAction::RecomputeWithTraffic, 0), 0) << "still computing";
    finish();
    ASSERT_NE(finder->currentRoute(), nullptr);
    EXPECT_TRUE(usesColumn1(*finder->currentRoute())) << "80 s through the jam, 75 s round it";
    EXPECT_EQ(traffic().handleRoadBlock(RoadBlockAction::RecomputeWithTraffic, 0), 0)
        << "the traffic is honoured already and no jam is left on the route";

    driveAt(0);
    // Moves the vehicle from the rung to the first link of column 0, so that the route after the
    // reset can go straight up without turning back.
    host.motion = pickAtNode(entry(), 0, map.linkIndex(0, 0));
    EXPECT_EQ(traffic().handleRoadBlock(RoadBlockAction::Reset, 0), 1);
    EXPECT_EQ(finder->request().costOverrides, nullptr);
    finish();
    ASSERT_NE(finder->currentRoute(), nullptr);
    // The jam is still in the table, as nothing cleared it. The route goes through it again
    // because the request no longer carries cost overrides.
    EXPECT_FALSE(usesColumn1(*finder->currentRoute()));
}

TEST_F(TrafficControlTest, BlockingAheadMarksSegmentsUpToTheDistance) {
    // Links of 1000 m: the block covers the current segment and the next
    // ones until their lengths reach the distance. With the destination
    // 150 km away, a short block rejoins the route near, a long one far.
    struct Case {
        uint32_t distance;
        int blocked;
        SearchMode mode;
    };
    // The figures follow when the current segment is blocked without counting towards the
    // distance: 2500 m takes three more links (3000 m), 4 in all, and 4000 m takes four more,
    // which is the whole route of 5.
    for (const Case c : {Case{2500, 4, SearchMode::RejoinNear}, Case{4000, 5, SearchMode::RejoinFar}}) {
        SCOPED_TRACE(c.distance);
        routeFromBottomToTop();
        // Writes into the live route through a const_cast, so that each segment has the same
        // length and no flags and the distance alone decides how many are blocked.
        for (RouteSegment* s = const_cast<Route*>(finder->currentRoute().get())->head(); s; s = s->next) {
            s->lengthMetres = 1000;
            s->flags = 0;
        }
        driveAt(0);
        guidance.flags = GuidanceState::Simulating;
        ASSERT_EQ(traffic().blockRouteAhead(c.distance), 1);
        EXPECT_EQ(static_cast<int>(traffic().takeBlockedAhead().size()), c.blocked);
        EXPECT_EQ(static_cast<int>(blockedCount()), c.blocked);

        // Copied before the re-route, so that the check further down does not depend on a segment
        // of the route being replaced.
        const LinkKey second{segment(1)->elementId(), segment(1)->map};
        RoadPick far = pickAtNode(entry(), 5);
        far.hit.nearest.y += 810000;
        finder->setDestinationRoad(far);
        ASSERT_EQ(traffic().handleRoadBlock(RoadBlockAction::BlockAhead, c.distance), 1);
        EXPECT_EQ(finder->worker().request().mode, c.mode);
        EXPECT_EQ(guidance.saved, GuidanceState::Simulating) << "the simulation resumes on the new route";
        const RouteCostOverrides* honoured = finder->worker().request().costOverrides;
        ASSERT_NE(honoured, nullptr);
        EXPECT_TRUE(honoured->isBlocked(second.linkId, second.map));
        finish();
        // Also prepares the next case, which has to start with an empty blocked set for its count
        // to be right.
        finder->clearRoute(true, true);
        EXPECT_EQ(blockedCount(), 0u) << "a reset of the road blocks empties the set";
        EXPECT_EQ(finder->request().costOverrides, nullptr);
    }
}

TEST_F(TrafficControlTest, RoadBlockActionsNeedARouteAndAnIdleWorker) {
    // Nothing has been computed yet, so each of the three calls lacks just what its message names;
    // the distance of 2500 is valid by itself.
    EXPECT_EQ(traffic().handleRoadBlock(RoadBlockAction::BlockAhead, 2500), 0) << "no route";
    EXPECT_EQ(traffic().handleRoadBlock(RoadBlockAction::RecomputeWithTraffic, 0), 0) << "no traffic";
    EXPECT_EQ(traffic().handleRoadBlock(RoadBlockAction::ReapplyBlocks, 0), 0) << "no blocks";
    routeFromBottomToTop();
    driveAt(1);
    EXPECT_EQ(traffic().handleRoadBlock(RoadBlockAction::BlockAhead, 0), 0) << "no distance";
    // Set by hand to stand for a re-route that waits. The same action is accepted as soon as the
    // flag is cleared, so the flag alone caused the refusal.
    finder->reroutePending = true;
    EXPECT_EQ(traffic().handleRoadBlock(RoadBlockAction::NextAlternative, 0), 0) << "a re-route is pending";
    finder->reroutePending = false;
    EXPECT_EQ(traffic().handleRoadBlock(RoadBlockAction::NextAlternative, 0), 1);
    EXPECT_EQ(finder->worker().request().alternativeIndex, 1u);
    finish();

    // Blocking a run of segments honours the set until a reset.
    finder->clearRoute(true, true);
    routeFromBottomToTop();
    traffic().setBlockedRoads(segment(1), segment(3));
    EXPECT_EQ(blockedCount(), 2u);
    driveAtRung();
    EXPECT_EQ(traffic().handleRoadBlock(RoadBlockAction::ReapplyBlocks, 0), 1);
    finish();
    ASSERT_NE(finder->currentRoute(), nullptr);
    // The blocked links lie in the middle of column 0, so the far column is the way left from node
    // 0 to node 5.
    EXPECT_TRUE(usesColumn1(*finder->currentRoute()));
}

TEST_F(TrafficControlTest, FeedChangesWaitWhileAComputationRuns) {
    routeFromBottomToTop();
    // The state is set by hand and no search really runs, which keeps the deferral the same on
    // every run.
    finder->worker().setState(SearchState::Running);
    EXPECT_EQ(addOn(segment(1), event(2, 40)), 1);
    EXPECT_EQ(traffic().trafficTable(), nullptr) << "the worker may be reading the table";
    finder->worker().setState(SearchState::Idle);
    follower->step(100, host.fixInfo);
    ASSERT_NE(traffic().trafficTable(), nullptr);
    EXPECT_EQ(traffic().trafficTable()->count(), 1u);

    finder->worker().setState(SearchState::Running);
    traffic().clearTraffic();
    EXPECT_NE(traffic().trafficTable(), nullptr);
    // The order of the waiting changes shows in the count: an add applied before the clear would
    // leave nothing, and a lost clear would leave 2 events.
    EXPECT_EQ(addOn(segment(2), event(2, 40)), 1);
    finder->worker().setState(SearchState::Idle);
    follower->step(100, host.fixInfo);
    ASSERT_NE(traffic().trafficTable(), nullptr);
    EXPECT_EQ(traffic().trafficTable()->count(), 1u) << "cleared, then the later event added";
    EXPECT_NE(traffic().trafficTable()->find(LinkKey{segment(2)->elementId(), segment(2)->map}), nullptr);
}

}  // namespace
}  // namespace korvel::test
