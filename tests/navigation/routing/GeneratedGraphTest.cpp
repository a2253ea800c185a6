// The route search on small written maps: one-way roads, turn
// restrictions, tolls, pedestrians, a route on one link, unreachable goals,
// and random grids checked against the reference Dijkstra.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "RoutingFixture.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/PointListGeometry.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/RouteSearch.h"

namespace korvel::test {
namespace {

// Builds small road maps in memory, writes them to disk, reads them back through the map registry
// and checks which way the route search takes over them. A test fills the map member, or assigns a
// locally built one to it, calls open(), picks road ends with pickAtNode and hands the request to
// search(), which keeps the state and message for the assertions. open() has to come before a pick
// or a search, because the entry and the routing data come from the registry it fills. Nodes are
// numbered from 0 in the order they are added, and the expected node lists rely on that.
class GeneratedGraphTest : public ::testing::Test {
protected:
    // Writes the map (replacing the one before) and opens it.
    void open() {
        // The old map is closed before its file is removed, and the routing data is built last
        // because it draws on the registry that scan() has just filled. The method has to stay
        // void, since the ASSERT macros return without a value.
        maps.registry().closeAll();
        std::filesystem::remove(maps.mapPath("g.map"));
        ASSERT_TRUE(map.write(maps.mapPath("g.map")));
        ASSERT_EQ(maps.scan(), 1);
        routing.build(maps.registry());
    }
    // Valid only after open(). Fetch it again after each further open(), which closes the maps and
    // scans anew, rather than keeping the reference.
    const MapEntry& entry() const { return *maps.entry(0); }

    static SearchEndpoint endpointOf(const RoadPick& pick) {
        SearchEndpoint e;
        e.position = pick.hit.nearest;
        e.nodeId = pick.hit.firstNode;
        e.linkId = pick.hit.offset;
        e.mapEntry = pick.entry;
        return e;
    }

    // The straight distance is measured between the snapped positions on the roads. A test that
    // moves a pick along its link must do so before calling this, or the distance no longer fits
    // the endpoints.
    RouteRequest requestBetween(const RoadPick& a, const RoadPick& b) {
        RouteRequest r;
        r.origin = endpointOf(a);
        r.destination = endpointOf(b);
        r.straightDistance = static_cast<int32_t>(RouteSearch::estimateDistance(
            r.origin.position.x, r.origin.position.y, r.destination.position.x, r.destination.position.y));
        r.fastest = true;
        return r;
    }
    RouteRequest requestBetween(uint32_t a, uint32_t b) {
        return requestBetween(pickAtNode(entry(), a), pickAtNode(entry(), b));
    }

    // The search object dies on return, so its state and message are copied to the fixture first
    // and the route is handed out as owned by the caller. The result is null when no route was
    // found.
    std::unique_ptr<Route> search(RouteRequest& request) {
        RouteSearch s(routing);
        state = s.compute(request, nullptr);
        message = s.message();
        return s.takeResult();
    }

    // The nodes a route passes, from its first start node on.
    static std::vector<uint32_t> nodesOf(const Route& route) {
        // A segment names the node it ends at, so the start node is put in front: n segments give
        // n + 1 nodes, and an empty route gives an empty list.
        std::vector<uint32_t> out;
        if (route.head()) out.push_back(route.head()->startNode);
        for (const RouteSegment* s = route.head(); s; s = s->next) out.push_back(s->node);
        return out;
    }

    // A square A(0,0) B(1,0) C(1,1) D(0,1) with roads AB, BC, CD, DA.
    void square(TestRoad ab = {}, TestRoad bc = {}, TestRoad cd = {}, TestRoad da = {}) {
        // Expects an empty map, because the roads below refer to these corners as nodes 0 to 3.
        for (auto [c, r] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) map.addNode(c, r);
        // The ends are overwritten here, so callers set only costs, access and the like. The order
        // of adding also fixes the link indices: at A, AB is 0 and DA is 1; at B, AB is 0 and BC
        // is 1.
        ab.from = 0, ab.to = 1, bc.from = 1, bc.to = 2, cd.from = 2, cd.to = 3, da.from = 3, da.to = 0;
        for (const TestRoad& r : {ab, bc, cd, da}) map.addRoad(r);
    }

