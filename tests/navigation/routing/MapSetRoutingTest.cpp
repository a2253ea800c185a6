// Routes over sets of maps. The Liechtenstein extract cut into two and three
// maps (the split test cards) gives the same routes as the single map; the
// long-distance search finds them from its access points; routes through a
// map between the two ends hop over its transit table and the hops become
// roads again. Small written map sets show the refinement of one hop and
// the cost of turning round at the start.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RoutingFixture.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "navigation/routing/RouteSearch.h"

namespace korvel::test {
namespace {

// Checks that cutting a region into several maps does not change the routes over it. On the real
// cards, places are snapped to roads, run through MapSetRoutingTest::route and compared with the
// bidirectional route on the single map as the yardstick. The cards and the page cache are built
// once for the suite and shared by its tests, which only read them. The later tests write their
// own maps, join them by twin nodes at equal grid places and by country numbers, and build the
// routing data only after the scan. The helpers walk the segment chain of a route to see which
// maps it uses and whether hops remain in it.
struct Place {
    const char* name;
    double lat;
    double lon;
};

constexpr Place kRuggell{"Ruggell", 47.2406, 9.5276};
constexpr Place kEschen{"Eschen", 47.2110, 9.5220};
constexpr Place kSchaan{"Schaan", 47.1650, 9.5088};
constexpr Place kTriesenberg{"Triesenberg", 47.1180, 9.5430};
constexpr Place kTriesen{"Triesen", 47.1070, 9.5270};
constexpr Place kBalzers{"Balzers", 47.0662, 9.5006};
constexpr Place kMalbun{"Malbun", 47.1020, 9.6090};

// The maps of one card folder, ready for route searches.
struct Card {
    explicit Card(const std::string& folder) {
        environment.setRootFolder(folder);
        maps = registry.scanMaps();
        routing.build(registry);
    }
    AppEnvironment environment;
    MapRegistry registry{environment};
    RoutingMaps routing;
    int maps = 0;
};

// What is kept of a search after the RouteSearch itself is gone. The route is null on failure, and
// the message then goes into the assertion text.
struct Search {
    std::unique_ptr<Route> route;
    SearchStats stats;
    std::string message;
};

std::string cardFolder(const char* name) {
    return std::string(KORVEL_BINARY_DIR) + "/" + name + "/Korvel";
}

// Where each segment of a route ends, in travel order.
std::vector<MapPoint> nodePositions(const Route& route) {
    std::vector<MapPoint> out;
    for (const RouteSegment* s = route.head(); s; s = s->next)
        out.push_back(s->map->readElementEndPoint(s->elementId(), s->node));
    return out;
}

bool visitsMap(const Route& route, const MapEntry* entry) {
    for (const RouteSegment* s = route.head(); s; s = s->next)
        if (s->entry == entry) return true;
    return false;
}

// One code serves as length and time, so both metrics rank routes alike. A unit stands for 10 m
// and 1 s: the default 10 is a road of 100 m and 10 s.
TestRoad road(uint32_t from, uint32_t to, uint8_t code = 10) {
    TestRoad r;
    r.from = from;
    r.to = to;
    r.lengthCode = code;
    r.timeCode = code;
    return r;
}

// Element id 0 marks a segment that stands for a jump over a transit table and not for a road. A
// finished route should contain none.
int hopSegments(const Route& route) {
    int hops = 0;
    for (const RouteSegment* s = route.head(); s; s = s->next) hops += s->elementId() == 0 ? 1 : 0;
    return hops;
}

class MapSetRoutingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The cache is created before the cards and deleted after them, so that it is there for as
        // long as they are.
        pageCache = new ScopedPageCache();
        single = new Card(demoCardFolder());
        split2 = new Card(cardFolder("split-card"));
        split3 = new Card(cardFolder("split3-card"));
    }
    static void TearDownTestSuite() {
        delete split3;
        delete split2;
        delete single;
        delete pageCache;
    }
    // The counts are checked here and not in the suite setup: a fatal failure in SetUp keeps the
    // test body from running, so a missing card gives a clear message instead of later errors.
    void SetUp() override {
        ASSERT_EQ(single->maps, 1) << "the demo card's map is missing";
        ASSERT_EQ(split2->maps, 2) << "the two-map card is missing";
        ASSERT_EQ(split3->maps, 3) << "the three-map card is missing";
    }

