// Re-routes on the demo card's real map: a vehicle that left the route
// from Schaan to Vaduz some 200 m to the side is led back onto it, and
// the way back costs little more than a fresh route from there.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RoutingFixture.h"
#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "navigation/routing/RouteSearch.h"
#include "navigation/routing/RoutingMaps.h"

namespace korvel::test {
namespace {

// Leads a vehicle beside an earlier route back onto it and measures the result against a newly
// searched route. Picks become endpoints here, request() joins two of them, and search() runs the
// request and keeps the message. The test searches the old route first, hands it to the second
// search in rejoin mode and then runs a plain search from the same place. The old route has to
// stay alive while the rejoin search works on it.
SearchEndpoint endpointOf(const RoadPick& pick) {
    SearchEndpoint e;
    e.position = pick.hit.nearest;
    e.nodeId = pick.hit.firstNode;
    e.linkId = pick.hit.offset;
    e.mapEntry = pick.entry;
    return e;
}

// The page cache is declared first, so it is built before the registry and the routing data and
// destroyed after them.
class RealMapRejoinTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment.setRootFolder(demoCardFolder());
        registry.scanMaps();
        ASSERT_EQ(registry.count(), 1) << "the demo card's map is missing";
        routing.build(registry);
    }

    RouteRequest request(const RoadPick& from, const RoadPick& to) const {
        RouteRequest r;
        r.origin = endpointOf(from);
        r.destination = endpointOf(to);
        r.straightDistance = static_cast<int32_t>(RouteSearch::estimateDistance(
            r.origin.position.x, r.origin.position.y, r.destination.position.x, r.destination.position.y));
        r.fastest = true;
        return r;
    }
    // The message is copied out because the search object ends here; the route passes to the
    // caller and is null on failure.
    std::unique_ptr<Route> search(RouteRequest& r) {
        RouteSearch s(routing);
        s.compute(r, nullptr);
        message = s.message();
        return s.takeResult();
    }

    ScopedPageCache pageCache;
    AppEnvironment environment;
    MapRegistry registry{environment};
    RoutingMaps routing;
    std::string message;
};

TEST_F(RealMapRejoinTest, AVehicleBesideTheRouteIsLedBackOntoIt) {
    const RoadPick schaan = pickAt(registry, 47.1650, 9.5088);
    const RoadPick vaduz = pickAt(registry, 47.1410, 9.5215);
    // About 200 m east and west of the road between the two.
    const double offsets[] = {0.0027, -0.0027};
    for (double offset : offsets) {
        SCOPED_TRACE(offset);
        RouteRequest first = request(schaan, vaduz);
        std::unique_ptr<Route> old = search(first);
        ASSERT_NE(old, nullptr) << message;
        // Noted before the rejoin, because the new route is expected to end with this same segment
        // object and not with a copy.
        const RouteSegment* oldTail = old->tail();
        const RouteSegment* middle = old->head();
        // Goes a third of the way along: with 30 segments it stops at the one with index 10.
        for (int i = 0; i < old->count() / 3 && middle->next; ++i) middle = middle->next;
        const MapPoint at =
            middle->bounds.isUnset() ? schaan.hit.nearest : MapPoint{middle->bounds.minX, middle->bounds.minY};
        const RoadPick beside = pickAt(registry, unitsToDegreesD(at.y), unitsToDegreesD(at.x) + offset);
        ASSERT_TRUE(beside.valid());

        RouteRequest rejoin = request(beside, vaduz);
        rejoin.mode = SearchMode::RejoinNear;
        rejoin.oldRoute = old.get();
        rejoin.oldHead = old->head();
        rejoin.hasOldRoute = true;
        std::unique_ptr<Route> back = search(rejoin);
        ASSERT_NE(back, nullptr) << message;
        EXPECT_EQ(routeProblems(*back, false), "");
        EXPECT_EQ(back->tail(), oldTail) << "the route ends on the old one";
        EXPECT_TRUE(back->head()->flags & SegmentFlags::RejoinDetour);

        RouteRequest fresh = request(beside, vaduz);
        std::unique_ptr<Route> direct = search(fresh);
        ASSERT_NE(direct, nullptr) << message;
        // The fixed 30 leaves room on short trips: a direct 400 allows 530, a direct 40 allows 80.
        EXPECT_LE(back->totalTime, direct->totalTime * 5 / 4 + 30) << "rejoining costs little more than a fresh route";
    }
}

}  // namespace
}  // namespace korvel::test
