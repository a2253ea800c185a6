// The parts of the route search and result on their own: heap order, the
// distance estimate, limits and table sizes, turn restrictions, the route
// list operations and the map adjacency.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/WorldUnits.h"
#include "mapdata/RoadAttributes.h"
#include "navigation/routing/MapAdjacency.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteSearch.h"
#include "navigation/routing/SearchHeap.h"

namespace korvel {
namespace {

// Equal keys leave in a fixed order that is not the order of insertion. Once C has gone, D moves
// to the top, ties with B and sinks again, so B comes out before D.
TEST(SearchHeap, PopsByKeyWithTheFixedTieOrder) {
    SearchHeap heap;
    heap.push(0, 1);  // A
    heap.push(2, 2);  // B
    heap.push(2, 3);  // C
    heap.push(2, 4);  // D, below B: an equal key stays below its parent
    std::vector<uint32_t> order;
    while (HeapEntry* e = heap.pop()) order.push_back(e->nodeKey);
    // After A the last entry sinks to the right child on a tie, so C rises.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 2, 4}));
}

TEST(SearchHeap, LoweredKeysRiseAndManyEntriesComeOutSorted) {
    SearchHeap heap;
    std::vector<HeapEntry*> entries;
    // 3001 is prime and does not divide 7919, so the 3000 keys are all different and arrive well
    // shuffled; they stay small enough for a float to hold exactly.
    for (uint32_t i = 0; i < 3000; ++i) entries.push_back(heap.push(static_cast<float>((i * 7919) % 3001), i));
    // The pointer from push must still name its entry after all later pushes have moved things
    // around. Entry 2999 starts with key 2168 and drops to -1, below the smallest other key, 0.
    heap.decrease(entries[2999], -1);
    EXPECT_EQ(heap.pop()->nodeKey, 2999u);
    float last = -2;
    while (HeapEntry* e = heap.pop()) {
        EXPECT_GE(e->key, last);
        last = e->key;
    }
    EXPECT_TRUE(heap.empty());
}

// The two rules treat their bounds differently. A level limit still holds at the round number and
// changes one above it, while the table size already changes at the round number: 99999 gives 6151
// and 100000 gives 12289.
TEST(RouteSearchRules, LevelLimitsAndLabelTableSizes) {
    EXPECT_EQ(RouteSearch::levelLimitFor(30000), 3);
    EXPECT_EQ(RouteSearch::levelLimitFor(30001), 2);
    EXPECT_EQ(RouteSearch::levelLimitFor(100000), 2);
    EXPECT_EQ(RouteSearch::levelLimitFor(100001), 0);
    EXPECT_EQ(RouteSearch::labelTableSize(99999), 6151u);
    EXPECT_EQ(RouteSearch::labelTableSize(100000), 12289u);
    EXPECT_EQ(RouteSearch::labelTableSize(499999), 12289u);
    EXPECT_EQ(RouteSearch::labelTableSize(999999), 24593u);
    EXPECT_EQ(RouteSearch::labelTableSize(1000000), 49157u);
}

TEST(RouteSearchRules, DistanceEstimateTurnsToTheGreatCircleBeyond150000Units) {
    const int32_t x = 5700000, y = 28290000;
    const float planar = vectorLength(MapPoint{0, 150000}) * static_cast<float>(kMetresPerUnit);
    EXPECT_FLOAT_EQ(RouteSearch::estimateDistance(x, y, x, y + 150000), planar);
    // One unit past the bound the expected value comes from geoDistanceFast, whose kilometres are
    // scaled to metres.
    EXPECT_FLOAT_EQ(RouteSearch::estimateDistance(x, y, x, y + 150001), geoDistanceFast(x, y, x, y + 150001) * 1000.0f);
    // East-west distances shrink with the latitude: 10000 units are 1852 m at the equator and
    // about 1260 m at 47.15 degrees, the latitude of y. The check allows 5 m either way.
    EXPECT_NEAR(RouteSearch::estimateDistance(x, y, x + 10000, y), 10000 * 0.1852 * std::cos(47.15 * 3.14159265 / 180),
                5.0);
}

// Path and code share one layout: the lowest four bits name the link just driven, the next four
// the one before it, and 15 ends the list.
TEST(RouteSearchRules, TurnRestrictionCodes) {
    const auto attributes = makeRoadAttributes(RoadAttributeSet::C);
    LinkRecord link;
    LinkRecordExtension* e = link.ensureExtension();
    e->restrictionCount = 2;
    // The codes are 0xF2 and 0xF43. Path 0xF3 agrees with the second only in its lowest field, and
    // 0xF53 differs from it in the second field, so both stay allowed. The link takes ownership of
    // the array, and its count has to match.
    e->restrictions.reset(new uint32_t[2]{0x2 | 0xF0, 0x3 | 0x40 | 0xF00});
    struct Case {
        uint32_t path;
        bool allowed;
    } cases[] = {
        {0x2 | 0xF0, false},          // the single turn from link 2 is forbidden
        {0x1 | 0xF0, true},           // from link 1 it is not
        {0x3 | 0xF0, true},           // the two-link code needs its second field
        {0x3 | 0x40 | 0xF00, false},  // came over link 4, then link 3: forbidden
        {0x3 | 0x50 | 0xF00, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RouteSearch::isTurnAllowed(c.path, link, *attributes), c.allowed) << std::hex << c.path;
    // A link without an extension carries no codes, so the turn forbidden above is open here.
    EXPECT_TRUE(RouteSearch::isTurnAllowed(0x2 | 0xF0, LinkRecord(), *attributes));
}

RouteSegment segmentOf(uint32_t node) {
    RouteSegment s;
    s.node = node;
    return s;
}

// Walks the list from both ends and compares, so each use also checks the previous pointers, the
// tail and the count, not just the order.
std::vector<uint32_t> nodes(const Route& r) {
    std::vector<uint32_t> out;
    for (const RouteSegment* s = r.head(); s; s = s->next) out.push_back(s->node);
    std::vector<uint32_t> back;
    for (const RouteSegment* s = r.tail(); s; s = s->previous) back.insert(back.begin(), s->node);
    EXPECT_EQ(out, back) << "the links both ways disagree";
    EXPECT_EQ(static_cast<int32_t>(out.size()), r.count());
    return out;
}

TEST(Route, ListOperations) {
    Route r;
    for (uint32_t n : {2, 3, 4}) r.pushBack(segmentOf(n));
    r.pushFront(segmentOf(1));
    EXPECT_EQ(nodes(r), (std::vector<uint32_t>{1, 2, 3, 4}));

    // A null second argument detaches everything up to the tail.
    std::unique_ptr<Route> last = r.detachFrom(r.tail(), nullptr);
    EXPECT_EQ(nodes(*last), (std::vector<uint32_t>{4}));
    EXPECT_EQ(nodes(r), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(r.tail()->node, 3u);

    // Passing the same segment twice cuts out just that one, and its neighbours must be joined
    // again.
    std::unique_ptr<Route> middle = r.detachFrom(r.head()->next, r.head()->next);
    EXPECT_EQ(nodes(r), (std::vector<uint32_t>{1, 3}));
    // Inserting moves the segments instead of copying them, which is why `middle` ends up empty.
    r.insertAfter(*middle, r.head());
    EXPECT_EQ(nodes(r), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(middle->empty());
    r.appendRoute(*last);
    r.popFront();
    // The list is 2, 3, 4 after popFront, so this takes out 3.
    r.remove(r.head()->next);
    EXPECT_EQ(nodes(r), (std::vector<uint32_t>{2, 4}));

    Route empty;
    // Removing null and popping from an empty route must do nothing. Inserting after null then
    // fills the empty route and drains the source.
    empty.remove(nullptr);
    empty.popFront();
    empty.insertAfter(r, nullptr);
    EXPECT_EQ(nodes(empty), (std::vector<uint32_t>{2, 4}));
    EXPECT_TRUE(r.empty());
}

TEST(Route, CopiesAreDeepAndStayWholeWhenTheOriginalIsCut) {
    Route r;
    for (uint32_t n : {1, 2, 3}) r.pushBack(segmentOf(n));
    r.head()->next->maneuverGeometry = std::make_unique<GeoPointList>();
    r.head()->next->maneuverGeometry->pushBack({5, 6});
    r.head()->next->flags = SegmentFlags::Blocked;
    r.totalDistance = 700;
    r.start = {1, 1};
    r.end = {9, 9};

    const std::unique_ptr<Route> copy = r.copy();
    ASSERT_NE(copy, nullptr);
    std::unique_ptr<Route> cut = r.detachFrom(r.head()->next, nullptr);
    // `cut` holds the original second segment, whose geometry grows to two points; the copy must
    // still have one.
    cut->head()->maneuverGeometry->pushBack({7, 8});
    EXPECT_EQ(nodes(*copy), (std::vector<uint32_t>{1, 2, 3}));
    const RouteSegment& second = *copy->head()->next;
    EXPECT_NE(&second, cut->head());
    EXPECT_EQ(second.flags, SegmentFlags::Blocked);
    ASSERT_NE(second.maneuverGeometry, nullptr);
    EXPECT_EQ(second.maneuverGeometry->count(), 1u);
    EXPECT_EQ(copy->totalDistance, 700u);
    EXPECT_EQ(copy->start, (MapPoint{1, 1}));
    EXPECT_EQ(copy->end, (MapPoint{9, 9}));
    // Copying an empty route gives an empty route, not null.
    EXPECT_TRUE(Route().copy()->empty());
}

TEST(MapAdjacency, EdgesChainsAndLonelyMaps) {
    MapAdjacency one;
    one.addMap(0);
    EXPECT_TRUE(one.mapsConnected(0, 0));
    EXPECT_FALSE(one.mapsConnected(0, 1));

    MapAdjacency chain;
    chain.addEdge(0, 1);
    // An edge is undirected, and a repeat from the other side must not raise the neighbour counts
    // checked below.
    chain.addEdge(1, 0);  // named by both maps: still one edge
    chain.addEdge(1, 2);
    chain.addMap(3);  // names no usable neighbour
    EXPECT_EQ(chain.neighbourCount(0), 1u);
    EXPECT_EQ(chain.neighbourCount(1), 2u);
    EXPECT_TRUE(chain.mapsConnected(0, 2));
    EXPECT_FALSE(chain.mapsConnected(0, 3));

    // Maps 0 and 2 were connected only through map 1; without it in the set there is no way
    // across.
    MapAdjacency withoutMiddle;
    withoutMiddle.addMap(0);
    withoutMiddle.addMap(2);
    EXPECT_FALSE(withoutMiddle.mapsConnected(0, 2));
}

TEST(MapAdjacency, LargeMapSetsLoseNoNeighbour) {
    // A star of 400 maps around map 0, and a map reached only through the
    // last of them: a bounded queue would drop it.
    MapAdjacency star;
    for (uint16_t i = 1; i <= 400; ++i) star.addEdge(0, i);
    star.addEdge(400, 401);
    // The way leads from 1 over the centre 0 and on to 400 before reaching 401. Map 402 was never
    // added, so it must come out as not connected.
    EXPECT_TRUE(star.mapsConnected(1, 401));
    EXPECT_FALSE(star.mapsConnected(1, 402));
}

}  // namespace
}  // namespace korvel