    static Search route(const Card& card, const Place& from, const Place& to, SearchMode mode, bool fastest) {
        // The places are snapped to roads of the given card, so the same trip can start in
        // different maps on different cards.
        RouteRequest r =
            requestBetween(pickAt(card.registry, from.lat, from.lon), pickAt(card.registry, to.lat, to.lon));
        r.mode = mode;
        r.fastest = fastest;
        RouteSearch search(card.routing);
        Search out;
        search.compute(r, nullptr);
        out.route = search.takeResult();
        out.stats = search.stats();
        out.message = search.message();
        return out;
    }

    static ScopedPageCache* pageCache;
    static Card* single;
    static Card* split2;
    static Card* split3;
};

// Static members need a definition outside the class; SetUpTestSuite fills these before the first
// test of the suite.
ScopedPageCache* MapSetRoutingTest::pageCache = nullptr;
Card* MapSetRoutingTest::single = nullptr;
Card* MapSetRoutingTest::split2 = nullptr;
Card* MapSetRoutingTest::split3 = nullptr;

struct Trip {
    Place from;
    Place to;
    bool fastest;
};

// The ends of each trip must lie on different sides of the cut, which the two-map test checks. The
// long-distance test picks entries 0 and 4 by index, one by time and one by distance, so keep that
// in mind when reordering.
constexpr Trip kAcrossTheSplit[] = {
    {kRuggell, kBalzers, true}, {kBalzers, kEschen, true},  {kSchaan, kTriesenberg, true},
    {kMalbun, kSchaan, false},  {kEschen, kTriesen, false}, {kTriesenberg, kRuggell, false},
};

TEST_F(MapSetRoutingTest, RoutesAcrossTwoMapsTakeTheRoadsOfTheSingleMap) {
    for (const Trip& trip : kAcrossTheSplit) {
        const std::string what = std::string(trip.from.name) + " to " + trip.to.name + (trip.fastest ? " (time)" : "");
        const Search one = route(*single, trip.from, trip.to, SearchMode::Bidirectional, trip.fastest);
        const Search two = route(*split2, trip.from, trip.to, SearchMode::Bidirectional, trip.fastest);
        ASSERT_NE(one.route, nullptr) << what << ": " << one.message;
        ASSERT_NE(two.route, nullptr) << what << ": " << two.message;
        EXPECT_EQ(routeProblems(*two.route, false), "") << what;
        EXPECT_NE(two.route->head()->entry, two.route->tail()->entry) << what << " stays in one map";
        EXPECT_NEAR(two.route->totalDistance, one.route->totalDistance, one.route->totalDistance * 0.01) << what;
        // Stricter than the 1% on the distance: the segments must end at the very same points in
        // the same order, so the twin nodes at the border may add no extra step.
        EXPECT_EQ(nodePositions(*two.route), nodePositions(*one.route)) << what;
    }
}

// On the split card the access points are the twin nodes of the main roads
// at the border; on the single map they lie 20 km out, which on trips this
// short forces a detour: there the route need only be whole and legal.
TEST_F(MapSetRoutingTest, LongDistanceSearchStartsFromAccessPointsAndFindsTheRoute) {
    struct Case {
        const Card* card;
        // The highest cost allowed as a multiple of the bidirectional route. For a best of 1000
        // the split card accepts 990 to 1100 and the single map 990 to 10000.
        double worstRatio;
    };
    for (const Case c : {Case{split2, 1.10}, Case{single, 10.0}}) {
        for (const Trip& trip : {kAcrossTheSplit[0], kAcrossTheSplit[4]}) {
            const std::string what =
                std::string(trip.from.name) + " to " + trip.to.name + " on " + std::to_string(c.card->maps) + " map(s)";
            const Search plain = route(*c.card, trip.from, trip.to, SearchMode::Bidirectional, trip.fastest);
            const Search far = route(*c.card, trip.from, trip.to, SearchMode::LongDistance, trip.fastest);
            ASSERT_NE(plain.route, nullptr) << what << ": " << plain.message;
            ASSERT_NE(far.route, nullptr) << what << ": " << far.message;
            EXPECT_EQ(routeProblems(*far.route, false), "") << what;
            EXPECT_EQ(hopSegments(*far.route), 0) << what;
            // Both routes come from the same card, so element ids can be compared directly.
            // Whatever the access points do in between, the first and last roads must be those of
            // the plain search.
            EXPECT_EQ(far.route->head()->elementId(), plain.route->head()->elementId()) << what;
            EXPECT_EQ(far.route->tail()->elementId(), plain.route->tail()->elementId()) << what;
            const double metric = trip.fastest ? far.route->totalTime : far.route->totalDistance;
            const double best = trip.fastest ? plain.route->totalTime : plain.route->totalDistance;
            EXPECT_GE(metric, best * 0.99) << what;
            EXPECT_LE(metric, best * c.worstRatio) << what;
        }
    }
}