    TestMaps maps;
    TestMap map;
    RoutingMaps routing;
    uint32_t state = 0;
    std::string message;
};

TEST_F(GeneratedGraphTest, OneWayRoadsAreDrivenOnlyTheirWay) {
    TestRoad ab;
    ab.access = 2;  // only B -> A
    square(ab);
    open();
    RouteRequest there = requestBetween(0, 1);
    auto r = search(there);
    ASSERT_TRUE(r) << message;
    // AB is closed in this direction, which leaves only the three other sides: A, D, C, B.
    EXPECT_EQ(nodesOf(*r), (std::vector<uint32_t>{0, 3, 2, 1}));
    EXPECT_EQ(routeProblems(*r, false), "");
    RouteRequest back = requestBetween(1, 0);
    r = search(back);
    ASSERT_TRUE(r) << message;
    EXPECT_EQ(nodesOf(*r), (std::vector<uint32_t>{1, 0}));

    // A pedestrian walks against the one-way.
    RouteRequest walk = requestBetween(0, 1);
    walk.pedestrian = true;
    walk.fastest = false;
    r = search(walk);
    ASSERT_TRUE(r) << message;
    EXPECT_EQ(nodesOf(*r), (std::vector<uint32_t>{0, 1}));
}

TEST_F(GeneratedGraphTest, ForbiddenTurnsAreAvoided) {
    // E(0,-1) - A, then A -> B is forbidden when coming from E.
    square();
    const uint32_t e = map.addNode(0, -1);
    TestRoad ea;
    ea.from = e;
    ea.to = 0;
    const uint32_t roadEA = map.addRoad(ea);
    // The code lives on AB as listed at A (road 0, from A) and names EA's
    // index at A.
    const int eaAtA = map.linkIndex(0, roadEA);
    ASSERT_GE(eaAtA, 0);
    // Rewrite with the restriction now that the index is known.
    TestMap restricted;
    // Nodes and roads must be added in the same order as in the first map. Otherwise E would get
    // another number and EA another index at A, and the restriction would name the wrong road.
    for (auto [c, r] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, -1}}) restricted.addNode(c, r);
    TestRoad ab;
    // The index shares its word with 0xF0, so it has to fit into the low four bits, 0 to 15.
    ab.from = 0, ab.to = 1, ab.restrictionsAtFrom = {static_cast<uint32_t>(eaAtA) | 0xF0};
    TestRoad bc, cd, da;
    bc.from = 1, bc.to = 2, cd.from = 2, cd.to = 3, da.from = 3, da.to = 0;
    for (const TestRoad& r : {ab, bc, cd, da, ea}) restricted.addRoad(r);
    map = restricted;
    open();

    RouteRequest request = requestBetween(e, 1);
    auto r = search(request);
    ASSERT_TRUE(r) << message;
    EXPECT_EQ(nodesOf(*r), (std::vector<uint32_t>{e, 0, 3, 2, 1}));
    EXPECT_EQ(routeProblems(*r, false), "");

    // The search takes the request by non-const reference, so each run gets a freshly built one.
    request = requestBetween(e, 1);
    request.pedestrian = true;
    request.fastest = false;
    r = search(request);
    ASSERT_TRUE(r) << message;
    // The restriction binds vehicles only; on foot the direct turn from E over A to B is open.
    EXPECT_EQ(nodesOf(*r), (std::vector<uint32_t>{e, 0, 1}));
}

TEST_F(GeneratedGraphTest, TollsAreAvoidedWhenAsked) {
    TestRoad ab;
    ab.toll = 3;
    ab.timeCode = 5;
    TestRoad slow;
    slow.timeCode = 30;
    square(ab, slow, slow, slow);
    open();
    // Both ends picked on the slow roads, so that the toll road is a choice.
    const RoadPick a = pickAtNode(entry(), 0, 1), b = pickAtNode(entry(), 1, 1);
    RouteRequest request = requestBetween(a, b);
    auto r = search(request);
    ASSERT_TRUE(r) << message;
    // The toll road has time code 5 against 3 * 30 = 90 for the way round, so nothing but the wish
    // to avoid tolls can turn the route away from it.
    EXPECT_EQ(nodesOf(*r), (std::vector<uint32_t>{0, 1}));
    request = requestBetween(a, b);
    request.avoidTolls = true;
    r = search(request);
    ASSERT_TRUE(r) << message;
    EXPECT_EQ(nodesOf(*r), (std::vector<uint32_t>{0, 3, 2, 1}));

    // Without another way the toll road is still taken.
    TestMap line;
    line.addNode(0, 0);
    line.addNode(1, 0);
    TestRoad only;
    only.to = 1;
    only.toll = 3;
    line.addRoad(only);
    map = line;
    open();
    request = requestBetween(0, 1);
    request.avoidTolls = true;
    r = search(request);
    ASSERT_TRUE(r) << message;
    // Avoiding tolls is a preference and not a ban, so the single toll road still gives a route of
    // one segment.
    EXPECT_EQ(r->count(), 1);
}

