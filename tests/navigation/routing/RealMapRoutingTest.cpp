// Routes between real places of Liechtenstein on the demo card's map: they
// exist, are connected and legal, and cost at most a few per cent more than
// the cheapest path a plain Dijkstra finds between the same junctions.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RoutingFixture.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/NearestRoad.h"
#include "navigation/routing/RouteFinder.h"
#include "support/ToolRun.h"

namespace korvel::test {
namespace {

// Drives the route finder over one real converted map and checks what comes back, first through
// the library and then through the routetool program. The fixture opens the card once for its
// whole suite and each test builds its own finder on the shared registry. The place-to-place test
// passes each route through withRoute to checkAgainstReference, which compares it with an
// independent search. The last test stands outside the fixture, because it needs page caches of
// its own sizes.
struct Place {
    const char* name;
    double lat;
    double lon;
};

// The order matters: the alternatives test picks its two ends by index, 3 for Vaduz and 5 for
// Triesen.
constexpr Place kPlaces[] = {
    {"Ruggell", 47.2406, 9.5276}, {"Eschen", 47.2110, 9.5220},      {"Schaan", 47.1650, 9.5088},
    {"Vaduz", 47.1410, 9.5215},   {"Triesenberg", 47.1180, 9.5430}, {"Triesen", 47.1070, 9.5270},
    {"Balzers", 47.0662, 9.5006}, {"Malbun", 47.1020, 9.6090},
};

class RealMapRoutingTest : public ::testing::Test {
protected:
    // Runs once for the suite, so the map is scanned only once. The environment must have its root
    // folder before the registry scans, and teardown deletes in the reverse order of creation
    // because the registry was built on the environment.
    static void SetUpTestSuite() {
        pageCache = new ScopedPageCache();
        environment = new AppEnvironment();
        environment->setRootFolder(demoCardFolder());
        registry = new MapRegistry(*environment);
        registry->scanMaps();
    }
    static void TearDownTestSuite() {
        delete registry;
        delete environment;
        delete pageCache;
    }

    // A failed ASSERT here keeps the test body from running, so the tests can use entry 0 without
    // checking for it.
    void SetUp() override { ASSERT_EQ(registry->count(), 1) << "the demo card's map is missing"; }

    // Routes between two places and hands the route to `check`; a test
    // failure when there is none.
    template <typename Check>
    void withRoute(const Place& from, const Place& to, const RouteOptions& options, uint32_t alternative, Check check) {
        host.options = options;
        RouteFinder finder(*registry, host);
        finder.setOrigin(pickAt(*registry, from.lat, from.lon));
        finder.setDestinationRoad(pickAt(*registry, to.lat, to.lon));
        finder.request().alternativeIndex = alternative;
        // A non-zero result is the failure's message id. ADD_FAILURE does not stop the test, so
        // one missing route does not hide the results of the other pairs.
        if (finder.computeRouteAndWait(60000) != 0) {
            ADD_FAILURE() << "no route from " << from.name << " to " << to.name << ": " << finder.lastFailure();
            return;
        }
        // The finder is local to this call, so check must not keep a reference to the route after
        // it returns.
        check(*finder.currentRoute());
    }

    // Checks a route against the reference between its first and last
    // junction (the end segments are partly used and fixed by the ends).
    void checkAgainstReference(const Route& r, Metric metric, const char* what, double& worst) {
        EXPECT_EQ(routeProblems(r, false), "") << what;
        // With fewer than three segments nothing lies between the two end segments, so there is no
        // cost to compare.
        if (r.count() < 3) return;
        const MapEntry& entry = *r.head()->entry;
        LinkList last;
        ASSERT_TRUE(entry.routeGraph->readNode(r.tail()->startNode, last));
        // The reference search needs its exit as a position in the link list of the tail's start
        // node, so the tail's element id is looked up there.
        const int exit = last.indexOfSegment(r.tail()->elementId());
        const double reference =
            referenceCost(entry, r.head()->node, r.head()->linkIndex, r.tail()->startNode, exit, metric, false);
        const double cost = pathCost(r.head()->next, r.tail(), metric);
        ASSERT_GE(reference, 0) << what;
        // The reference is a lower bound: a route that seems cheaper means the two sides count
        // costs differently. The small term absorbs floating-point rounding.
        EXPECT_GE(cost + 1e-6, reference) << what;
        // For example, a cost of 103 against a reference of 100 gives 1.03 and stays under the
        // limit of 105. A reference of 0 counts as 1.0 to avoid dividing by it.
        worst = std::max(worst, reference > 0 ? cost / reference : 1.0);
        EXPECT_LE(cost, reference * 1.05) << what;
    }

