// The re-route searches that lead back onto the route the vehicle left:
// where they join, what they keep of the old route, and when they give up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RoutingFixture.h"
#include "mapdata/MapEntry.h"
#include "navigation/routing/RouteCostOverrides.h"
#include "navigation/routing/RouteSearch.h"
#include "navigation/routing/RoutingMaps.h"

namespace korvel::test {
namespace {

// The route runs north along column 0 (nodes 0-5). A side road in column
// 1 (nodes 6, 7) meets it at nodes 1 and 3; an island road (nodes 8, 9)
// leads nowhere and a long road (nodes 10-14, 1270 m a link) reaches node
// 5 only 3810 m from its first link.
enum Road : uint32_t { kSide = 5, kRungSouth = 6, kRungNorth = 7, kIsland = 8, kLong1 = 9 };

TestRoad road(uint32_t from, uint32_t to, uint8_t lengthCode = 10) {
    TestRoad r;
    r.from = from;
    r.to = to;
    r.lengthCode = lengthCode;
    return r;
}

TestMap sideRoadMap() {
    TestMap m;
    for (int row = 0; row < 6; ++row) m.addNode(0, row);
    for (uint32_t n = 0; n < 5; ++n) m.addRoad(road(n, n + 1));
    const uint32_t south = m.addNode(1, 1), north = m.addNode(1, 3);
    m.addRoad(road(south, north));
    m.addRoad(road(south, 1));
    m.addRoad(road(north, 3));
    const uint32_t a = m.addNode(40, 0), b = m.addNode(40, 1);
    m.addRoad(road(a, b));
    uint32_t previous = m.addNode(-50, 5);
    for (int column : {-40, -30, -20, -10}) {
        const uint32_t next = m.addNode(column, 5);
        m.addRoad(road(previous, next, 127));
        previous = next;
    }
    m.addRoad(road(previous, 5, 127));
    return m;
}

class BlockedLinks : public RouteCostOverrides {
public:
    bool trafficCost(uint32_t, const MapFile*, float&) const override { return false; }
    bool isBlocked(uint32_t linkId, const MapFile*) const override { return linkId == blocked; }
    uint32_t blocked = 0;
};

class RejoinSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.write(maps.mapPath("side.map")));
        ASSERT_EQ(maps.scan(), 1);
        routing.build(maps.registry());
        // The old route from node 0 to node 5 along column 0.
        RouteRequest fresh = requestBetween(pickAtNode(entry(), 0), pickAtNode(entry(), 5));
        old = search(fresh);
        ASSERT_NE(old, nullptr) << message;
        ASSERT_EQ(old->count(), 5);
    }
    const MapEntry& entry() const { return *maps.entry(0); }

    // A re-route in `mode` from a pick to the old route's destination.
    RouteRequest reroute(SearchMode mode, const RoadPick& from) {
        RouteRequest r = requestBetween(from, pickAtNode(entry(), 5));
        r.mode = mode;
        r.oldRoute = old.get();
        r.oldHead = old->head();
        r.hasOldRoute = true;
        return r;
    }
    RoadPick onRoad(uint32_t node, uint32_t road) const { return pickAtNode(entry(), node, map.linkIndex(node, road)); }
    std::unique_ptr<Route> search(RouteRequest& r) {
        RouteSearch s(routing);
        state = s.compute(r, nullptr);
        message = s.message();
        return s.takeResult();
    }
    static std::vector<uint32_t> nodesOf(const Route& route) {
        std::vector<uint32_t> out;
        if (route.head()) out.push_back(route.head()->startNode);
        for (const RouteSegment* s = route.head(); s; s = s->next) out.push_back(s->node);
        return out;
    }
    // The old route's segments that end at the given nodes, before a search
    // takes them over.
    std::vector<const RouteSegment*> oldSegmentsEndingAt(std::vector<uint32_t> nodes) const {
        std::vector<const RouteSegment*> out;
        for (const RouteSegment* s = old->head(); s; s = s->next)
            for (uint32_t n : nodes)
                if (s->node == n) out.push_back(s);
        return out;
    }

    TestMap map = sideRoadMap();
    TestMaps maps;
    RoutingMaps routing;
    std::unique_ptr<Route> old;
    uint32_t state = 0;
    std::string message;
};

TEST_F(RejoinSearchTest, NearRejoinTakesTheCheapestJoinAndKeepsTheOldRouteAfterIt) {
    // The vehicle on the side road at its south end: on to node 3 and along
    // the old route costs 30 s, back to node 1 and along it 50 s.
    const std::vector<const RouteSegment*> kept = oldSegmentsEndingAt({4, 5});
    RouteRequest r = reroute(SearchMode::RejoinNear, onRoad(6, kSide));
    std::unique_ptr<Route> route = search(r);
    ASSERT_NE(route, nullptr) << message;
    EXPECT_EQ(nodesOf(*route), (std::vector<uint32_t>{6, 7, 3, 4, 5}));
    EXPECT_EQ(routeProblems(*route, false), "");
    EXPECT_EQ(route->head()->flags & SegmentFlags::RejoinDetour, SegmentFlags::RejoinDetour);
    EXPECT_EQ(route->tail()->previous, kept[0]) << "the old segments after the join are taken over";
    EXPECT_EQ(route->tail(), kept[1]);
    EXPECT_EQ(old->count(), 3) << "what the old route keeps lies before the join";
}