TEST_F(GeneratedGraphTest, PedestriansKeepOffMotorways) {
    TestRoad motorway;
    motorway.roadClass = 0;
    motorway.level = 0;
    // With a low length code and distance as the metric the motorway would be attractive; what
    // keeps the route off it is the pedestrian flag.
    motorway.lengthCode = 5;
    square(motorway);
    open();
    RouteRequest request = requestBetween(pickAtNode(entry(), 0, 1), pickAtNode(entry(), 1, 1));
    request.fastest = false;
    request.pedestrian = true;
    auto r = search(request);
    ASSERT_TRUE(r) << message;
    EXPECT_EQ(nodesOf(*r), (std::vector<uint32_t>{0, 3, 2, 1}));
}

TEST_F(GeneratedGraphTest, BothEndsOnOneLinkGiveOneSegmentTheRightWay) {
    TestMap line;
    line.addNode(0, 0);
    line.addNode(0, 4);
    TestRoad road;
    road.to = 1;
    line.addRoad(road);
    map = line;
    open();
    RoadPick low = pickAtNode(entry(), 0);
    RoadPick high = low;
    // Both picks are copies of one pick and share link and first node. Only the position tells
    // them apart, so the direction of travel has to come from it.
    low.hit.nearest.y += 500;
    high.hit.nearest.y += 1500;
    for (bool upwards : {true, false}) {
        RouteRequest request = upwards ? requestBetween(low, high) : requestBetween(high, low);
        auto r = search(request);
        ASSERT_TRUE(r) << message;
        ASSERT_EQ(r->count(), 1);
        // Rows grow with y, so going up ends at node 1 (row 4) and going down at node 0.
        EXPECT_EQ(r->head()->node, upwards ? 1u : 0u);
        EXPECT_EQ(routeProblems(*r, false), "");
        // The picks are 1500 - 500 = 1000 units apart, which gives 185.2 with a tolerance of 2.
        EXPECT_NEAR(r->totalDistance, 1000 * 0.1852, 2);
    }
}

TEST_F(GeneratedGraphTest, SegmentGeometryRunsInTravelOrder) {
    // The element is stored from north to south; the route runs north.
    TestMap m;
    m.addNode(0, 0);
    m.addNode(0, 4);
    TestRoad road;
    road.from = 1;
    road.to = 0;
    const int32_t x = TestMap::kBaseX, y = TestMap::kBaseY, step = TestMap::kSpacing;
    // The road runs from node 1 in row 4 to node 0 in row 0, so its inner points are listed from
    // row 3 down to row 1.
    for (int row : {3, 2, 1}) road.inner.push_back(MapPoint{x, y + row * step});
    m.addRoad(road);
    map = m;
    open();
    RoadPick south = pickAtNode(entry(), 0), north = south;
    south.hit.nearest = MapPoint{x, y + step / 2};
    north.hit.nearest = MapPoint{x, y + 5 * step / 2};
    RouteRequest request = requestBetween(south, north);
    auto r = search(request);
    ASSERT_TRUE(r) << message;
    ASSERT_EQ(r->count(), 1);
    const RouteSegment& s = *r->head();
    // Counts in half rows: at(2) is row 1 and at(8) is node 1 in row 4. It multiplies before
    // dividing, as the two picks above do, so that at(1) and at(5) match them exactly even if the
    // spacing is odd.
    auto at = [&](int halfSteps) { return MapPoint{x, y + halfSteps * step / 2}; };

    PointBuffer all;
    ASSERT_TRUE(appendSegmentGeometry(s, all, nullptr, nullptr));
    EXPECT_EQ(all, (PointBuffer{at(0), at(2), at(4), at(6), at(8)}));
    PointBuffer between;
    ASSERT_TRUE(appendSegmentGeometry(s, between, &south.hit.nearest, &north.hit.nearest));
    // The cuts lie at rows 0.5 and 2.5, so just the inner points of rows 1 and 2 remain between
    // them.
    EXPECT_EQ(between, (PointBuffer{at(1), at(2), at(4), at(5)}));
    PointBuffer onePiece;
    // Rows 1.5 and 1.75 fall between the same two stored points, so the piece has no inner point
    // and consists of the two cuts alone.
    const MapPoint a = at(3), b = MapPoint{x, y + 7 * step / 4};
    ASSERT_TRUE(appendSegmentGeometry(s, onePiece, &a, &b));
    EXPECT_EQ(onePiece, (PointBuffer{a, b}));
}