TEST_F(MapSetRoutingTest, RoutesThroughAMiddleMapHopOverItsTransitTableAndComeBackAsRoads) {
    // Entries are compared by address later on, so this has to come from the registry of the same
    // card that the routes are searched on.
    const MapEntry* middle = split3->registry.findMapByCountry(124);
    ASSERT_NE(middle, nullptr);
    for (const Trip& trip :
         {Trip{kRuggell, kBalzers, false}, Trip{kTriesen, kEschen, false}, Trip{kEschen, kBalzers, true}}) {
        for (const SearchMode mode : {SearchMode::Bidirectional, SearchMode::LongDistance}) {
            const std::string what = std::string(trip.from.name) + " to " + trip.to.name + " in mode " +
                                     std::to_string(static_cast<int>(mode));
            // The yardstick stays bidirectional even when the split card is searched in
            // long-distance mode.
            const Search one = route(*single, trip.from, trip.to, SearchMode::Bidirectional, trip.fastest);
            const Search three = route(*split3, trip.from, trip.to, mode, trip.fastest);
            ASSERT_NE(one.route, nullptr) << what << ": " << one.message;
            ASSERT_NE(three.route, nullptr) << what << ": " << three.message;
            // The three checks belong together: the search used a hop, none is left in the result,
            // and the result still passes through the middle map. So the hop was replaced by roads
            // of that map.
            EXPECT_GE(three.stats.transitHops, 1u) << what;
            EXPECT_EQ(hopSegments(*three.route), 0) << what;
            EXPECT_TRUE(visitsMap(*three.route, middle)) << what;
            EXPECT_EQ(routeProblems(*three.route, false), "") << what;
            const double metric = trip.fastest ? three.route->totalTime : three.route->totalDistance;
            const double best = trip.fastest ? one.route->totalTime : one.route->totalDistance;
            EXPECT_GE(metric, best * 0.99) << what;
            // Trips by time get more room than trips by distance: for a best of 1000, up to 1250
            // against 1100.
            EXPECT_LE(metric, best * (trip.fastest ? 1.25 : 1.10)) << what;
        }
    }
}