TEST_F(RejoinSearchTest, NearRejoinHonoursBlockedLinksAndDetourFlags) {
    // The way north is blocked: the join is at node 1, even when every old
    // segment was a detour already (then all of them count as targets).
    for (bool allDetours : {false, true}) {
        SCOPED_TRACE(allDetours);
        SetUp();
        if (allDetours)
            for (RouteSegment* s = old->head(); s; s = s->next) s->flags |= SegmentFlags::RejoinDetour;
        BlockedLinks blocked;
        blocked.blocked = onRoad(7, kRungNorth).hit.offset;
        RouteRequest r = reroute(SearchMode::RejoinNear, onRoad(6, kSide));
        r.costOverrides = &blocked;
        std::unique_ptr<Route> route = search(r);
        ASSERT_NE(route, nullptr) << message;
        EXPECT_EQ(nodesOf(*route), (std::vector<uint32_t>{7, 6, 1, 2, 3, 4, 5}));
    }
}

TEST_F(RejoinSearchTest, NearRejoinFailsWithoutAJoinWithinReach) {
    struct Case {
        const char* what;
        RoadPick from;
    };
    const Case cases[] = {
        {"an island road", onRoad(8, kIsland)},
        {"beyond 3 km", onRoad(10, kLong1)},
    };
    for (const Case& c : cases) {
        RouteRequest r = reroute(SearchMode::RejoinNear, c.from);
        EXPECT_EQ(search(r), nullptr) << c.what;
        EXPECT_EQ(state, SearchState::Failed) << c.what;
    }
    RouteRequest noHead = reroute(SearchMode::RejoinNear, onRoad(6, kSide));
    noHead.oldHead = nullptr;
    EXPECT_EQ(search(noHead), nullptr) << "nothing to rejoin";
}

TEST_F(RejoinSearchTest, FarRejoinAimsAtTheRouteFiftyKilometresAhead) {
    // Old segments of 30 km: those that begin 60 km ahead or more (ending at
    // nodes 3, 4 and 5) are targets; the nearest is reached over the side road.
    for (RouteSegment* s = old->head(); s; s = s->next) s->lengthMetres = 30000;
    const std::vector<const RouteSegment*> kept = oldSegmentsEndingAt({4, 5});
    RouteRequest r = reroute(SearchMode::RejoinFar, onRoad(6, kSide));
    std::unique_ptr<Route> route = search(r);
    ASSERT_NE(route, nullptr) << message;
    EXPECT_EQ(routeProblems(*route, false), "");
    const std::vector<uint32_t> nodes = nodesOf(*route);
    EXPECT_EQ(std::vector<uint32_t>(nodes.end() - 3, nodes.end()), (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(route->tail(), kept[1]);
    EXPECT_EQ(route->head()->flags & SegmentFlags::FoundByRejoin, SegmentFlags::FoundByRejoin);

    SetUp();  // a route of 500 m has nothing 50 km ahead
    RouteRequest near = reroute(SearchMode::RejoinFar, onRoad(6, kSide));
    EXPECT_EQ(search(near), nullptr);
    EXPECT_EQ(state, SearchState::Failed);
}

// Z (6-0), A (0-1), B (1-2), C (2-3) north in a line; driving A, B and then
// C is forbidden. A way round leaves A at node 1 over nodes 4 and 5 and
// comes back to node 2 (20 s more).
TEST(RestrictionRepair, AThreeLinkManoeuvreIsDetouredRound) {
    TestMap m;
    for (int row = 0; row < 4; ++row) m.addNode(0, row);
    m.addNode(1, 1);
    m.addNode(1, 2);
    const uint32_t z = m.addNode(0, -1);
    const uint32_t roadA = m.addRoad(road(0, 1));
    const uint32_t roadB = m.addRoad(road(1, 2));
    m.addRoad(road(1, 4));
    m.addRoad(road(4, 5));
    m.addRoad(road(5, 2));
    m.addRoad(road(z, 0));
    TestRoad c = road(2, 3);
    const uint32_t code = static_cast<uint32_t>(m.linkIndex(2, roadB)) |
                          (static_cast<uint32_t>(m.linkIndex(1, roadA)) << 4) | 0xFFFFFF00u;
    c.restrictionsAtFrom = {code};
    m.addRoad(c);

    TestMaps maps;
    ASSERT_TRUE(m.write(maps.mapPath("turns.map")));
    ASSERT_EQ(maps.scan(), 1);
    RoutingMaps routing;
    routing.build(maps.registry());
    const MapEntry& entry = *maps.entry(0);
    struct Case {
        const char* what;
        uint32_t from;
        int link;
        std::vector<uint32_t> nodes;
    };
    const Case cases[] = {
        {"all three links", z, 0, {6, 0, 1, 4, 5, 2, 3}},
        {"only the last two", 1, m.linkIndex(1, roadB), {1, 2, 3}},
    };
    for (const Case& k : cases) {
        RouteRequest r;
        auto endpoint = [](const RoadPick& pick) {
            SearchEndpoint e;
            e.position = pick.hit.nearest;
            e.nodeId = pick.hit.firstNode;
            e.linkId = pick.hit.offset;
            e.mapEntry = pick.entry;
            return e;
        };
        r.origin = endpoint(pickAtNode(entry, k.from, k.link));
        r.destination = endpoint(pickAtNode(entry, 3));
        r.straightDistance = 500;
        r.fastest = true;
        RouteSearch search(routing);
        ASSERT_EQ(search.compute(r, nullptr), SearchState::Done) << k.what << ": " << search.message();
        std::unique_ptr<Route> route = search.takeResult();
        std::vector<uint32_t> nodes{route->head()->startNode};
        for (const RouteSegment* s = route->head(); s; s = s->next) nodes.push_back(s->node);
        EXPECT_EQ(nodes, k.nodes) << k.what;
        EXPECT_EQ(routeProblems(*route, false), "") << k.what;
    }
}

}  // namespace
}  // namespace korvel::test