TEST_F(GeneratedGraphTest, OneLinkAgainstItsOneWayTakesTheWayRound) {
    TestMap m;
    m.addNode(0, 0);
    m.addNode(0, 4);
    m.addNode(1, 0);
    m.addNode(1, 4);
    TestRoad oneway;
    oneway.to = 1;
    oneway.access = 1;  // 0 -> 1 only
    m.addRoad(oneway);
    for (auto [from, to] : {std::pair{0u, 2u}, {2u, 3u}, {3u, 1u}}) {
        TestRoad r;
        r.from = from;
        r.to = to;
        m.addRoad(r);
    }
    map = m;
    open();
    RoadPick low = pickAtNode(entry(), 0);
    RoadPick high = low;
    low.hit.nearest.y += 500;
    high.hit.nearest.y += 1500;
    // The goal lies behind the start on the one-way link. The way leads on to node 1, round over 3
    // and 2 to node 0, and from there up the one-way again to the goal.
    RouteRequest request = requestBetween(high, low);
    auto r = search(request);
    ASSERT_TRUE(r) << message;
    EXPECT_EQ(routeProblems(*r, false), "");
    EXPECT_GT(r->count(), 1);
}

TEST_F(GeneratedGraphTest, UnreachableGoalsGiveNoRouteWithAReason) {
    square();
    const uint32_t island = map.addNode(5, 5);
    const uint32_t other = map.addNode(6, 5);
    TestRoad r;
    r.from = island;
    r.to = other;
    map.addRoad(r);
    open();
    // The island road shares no node with the square, so the search must run out of roads and
    // report it.
    RouteRequest request = requestBetween(0, other);
    EXPECT_FALSE(search(request));
    EXPECT_EQ(state, SearchState::Failed);
    EXPECT_FALSE(message.empty());

    // More alternatives than meetings: the search ends and finds nothing.
    request = requestBetween(0, 2);
    request.alternativeIndex = 1000;
    EXPECT_FALSE(search(request));
    EXPECT_EQ(state, SearchState::Failed);
}