// Three small maps in a column: the route starts in the north one, hops
// over the middle one's transit table and ends in the south one.
TEST(TransitHops, AHopBecomesTheRoadsBetweenItsNodes) {
    // One road in the north and one in the south frame the middle links, so the expected count is
    // links + 2: 3 for one link and 4 for two.
    struct Case {
        int middleLinks;
        int expectedSegments;
    };
    for (const Case c : {Case{1, 3}, Case{2, 4}}) {
        TestMaps maps;
        TestMap north, middle, south;
        const uint32_t n0 = north.addNode(0, 0), n1 = north.addNode(0, 1);
        north.addRoad(road(n0, n1));
        north.setTwin(n1, 2);
        // Moves along the chain and ends as the exit node, while entryNode keeps the start. With
        // two links the chain stands in rows 1, 2 and 3.
        uint32_t m = middle.addNode(0, 1);
        const uint32_t entryNode = m;
        middle.setTwin(entryNode, 1);
        for (int i = 0; i < c.middleLinks; ++i) {
            const uint32_t next = middle.addNode(0, 2 + i);
            middle.addRoad(road(m, next));
            m = next;
        }
        middle.setTwin(m, 3);
        const uint32_t metres = 100 * static_cast<uint32_t>(c.middleLinks);
        // A table of two by two, row by row, with zeros from a node to itself. The other cells
        // carry the same number in the low and the high 16 bits: two links give 200 | (200 << 16)
        // = 13107400. The number must stay below 65536 to fit.
        middle.setTransit({entryNode, m}, {0, metres | (metres << 16), metres | (metres << 16), 0});
        // The first south node stands where the middle chain ends, in row 1 + links, so that the
        // two can be twins.
        const uint32_t s0 = south.addNode(0, 1 + c.middleLinks), s1 = south.addNode(0, 2 + c.middleLinks);
        south.addRoad(road(s0, s1));
        south.setTwin(s0, 2);
        // The first list holds the map's own country and the second its neighbours. They have to
        // agree with the numbers given to setTwin: north and south know only the middle map, so no
        // way leads past it.
        ASSERT_TRUE(north.write(maps.mapPath("north.map"), {1}, {2}));
        ASSERT_TRUE(middle.write(maps.mapPath("middle.map"), {2}, {1, 3}));
        ASSERT_TRUE(south.write(maps.mapPath("south.map"), {3}, {2}));
        ASSERT_EQ(maps.scan(), 3);
        RoutingMaps routing;
        routing.build(maps.registry());
        const MapEntry* northMap = maps.registry().findMapByCountry(1);
        const MapEntry* southMap = maps.registry().findMapByCountry(3);
        RouteRequest r = requestBetween(pickAtNode(*northMap, n0), pickAtNode(*southMap, s1));
        RouteSearch search(routing);
        ASSERT_EQ(search.compute(r, nullptr), SearchState::Done) << search.message();
        const std::unique_ptr<Route> route = search.takeResult();
        ASSERT_NE(route, nullptr);
        // Exactly one hop, however many roads the middle map has, since the table leads from entry
        // to exit in one step.
        EXPECT_EQ(search.stats().transitHops, 1u);
        EXPECT_EQ(route->count(), c.expectedSegments) << c.middleLinks << " link(s) in the middle";
        EXPECT_EQ(hopSegments(*route), 0);
        EXPECT_EQ(routeProblems(*route, false), "");
        EXPECT_EQ(route->head()->entry, northMap);
        EXPECT_EQ(route->tail()->entry, southMap);
    }
}

// Crossing into another map costs nothing of itself. From A in the north
// map to D in the south one, the way that crosses three times (A Q | Q R |
// R S | S D: 900 m, 90 s) beats the one that crosses once (A P | P D: 910 m,
// 91 s).
TEST(MapCrossings, ARouteCrossingThreeTimesBeatsALongerOneCrossingOnce) {
    TestMaps maps;
    TestMap north, south;
    const uint32_t a = north.addNode(0, 0), p = north.addNode(0, 1), q = north.addNode(1, 1);
    const uint32_t r = north.addNode(2, 1), s = north.addNode(3, 1);
    // The two ways differ by a single code unit, 30 + 15 + 15 + 30 = 90 against 30 + 61 = 91. The
    // winner crosses twice more, so a charge of more than 5 m or half a second per crossing would
    // already tip the result.
    north.addRoad(road(a, p, 30));
    north.addRoad(road(a, q, 30));
    north.addRoad(road(r, s, 15));
    for (const uint32_t twin : {p, q, r, s}) north.setTwin(twin, 2);
    // P, Q, R and S take the same grid places as in the north map; D exists only here.
    const uint32_t southP = south.addNode(0, 1), southQ = south.addNode(1, 1), southR = south.addNode(2, 1);
    const uint32_t southS = south.addNode(3, 1), d = south.addNode(2, 2);
    south.addRoad(road(southP, d, 61));
    south.addRoad(road(southQ, southR, 15));
    south.addRoad(road(southS, d, 30));
    for (const uint32_t twin : {southP, southQ, southR, southS}) south.setTwin(twin, 1);
    ASSERT_TRUE(north.write(maps.mapPath("north.map"), {1}, {2}));
    ASSERT_TRUE(south.write(maps.mapPath("south.map"), {2}, {1}));
    ASSERT_EQ(maps.scan(), 2);
    RoutingMaps routing;
    routing.build(maps.registry());
    const MapEntry* northMap = maps.registry().findMapByCountry(1);
    const MapEntry* southMap = maps.registry().findMapByCountry(2);
    for (const bool fastest : {false, true}) {
        RouteRequest request = requestBetween(pickAtNode(*northMap, a), pickAtNode(*southMap, d));
        request.mapsDiffer = true;
        request.fastest = fastest;
        RouteSearch search(routing);
        ASSERT_EQ(search.compute(request, nullptr), SearchState::Done) << search.message();
        const std::unique_ptr<Route> route = search.takeResult();
        ASSERT_NE(route, nullptr);
        // Hides the TestMaps of the same name until the end of the loop body. It lists the map of
        // each segment, so the comparison checks the number of segments and the order of the maps
        // at once.
        std::vector<const MapEntry*> maps;
        for (const RouteSegment* segment = route->head(); segment; segment = segment->next)
            maps.push_back(segment->entry);
        EXPECT_EQ(maps, (std::vector<const MapEntry*>{northMap, southMap, northMap, southMap})) << "time " << fastest;
        EXPECT_EQ(routeProblems(*route, false), "") << "time " << fastest;
    }
}

