// A drive along a real street of the demo card's map, with the scatter of a
// real receiver: the match stays on the driven street and the shown vehicle
// keeps close to the true position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>

#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/motion/MapRoads.h"
#include "navigation/motion/MotionModel.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/routing/RouteSearch.h"
#include "navigation/routing/RoutingFixture.h"
#include "navigation/routing/RoutingMaps.h"

namespace korvel::test {
namespace {

// The longitude difference is taken as double, so no int32_t subtraction can overflow, and is
// shrunk by the latitude's cosine, which latitudeCosFactor gives in 1/1024. Only a's latitude
// enters, so swapping two distant points changes the result slightly.
double metresBetween(MapPoint a, MapPoint b) {
    const double dx = (double(b.x) - a.x) * latitudeCosFactor(a.y) / 1024.0;
    return std::hypot(dx, double(b.y) - a.y) * kMetresPerUnit;
}

TEST(RealMapMotionTest, DriveAlongARealStreetStaysOnIt) {
    ScopedPageCache pageCache;
    AppEnvironment environment;
    environment.setRootFolder(demoCardFolder());
    MapRegistry registry(environment);
    registry.scanMaps();
    ASSERT_EQ(registry.count(), 1) << "the demo card's map is missing";

    MapRoads roads(registry);
    const RoadPick street = pickAt(registry, 47.1410, 9.5215);  // Vaduz
    ASSERT_TRUE(street.valid());
    std::vector<MapPoint> points;
    ASSERT_TRUE(roads.elementPoints(street, points));

    GpsFix fix;
    // The model is built on this fix object: the loop hands it a reading by overwriting the fields
    // of fix and then calling advanceOnRoute.
    MotionModel model(roads, fix);
    int fixes = 0, offStreet = 0;
    double worstGap = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const MapPoint a = points[i - 1], b = points[i];
        const double span = metresBetween(a, b);
        const int heading = geoBearing(a.x, a.y, b.x, b.y);
        // Each piece of the street starts again at 0, so one of 25 m gives fixes at 0, 10 and 20.
        // A piece of no length gives none, which also keeps the division by span from dividing by
        // zero.
        for (double along = 0; along < span; along += 10.0) {
            const double f = along / span;
            const MapPoint truth{a.x + static_cast<int32_t>((b.x - a.x) * f),
                                 a.y + static_cast<int32_t>((b.y - a.y) * f)};
            // A scatter of up to 4 m north and south, repeating every 3 fixes.
            const int32_t scatter = static_cast<int32_t>(((fixes % 3) - 1) * 4 / kMetresPerUnit);
            fix.longitude = truth.x;
            fix.latitude = truth.y + scatter;
            fix.heading = heading;
            // These are the published fields, written directly, so the raw values and the filter
            // in GpsFix::update() play no part. 10 m/s and 36 km/h are the same speed and must be
            // changed together.
            fix.speedMs = 10;
            fix.speedKmh = 36;
            fix.accuracy = 10;
            fix.quality = GpsFix::kFix3D;
            const MatchRecord& r = model.advanceOnRoute(0, true);
            ++fixes;
            // Leave out the street's ends, where the next street may take over.
            const bool inner = metresBetween(truth, points.front()) > 25 && metresBetween(truth, points.back()) > 25;
            // The street is one element, so a match on another offset counts as a miss just like
            // no match at all.
            if (inner && (r.state != MatchRecord::kOnRoad || r.candidate.hit.offset != street.hit.offset)) ++offStreet;
            if (inner) worstGap = std::max(worstGap, metresBetween(r.position, truth));
            // Ten steps of 100 ms fill the second until the next fix, in which a car at 10 m/s
            // covers the 10 m step of the loop.
            for (int k = 0; k < 10; ++k) model.advanceOnRoute(100, false);
        }
    }
    // Without any fix, offStreet and worstGap would keep their start value 0 and pass the two
    // checks below.
    ASSERT_GT(fixes, 3) << "the street is too short for a drive";
    EXPECT_EQ(offStreet, 0);
    EXPECT_LT(worstGap, 15.0);
}

// A drive along a computed route from Schaan to Vaduz through streets with
// side roads and parallel ones: a fix every 10 m at 10 m/s with up to 5 m
// of scatter, a stop of five fixes half way and a gap of three seconds
// without fixes. The match keeps to the route's roads.
TEST(RealMapMotionTest, DriveAlongAComputedRouteKeepsToIt) {
    ScopedPageCache pageCache;
    AppEnvironment environment;
    environment.setRootFolder(demoCardFolder());
    MapRegistry registry(environment);
    registry.scanMaps();
    ASSERT_EQ(registry.count(), 1) << "the demo card's map is missing";
    RoutingMaps routing;
    routing.build(registry);
    auto endpoint = [](const RoadPick& pick) {
        SearchEndpoint e;
        e.position = pick.hit.nearest;
        e.nodeId = pick.hit.firstNode;
        e.linkId = pick.hit.offset;
        e.mapEntry = pick.entry;
        return e;
    };
    RouteRequest request;
    request.origin = endpoint(pickAt(registry, 47.1650, 9.5088));
    request.destination = endpoint(pickAt(registry, 47.1410, 9.5215));
    // In metres, rounded up: 0.024 degrees of latitude are about 2.7 km and 0.0127 degrees of
    // longitude about 1 km here, so the points lie about 2.8 km apart.
    request.straightDistance = 3000;
    request.fastest = true;
    RouteSearch search(routing);
    ASSERT_EQ(search.compute(request, nullptr), SearchState::Done) << search.message();
    const std::unique_ptr<Route> route = search.takeResult();

    // The driven line: every segment's element in travel order.
    std::set<uint32_t> onRoute;
    std::vector<MapPoint> line;
    for (const RouteSegment* s = route->head(); s; s = s->next) {
        std::vector<MapPoint> points;
        s->map->readElementPolyline(s->elementId(), points);
        // The points come in the element's stored direction. A segment driven from the element's
        // other node needs them reversed, or the line would jump to the far end and run backwards.
        if (s->map->readElementStartNode(s->elementId()) != s->startNode) std::reverse(points.begin(), points.end());
        line.insert(line.end(), points.begin(), points.end());
        // Offsets alone tell the elements apart because the registry holds exactly one map.
        onRoute.insert(s->elementId());
    }
    MapRoads roads(registry);
    GpsFix fix;
    MotionModel model(roads, fix);
    std::mt19937 random(16);
    std::uniform_real_distribution<double> scatter(-5.0, 5.0);
    int fixes = 0, offRoute = 0, inner = 0;
    double total = 0;
    for (size_t i = 1; i < line.size(); ++i) total += metresBetween(line[i - 1], line[i]);
    double driven = 0;
    bool stopped = false, gapped = false;
    for (size_t i = 1; i < line.size(); ++i) {
        const MapPoint a = line[i - 1], b = line[i];
        const double span = metresBetween(a, b);
        // Two segments that meet at a node both bring its point, and the piece between the two
        // copies has no direction for a heading.
        if (span == 0) continue;
        const int heading = geoBearing(a.x, a.y, b.x, b.y);
        for (double along = 0; along < span; along += 10.0, driven += 10.0) {
            const double f = along / span;
            const MapPoint truth{a.x + static_cast<int32_t>((b.x - a.x) * f),
                                 a.y + static_cast<int32_t>((b.y - a.y) * f)};
            // Longitude units are shorter on the ground than latitude units, by the cosine of
            // about 0.68 here, so 5 m of scatter moves the fix at most about 3.4 m east or west.
            fix.longitude = truth.x + static_cast<int32_t>(scatter(random) / kMetresPerUnit);
            fix.latitude = truth.y + static_cast<int32_t>(scatter(random) / kMetresPerUnit);
            fix.heading = heading;
            fix.speedMs = 10;
            fix.speedKmh = 36;
            fix.accuracy = 10;
            fix.quality = GpsFix::kFix3D;
            const bool halfWay = driven > total / 2;
            // The condition is read again on each pass, so stopped may be set only after the loop:
            // set inside, it would end the stop after one fix.
            for (int repeat = 0; repeat < (halfWay && !stopped ? 5 : 1); ++repeat) {
                // The first of the five fixes still carries 10 m/s, the other four 0; the next
                // point of the drive sets the speeds again.
                if (repeat > 0) fix.speedMs = fix.speedKmh = 0;
                const MatchRecord& r = model.advanceOnRoute(0, true);
                ++fixes;
                if (driven > 50 && total - driven > 50) {
                    ++inner;
                    if (r.state != MatchRecord::kOnRoad || !onRoute.count(r.candidate.hit.offset)) ++offRoute;
                }
                for (int k = 0; k < 10; ++k) model.advanceOnRoute(100, false);
            }
            stopped = stopped || halfWay;
            if (driven > total * 3 / 4 && !gapped) {
                gapped = true;
                for (int k = 0; k < 30; ++k) model.advanceOnRoute(100, false);
            }
        }
    }
    ASSERT_GT(inner, 50) << "the route is too short for a drive";
    // At most one fix in twenty may be off the route. Multiplying avoids a rounded division: of
    // 119 fixes 5 may miss (100), but not 6 (120).
    EXPECT_LE(offRoute * 20, inner) << offRoute << " of " << inner << " fixes matched off the route";
}

// The real map keeps speed limits and tunnels on its routing links: a tunnel
// link and a link with a limit read back as such, and the branches at a
// junction are the node's other links, each starting at the node.
TEST(RealMapMotionTest, RoadInfoAndBranchesComeFromTheRoutingLinks) {
    ScopedPageCache pageCache;
    AppEnvironment environment;
    environment.setRootFolder(demoCardFolder());
    MapRegistry registry(environment);
    registry.scanMaps();
    ASSERT_EQ(registry.count(), 1) << "the demo card's map is missing";
    const MapEntry& entry = *registry.entry(0);
    const MapFile& map = *entry.mapFile;
    MapRoads roads(registry);

    auto pickOf = [&](uint32_t offset) {
        RoadPick pick;
        pick.entry = &entry;
        pick.hit.map = &map;
        pick.hit.offset = offset;
        pick.hit.firstNode = map.readElementStartNode(offset);
        return pick;
    };
    bool tunnel = false, limit = false, junction = false;
    // Runs until one link of each kind was found, so the tunnel check covers the links up to
    // there, not necessarily the whole map.
    for (uint32_t n = 0; n < entry.routeGraph->nodeCount() && !(tunnel && limit && junction); ++n) {
        LinkList links;
        if (!entry.routeGraph->readNode(n, links)) continue;
        for (int i = 0; i < links.count; ++i) {
            const LinkRecord& link = links.links[static_cast<size_t>(i)].link;
            // The top bit of linkId is no part of the element's offset: 0x80001234 and 0x00001234
            // name the same element.
            const uint32_t offset = link.linkId & 0x7FFFFFFF;
            // Keeps only elements that start at this node, so that the element's first point is
            // the junction and firstNode is n.
            if (map.readElementStartNode(offset) != n) continue;
            const RoadInfo info = roads.roadInfo(pickOf(offset));
            EXPECT_EQ(info.tunnel, entry.roadAttributes->bitB(link)) << offset;
            tunnel = tunnel || info.tunnel;
            limit = limit || info.speedLimitKmh >= 20;
            if (junction || links.count < 3) continue;
            junction = true;
            std::vector<Branch> branches;
            // With false the branches are those at the element's start, here node n; the checks
            // below rely on it.
            roads.branchesAt(pickOf(offset), false, branches);
            EXPECT_EQ(static_cast<int>(branches.size()), links.count - 1);
            std::vector<MapPoint> points;
            ASSERT_TRUE(roads.elementPoints(pickOf(offset), points));
            for (const Branch& b : branches) {
                EXPECT_NE(b.pick.hit.offset, offset);
                EXPECT_EQ(b.pick.hit.nearest, points.front()) << "a branch starts at the junction";
            }
        }
    }
    EXPECT_TRUE(tunnel) << "the extract has tunnels";
    EXPECT_TRUE(limit) << "the extract has speed limits";
    EXPECT_TRUE(junction);
}

}  // namespace
}  // namespace korvel::test