TEST_F(GeneratedGraphTest, RandomGridsAgreeWithTheReference) {
    // The seed is fixed, but the standard leaves the algorithm of uniform_int_distribution to the
    // library, so the grids can differ between standard libraries. Adding or moving a draw changes
    // whatever is drawn after it.
    std::mt19937 random(1234);
    constexpr int kSize = 7;
    int equal = 0, compared = 0;
    for (int round = 0; round < 4; ++round) {
        TestMap grid;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) grid.addNode(x, y);
        auto at = [](int x, int y) { return static_cast<uint32_t>(y * kSize + x); };
        std::uniform_int_distribution<int> cost(5, 60), chance(0, 99);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Only the right and the next-row neighbour are joined, so each pair of neighbours
                // is met once and gets at most one road.
                for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}}) {
                    // One road in ten is left out, which can cut nodes off; such pairs must fail
                    // in the search and in the reference alike.
                    if (x + dx >= kSize || y + dy >= kSize || chance(random) < 10) continue;
                    TestRoad r;
                    r.from = at(x, y);
                    r.to = at(x + dx, y + dy);
                    r.timeCode = static_cast<uint8_t>(cost(random));
                    r.lengthCode = static_cast<uint8_t>(cost(random));
                    const int kind = chance(random);
                    // On average 10% of the roads are open only from their first node, 10% only
                    // from their second and 80% both ways.
                    r.access = kind < 10 ? 1 : kind < 20 ? 2 : 3;
                    grid.addRoad(r);
                }
            }
        }
        map = grid;
        open();
        std::uniform_int_distribution<uint32_t> node(0, kSize * kSize - 1);
        for (int pair = 0; pair < 25; ++pair) {
            const uint32_t a = node(random), b = node(random);
            LinkList la, lb;
            // A skipped pair is not replaced, so at most 4 * 25 * 2 = 200 routes are compared.
            if (a == b || !entry().routeGraph->readNode(a, la) || !entry().routeGraph->readNode(b, lb)) continue;
            for (bool fastest : {true, false}) {
                RouteRequest request = requestBetween(a, b);
                request.fastest = fastest;
                const Metric metric = fastest ? Metric::Time : Metric::Distance;
                const double reference = referenceCost(entry(), a, -1, b, -1, metric, false);
                auto r = search(request);
                // A negative reference cost means that no way exists, and then the search must
                // find none either.
                if (reference < 0) {
                    EXPECT_FALSE(r) << a << " -> " << b;
                    continue;
                }
                ASSERT_TRUE(r) << a << " -> " << b << ": " << message;
                EXPECT_EQ(routeProblems(*r, false), "");
                EXPECT_EQ(nodesOf(*r).front(), a);
                EXPECT_EQ(nodesOf(*r).back(), b);
                const double found = pathCost(r->head(), nullptr, metric);
                // The reference is the cheapest legal cost. A lower result would mean that the two
                // count costs or apply the road rules differently.
                EXPECT_GE(found, reference);
                ++compared;
                equal += found == reference;
            }
        }
    }
    std::printf("%d of %d routes as cheap as the reference\n", equal, compared);
    // At least 80% must match exactly: of 150 compared routes, 120 equal ones are just enough
    // (1200 against 1200).
    EXPECT_GE(equal * 10, compared * 8);
}

// A trip long enough to be held to the main roads, on a map without any:
// both ends lie on better roads (level 3) that each have a spur, the way
// between them is a minor road (level 6). The search widens to the roads
// there are rather than refusing the trip, and the route is the cheapest.
TEST_F(GeneratedGraphTest, LongTripsWithoutMainRoadsWidenToTheRoadsThereAre) {
    constexpr int kLength = 8;
    for (int x = 0; x < kLength; ++x) map.addNode(x, 0);
    const uint32_t last = kLength - 1;
    const uint32_t spurA = map.addNode(0, 1), spurB = map.addNode(last, 1);
    auto road = [&](uint32_t from, uint32_t to, uint8_t level, uint8_t time = 10) {
        TestRoad r;
        r.from = from;
        r.to = to;
        r.level = level;
        r.timeCode = time;
        map.addRoad(r);
    };
    // The good road is added first at both ends, so that index 0 in the picks below means this
    // road and not the spur.
    road(0, 1, 3);
    road(last, last - 1, 3);
    road(0, spurA, 3, 30);
    road(last, spurB, 3, 30);
    // Joins nodes 1 to 6 with five minor roads; the end roads 0-1 and 6-7 exist already.
    for (uint32_t x = 1; x + 2 < kLength; ++x) road(x, x + 1, 6);
    open();
    for (const SearchMode mode : {SearchMode::Bidirectional, SearchMode::LongDistance}) {
        RouteRequest request = requestBetween(pickAtNode(entry(), 0, 0), pickAtNode(entry(), last, 0));
        request.mode = mode;
        // Replaces the measured distance, as the written map is far too small to count as a long
        // trip by itself.
        request.straightDistance = 250000;
        auto r = search(request);
        ASSERT_TRUE(r) << "mode " << static_cast<int>(mode) << ": " << message;
        EXPECT_EQ(routeProblems(*r, false), "");
        EXPECT_EQ(pathCost(r->head(), nullptr, Metric::Time),
                  referenceCost(entry(), 0, -1, last, -1, Metric::Time, false));
    }
}

}  // namespace
}  // namespace korvel::test