// A vehicle half way from A to B, heading for B; the destination D lies
// behind it (250 m back over A and W) or ahead over B and P (270 m). To go
// back it must first turn round the 300 m loop at B.
TEST(TurnAroundCost, AStartAgainstTheHeadingPaysForTheWayRound) {
    TestMaps maps;
    TestMap map;
    // The map lies in two rows, W A B below and D, P, Q above. All roads are 100 m except P-D with
    // 120 m, so going back costs 50 + 100 + 100 = 250 m and going ahead 50 + 100 + 120 = 270 m.
    const uint32_t w = map.addNode(0, 0), a = map.addNode(1, 0), b = map.addNode(2, 0);
    const uint32_t p = map.addNode(2, 1), q = map.addNode(3, 1), d = map.addNode(0, 1);
    map.addRoad(road(w, a));
    const uint32_t ab = map.addRoad(road(a, b));
    map.addRoad(road(w, d));
    map.addRoad(road(b, p));
    map.addRoad(road(p, q));
    map.addRoad(road(q, b));
    map.addRoad(road(p, d, 12));
    ASSERT_TRUE(map.write(maps.mapPath("turn.map")));
    ASSERT_EQ(maps.scan(), 1);
    RoutingMaps routing;
    routing.build(maps.registry());
    const MapEntry& entry = *maps.entry(0);

    // Without a valid heading the shorter way back over A wins; with it the loop is added to that
    // way, and the route must leave over B.
    struct Case {
        bool heading;
        uint32_t firstNode;
    };
    for (const Case c : {Case{false, a}, Case{true, b}}) {
        for (const bool fastest : {false, true}) {
            // The link is named through linkIndex because A also has the road to W, which was
            // added first.
            RouteRequest r = requestBetween(pickAtNode(entry, a, map.linkIndex(a, ab)), pickAtNode(entry, d));
            // Moves the start to the middle of AB. Both nodes share a row, so y can be taken from
            // either.
            r.origin.position = MapPoint{(map.position(a).x + map.position(b).x) / 2, map.position(a).y};
            // The direction of the road from A to B, along growing x. It agrees with the heading
            // set below, which makes A the end behind the vehicle.
            r.originDirection = MapPoint{TestMap::kSpacing, 0};
            r.fastest = fastest;
            r.headingValid = c.heading;
            // Fixed point with 4096 for 1.0: a sine of one and a cosine of zero are due east.
            r.headingSin = 4096;  // heading east, for B
            r.headingCos = 0;
            RouteSearch search(routing);
            ASSERT_EQ(search.compute(r, nullptr), SearchState::Done) << search.message();
            const std::unique_ptr<Route> route = search.takeResult();
            ASSERT_NE(route, nullptr);
            EXPECT_EQ(route->head()->node, c.firstNode) << "heading " << c.heading << ", time " << fastest;
            EXPECT_EQ(route->tail()->node, d);
        }
    }
}

}  // namespace
}  // namespace korvel::test