    static ScopedPageCache* pageCache;
    static AppEnvironment* environment;
    static MapRegistry* registry;
    RecordingHost host;
};

ScopedPageCache* RealMapRoutingTest::pageCache = nullptr;
AppEnvironment* RealMapRoutingTest::environment = nullptr;
MapRegistry* RealMapRoutingTest::registry = nullptr;

TEST_F(RealMapRoutingTest, RoutesBetweenPlacesAreLegalAndNearlyOptimal) {
    const RouteOptions quickest{.mode = RouteMode::Fastest};
    const RouteOptions shortest{.mode = RouteMode::Shortest};
    double worstTime = 1, worstDistance = 1;
    for (const Place& from : kPlaces) {
        for (const Place& to : kPlaces) {
            // Both loops refer into the same array, so equal addresses mean the same place. The 8
            // places leave 56 ordered pairs, each routed in two modes.
            if (&from == &to) continue;
            const std::string what = std::string(from.name) + " -> " + to.name;
            withRoute(from, to, quickest, 0,
                      [&](const Route& r) { checkAgainstReference(r, Metric::Time, what.c_str(), worstTime); });
            withRoute(from, to, shortest, 0, [&](const Route& r) {
                checkAgainstReference(r, Metric::Distance, (what + " shortest").c_str(), worstDistance);
            });
        }
    }
    std::printf("worst ratio to the reference: time %.4f, distance %.4f\n", worstTime, worstDistance);
}

TEST_F(RealMapRoutingTest, AlternativesTakeOtherWays) {
    host.options = RouteOptions{.mode = RouteMode::Fastest};
    RouteFinder finder(*registry, host);
    const Place& from = kPlaces[3];
    const Place& to = kPlaces[5];
    finder.setOrigin(pickAt(*registry, from.lat, from.lon));
    finder.setDestinationRoad(pickAt(*registry, to.lat, to.lon));
    std::vector<std::vector<uint32_t>> ways;
    // Only the alternative index changes between rounds; the ends set above stay in the request.
    // The ASSERT leaves the test on a failure, so the comparisons below find three entries in
    // ways.
    for (uint32_t alternative = 0; alternative < 3; ++alternative) {
        finder.request().alternativeIndex = alternative;
        ASSERT_EQ(finder.computeRouteAndWait(60000), 0u) << alternative << ": " << finder.lastFailure();
        EXPECT_EQ(routeProblems(*finder.currentRoute(), false), "") << alternative;
        std::vector<uint32_t> links;
        for (const RouteSegment* s = finder.currentRoute()->head(); s; s = s->next) links.push_back(s->elementId());
        ways.push_back(links);
    }
    // Alternatives may share roads; only the complete sequences of element ids have to differ, in
    // each of the three pairings.
    EXPECT_NE(ways[0], ways[1]);
    EXPECT_NE(ways[1], ways[2]);
    EXPECT_NE(ways[0], ways[2]);
}

// The map's one turn restriction (relation 106 of the extract): a route
// from the middle of its from link to the middle of its to link goes round.
TEST_F(RealMapRoutingTest, RealTurnRestrictionIsHonoured) {
    const MapEntry& entry = *registry->entry(0);
    const RoadAttributes& a = *entry.roadAttributes;
    uint32_t fromLink = 0, toLink = 0;
    // Zero in toLink means nothing found yet, and both loops stop at the first link that carries a
    // restriction.
    for (uint32_t n = 0; n < entry.routeGraph->nodeCount() && !toLink; ++n) {
        LinkList links;
        ASSERT_TRUE(entry.routeGraph->readNode(n, links));
        for (int i = 0; i < links.count && !toLink; ++i) {
            const LinkRecord& link = links.links[static_cast<size_t>(i)].link;
            if (a.restrictionCount(link) == 0) continue;
            toLink = link.linkId & 0x7FFFFFFF;
            // The low four bits of the code are the index of the link driven before this one, in
            // the same node's list: a code ending in hex 21 gives index 1. The mask drops the top
            // bit so that the ids compare equal to pick offsets and element ids.
            fromLink = links.links[a.restrictionCode(link, 0) & 15].link.linkId & 0x7FFFFFFF;
        }
    }
    ASSERT_NE(toLink, 0u) << "the converted map carries no restriction";
    host.options = RouteOptions{.mode = RouteMode::Fastest};
    RouteFinder finder(*registry, host);
    const RoadPick from = findNearestRoad(*registry, entry.mapFile->elementPointAtPercent(fromLink, 50), 100);
    const RoadPick to = findNearestRoad(*registry, entry.mapFile->elementPointAtPercent(toLink, 50), 100);
    // If a midpoint snapped to a neighbouring road, the route would not exercise the restriction
    // and the test would pass for nothing.
    ASSERT_EQ(from.hit.offset, fromLink);
    ASSERT_EQ(to.hit.offset, toLink);
    finder.setOrigin(from);
    finder.setDestinationRoad(to);
    ASSERT_EQ(finder.computeRouteAndWait(60000), 0u) << finder.lastFailure();
    EXPECT_EQ(routeProblems(*finder.currentRoute(), false), "");
    // Looks at each pair of consecutive segments; the two links may both occur, but not one
    // directly after the other.
    for (const RouteSegment* s = finder.currentRoute()->head(); s && s->next; s = s->next)
        EXPECT_FALSE(s->elementId() == fromLink && s->next->elementId() == toLink);
}

TEST_F(RealMapRoutingTest, RoutetoolPrintsTheRoute) {
    const std::string tool = std::string(KORVEL_BINARY_DIR) + "/bin/routetool ";
    // Returns the tool's exit status, or -1 when it did not exit normally. Only standard output
    // lands in out, which is cleared first because the callers reuse it.
    auto run = [&](const std::string& arguments, std::string& out) {
        FILE* pipe = popen((tool + arguments + " 2>/dev/null").c_str(), "r");
        char buffer[4096];
        size_t got;
        out.clear();
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    ASSERT_EQ(run(demoCardFolder() + " --from 47.2406,9.5276 --to 47.0662,9.5006", out), 0) << out;
    unsigned metres = 0, seconds = 0;
    int segments = 0;
    // The result 3 counts the converted numbers, so a summary line of another shape fails here
    // before its values are used.
    ASSERT_EQ(std::sscanf(out.c_str(), "route %u m %u s %d segments", &metres, &seconds, &segments), 3) << out;
    EXPECT_GT(metres, 18000u);
    EXPECT_LT(metres, 30000u);
    EXPECT_GT(seconds, 600u);
    // One summary line plus one line per segment: 40 segments make 41 line ends.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), segments + 1);
    EXPECT_NE(out.find("\nsegment "), std::string::npos);

    const std::string map = demoCardFolder() + "/maps/LIE_OSM.map";
    EXPECT_EQ(run(map + " --from 47.1410,9.5215 --to 47.1020,9.6090 --shortest --avoid-tolls", out), 0) << out;
    // Status 1 means the arguments were understood but no route came of them, with the reason on
    // standard output.
    EXPECT_EQ(run(map + " --from 47.1410,9.5215 --to 47.1410,9.5215", out), 1);
    EXPECT_EQ(out, "no route: origin and destination are closer than 10 m\n");
    EXPECT_EQ(run(map + " --from 40.0,9.5 --to 47.1410,9.5215", out), 1);
    EXPECT_EQ(out.rfind("no route: ", 0), 0u) << out;
    // Status 2 stands for unusable arguments: here a missing destination, then two modes at once,
    // then a destination that is not a coordinate pair.
    EXPECT_EQ(run(map + " --from 47.1,9.5", out), 2);
    EXPECT_EQ(run(map + " --from 47.1,9.5 --to 47.2,9.5 --shortest --pedestrian", out), 2);
    EXPECT_EQ(run(map + " --from 47.1,9.5 --to north", out), 2);
}

// Without a mode the tool routes the quickest way, on a card given as its
// folder or as its Korvel folder alike.
TEST_F(RealMapRoutingTest, RoutetoolRoutesTheQuickestWayByDefault) {
    const std::string korvel = demoCardFolder();
    const std::string card = std::filesystem::path(korvel).parent_path().string();
    const std::vector<std::string> trip = {"--from", "47.2406,9.5276", "--to", "47.0662,9.5006"};
    auto summary = [&](const std::string& folder, const char* mode) {
        std::vector<std::string> arguments = {folder};
        arguments.insert(arguments.end(), trip.begin(), trip.end());
        // An empty mode adds no argument at all, which is what makes the tool fall back to its
        // default.
        if (*mode) arguments.push_back(mode);
        const ToolResult r = runTool("routetool", arguments);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return r.out.substr(0, r.out.find('\n'));
    };
    const std::string quickest = summary(korvel, "--quickest");
    // If both modes gave the same line, the default could match either and the checks below would
    // prove nothing.
    EXPECT_NE(quickest, summary(korvel, "--shortest")) << "the trip must tell the two modes apart";
    EXPECT_EQ(summary(korvel, ""), quickest);
    EXPECT_EQ(summary(card, ""), quickest);
}

// A page cache far smaller than the map (32 pages against about 90) keeps
// evicting pages the search still passes through: the route across the
// country must come out the same as with the whole map cached.
TEST(PageCacheBudget, AMapLargerThanTheCacheRoutesTheSame) {
    // Each call builds its own cache, registry and finder. The cache is declared first and so
    // destroyed last, after the objects that read through it.
    auto route = [](int pages) {
        ScopedPageCache cache(pages);
        AppEnvironment environment;
        environment.setRootFolder(demoCardFolder());
        MapRegistry registry(environment);
        registry.scanMaps();
        RecordingHost host;
        host.options = RouteOptions{.mode = RouteMode::Fastest};
        RouteFinder finder(registry, host);
        finder.setOrigin(pickAt(registry, 47.2406, 9.5276));
        finder.setDestinationRoad(pickAt(registry, 47.0662, 9.5006));
        // A fatal ASSERT cannot be used in a lambda that returns a value, so a missing route is
        // reported here and returned as distance 0.
        EXPECT_EQ(finder.computeRouteAndWait(60000), 0) << pages << " pages: " << finder.lastFailure();
        return finder.currentRoute() ? finder.currentRoute()->totalDistance : 0u;
    };
    const uint32_t cached = route(PageCache::kDefaultCapacity);
    // Without this bound two failed runs would both return 0 and compare as equal.
    EXPECT_GT(cached, 20000u);
    EXPECT_EQ(route(32), cached);
}

}  // namespace
}  // namespace korvel::test
