// Drives on the demo card's map fed as a receiver sends them: NMEA sentences
// through the receiver into the GPS fix, and from there into the motion
// model, as on the device. A drive along a computed route through a tunnel,
// with scatter and a stop, follows the route segment by segment and keeps
// moving where the tunnel swallows the fixes; the recordings of real
// receivers, which lie far off the map, give free positions at the fix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../positioning/NmeaTestSentences.h"
#include "../routing/RoutingFixture.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/motion/FollowedRoute.h"
#include "navigation/motion/MapRoads.h"
#include "navigation/motion/MotionModel.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/positioning/NmeaReceiver.h"
#include "navigation/routing/RouteListener.h"
#include "navigation/routing/RouteSearch.h"
#include "navigation/routing/RoutingMaps.h"

namespace korvel::test {
namespace {

double metresBetween(MapPoint a, MapPoint b) {
    const double dx = (double(b.x) - a.x) * latitudeCosFactor(a.y) / 1024.0;
    return std::hypot(dx, double(b.y) - a.y) * kMetresPerUnit;
}

// A world unit is a ten-thousandth of an arc minute: "ddmm.mmmm".
std::string nmeaAngle(int32_t units, int degreeDigits) {
    const int32_t magnitude = std::abs(units);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%02d.%04d", degreeDigits, magnitude / 600000, magnitude % 600000 / 10000,
                  magnitude % 10000);
    return text;
}

// What a receiver sends in one second: GGA, GSA and the RMC that closes the
// second; without a position the sentences of a receiver that lost its fix.
std::string secondOfSentences(int second, const MapPoint* at, double speedMs, int heading) {
    char time[32];
    std::snprintf(time, sizeof time, "%02d%02d%02d.00", 10 + second / 3600, second / 60 % 60, second % 60);
    if (!at) {
        return nmeaSentence(std::string("GPGGA,") + time + ",,,,,0,00,,,M,,M,,") +
               nmeaSentence("GPGSA,A,1,,,,,,,,,,,,,,,") +
               nmeaSentence(std::string("GPRMC,") + time + ",V,,,,,,,131226,,,N");
    }
    const std::string lat = nmeaAngle(at->y, 2) + (at->y >= 0 ? ",N" : ",S");
    const std::string lon = nmeaAngle(at->x, 3) + (at->x >= 0 ? ",E" : ",W");
    char motion[48];
    std::snprintf(motion, sizeof motion, "%.2f,%d.0", speedMs * 3.6 / 1.8532, heading);
    return nmeaSentence(std::string("GPGGA,") + time + "," + lat + "," + lon + ",1,08,1.0,455.0,M,48.0,M,,") +
           nmeaSentence("GPGSA,A,3,02,05,07,12,13,15,20,24,,,,,1.8,1.0,1.5") +
           nmeaSentence(std::string("GPRMC,") + time + ",A," + lat + "," + lon + "," + motion + ",131226,,,A");
}

// The route monitor as the motion model sees it: it moves on to the segment
// the last match lay on.
class MonitorStandIn : public FollowedRoute {
public:
    const RouteSegment* monitoredSegment() const override { return current; }
    const RouteSegment* current = nullptr;
};

// The map screen's part: a new fix is matched, a lost one resets the model
// (keeping it moving, as a route is followed), and ten frames a second.
class Screen {
public:
    Screen(MotionModel& model, const GpsFix& fix) : model_(model), fix_(fix) {}
    const MatchRecord& second() {
        const bool valid = fix_.quality >= GpsFix::kFix2D;
        if (!valid && wasValid_) model_.reset(true);
        wasValid_ = valid;
        model_.advanceOnRoute(0, valid);
        for (int i = 0; i < 9; ++i) model_.advanceOnRoute(100, false);
        return model_.advanceOnRoute(100, false);
    }

private:
    MotionModel& model_;
    const GpsFix& fix_;
    bool wasValid_ = false;
};

class NmeaDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment.setRootFolder(demoCardFolder());
        registry.scanMaps();
        ASSERT_EQ(registry.count(), 1) << "the demo card's map is missing";
    }

    ScopedPageCache pageCache;
    AppEnvironment environment;
    MapRegistry registry{environment};
};

// The longest tunnel link of the map, as a pick on its element.
RoadPick longestTunnel(const MapEntry& entry, const MotionRoads& roads) {
    const MapFile& map = *entry.mapFile;
    RoadPick best;
    double bestLength = 0;
    for (uint32_t n = 0; n < entry.routeGraph->nodeCount(); ++n) {
        LinkList links;
        if (!entry.routeGraph->readNode(n, links)) continue;
        for (int i = 0; i < links.count; ++i) {
            const LinkRecord& link = links.links[static_cast<size_t>(i)].link;
            const uint32_t offset = link.linkId & 0x7FFFFFFF;
            if (!entry.roadAttributes->bitB(link) || map.readElementStartNode(offset) != n) continue;
            RoadPick pick;
            pick.entry = &entry;
            pick.hit.map = &map;
            pick.hit.offset = offset;
            pick.hit.firstNode = n;
            std::vector<MapPoint> points;
            if (!roads.elementPoints(pick, points)) continue;
            double length = 0;
            for (size_t k = 1; k < points.size(); ++k) length += metresBetween(points[k - 1], points[k]);
            if (length > bestLength) {
                bestLength = length;
                best = pick;
            }
        }
    }
    return best;
}

// A road pick about `metres` on from one end of `element`, taking the
// straightest branch at every junction.
RoadPick pickBeyond(const MapRoads& roads, RoadPick element, bool atLastPoint, double metres) {
    std::vector<MapPoint> points;
    if (!roads.elementPoints(element, points) || points.size() < 2) return {};
    MapPoint heading = atLastPoint ? MapPoint{points.back().x - points[points.size() - 2].x,
                                              points.back().y - points[points.size() - 2].y}
                                   : MapPoint{points[0].x - points[1].x, points[0].y - points[1].y};
    double along = 0;
    for (int hops = 0; hops < 20; ++hops) {
        std::vector<Branch> branches;
        roads.branchesAt(element, atLastPoint, branches);
        const Branch* straightest = nullptr;
        for (const Branch& b : branches) {
            if (!straightest ||
                int64_t{b.direction.x} * heading.x + int64_t{b.direction.y} * heading.y >
                    int64_t{straightest->direction.x} * heading.x + int64_t{straightest->direction.y} * heading.y)
                straightest = &b;
        }
        if (!straightest || !roads.elementPoints(straightest->pick, points)) return {};
        if (!straightest->forward) std::reverse(points.begin(), points.end());
        for (size_t k = 1; k < points.size(); ++k) {
            along += metresBetween(points[k - 1], points[k]);
            if (along < metres) continue;
            RoadPick found[1];
            return roads.findNear(points[k], 50, found, 1) == 1 ? found[0] : RoadPick{};
        }
        element = straightest->pick;
        atLastPoint = straightest->forward;
        heading = {points.back().x - points[points.size() - 2].x, points.back().y - points[points.size() - 2].y};
    }
    return {};
}

SearchEndpoint endpointOf(const RoadPick& pick) {
    SearchEndpoint e;
    e.position = pick.hit.nearest;
    e.nodeId = pick.hit.firstNode;
    e.linkId = pick.hit.offset;
    e.mapEntry = pick.entry;
    return e;
}

// A point of the driven line and the segment of the route it lies on.
struct LinePoint {
    MapPoint at;
    const RouteSegment* segment;
};

std::vector<LinePoint> drivenLine(const Route& route) {
    std::vector<LinePoint> line;
    for (const RouteSegment* s = route.head(); s; s = s->next) {
        std::vector<MapPoint> points;
        s->map->readElementPolyline(s->elementId(), points);
        if (s->map->readElementStartNode(s->elementId()) != s->startNode) std::reverse(points.begin(), points.end());
        for (const MapPoint& p : points) line.push_back({p, s});
    }
    return line;
}

TEST_F(NmeaDriveTest, DriveThroughATunnelFollowsTheRouteAndKeepsMovingWithoutFixes) {
    MapRoads roads(registry);
    const MapEntry& entry = *registry.entry(0);
    const RoadPick tunnel = longestTunnel(entry, roads);
    ASSERT_TRUE(tunnel.valid()) << "the extract has tunnels";
    const RoadPick from = pickBeyond(roads, tunnel, false, 600);
    const RoadPick to = pickBeyond(roads, tunnel, true, 600);
    ASSERT_TRUE(from.valid() && to.valid());

    RoutingMaps routing;
    routing.build(registry);
    RouteRequest request;
    request.origin = endpointOf(from);
    request.destination = endpointOf(to);
    request.straightDistance = static_cast<uint32_t>(metresBetween(from.hit.nearest, to.hit.nearest));
    request.fastest = true;
    RouteSearch search(routing);
    ASSERT_EQ(search.compute(request, nullptr), SearchState::Done) << search.message();
    const std::unique_ptr<Route> route = search.takeResult();
    const std::vector<LinePoint> line = drivenLine(*route);
    const bool throughTunnel = std::any_of(
        line.begin(), line.end(), [&](const LinePoint& p) { return p.segment->elementId() == tunnel.hit.offset; });
    ASSERT_TRUE(throughTunnel) << "the route avoids the tunnel";

    GpsFix fix;
    NmeaReceiver receiver(&fix);
    MonitorStandIn monitor;
    monitor.current = route->head();
    MotionModel model(roads, fix, false, nullptr, &monitor);
    Screen screen(model, fix);

    // 15 m/s with up to 4 m of scatter; a stop of five seconds a third of the
    // way; no fixes from 30 m into the tunnel to its end.
    constexpr double kSpeed = 15.0;
    std::mt19937 random(44);
    std::uniform_real_distribution<double> scatter(-4.0, 4.0);
    double total = 0;
    for (size_t i = 1; i < line.size(); ++i) total += metresBetween(line[i - 1].at, line[i].at);
    int second = 0, inner = 0, offRoute = 0, withoutSegment = 0, lostSeconds = 0;
    double driven = 0, intoTunnel = 0, slowestInTunnel = 1e9;
    bool stopped = false, guided = false;
    MapPoint lastShown;
    for (size_t i = 1; i < line.size(); ++i) {
        const MapPoint a = line[i - 1].at, b = line[i].at;
        const double span = metresBetween(a, b);
        const bool inTunnel = line[i].segment->elementId() == tunnel.hit.offset;
        if (!inTunnel) intoTunnel = 0;
        const int heading = span > 0 ? geoBearing(a.x, a.y, b.x, b.y) : 0;
        for (double along = 0; along < span; along += kSpeed, driven += kSpeed) {
            const double f = along / span;
            const MapPoint truth{a.x + static_cast<int32_t>((b.x - a.x) * f),
                                 a.y + static_cast<int32_t>((b.y - a.y) * f)};
            const bool lost = inTunnel && intoTunnel > 30;
            if (inTunnel) intoTunnel += kSpeed;
            const bool stopHere = !stopped && driven > total / 3;
            for (int repeat = 0; repeat < (stopHere ? 6 : 1); ++repeat) {
                const MapPoint seen{truth.x + static_cast<int32_t>(scatter(random) / kMetresPerUnit),
                                    truth.y + static_cast<int32_t>(scatter(random) / kMetresPerUnit)};
                receiver.feed(secondOfSentences(second++, lost ? nullptr : &seen, repeat == 0 ? kSpeed : 0, heading));
                const MatchRecord& r = screen.second();
                if (!guided && r.state == MatchRecord::kOnRoad) {
                    // Guidance starts once the vehicle is on the road.
                    model.onRouteEvent(RouteEvent::GuidanceStarted);
                    guided = true;
                }
                if (r.routeSegment) monitor.current = r.routeSegment;
                // The receiver itself keeps its last fix for a few seconds
                // after losing it; after that the vehicle goes on alone.
                if (lost && ++lostSeconds > 5)
                    slowestInTunnel = std::min(slowestInTunnel, metresBetween(lastShown, r.position));
                lastShown = r.position;
                if (lost || r.state == MatchRecord::kNone || driven < 60 || total - driven < 60) continue;
                ++inner;
                if (r.state != MatchRecord::kOnRoad) {
                    ++offRoute;
                    continue;
                }
                const bool onRouteRoad = std::any_of(line.begin(), line.end(), [&](const LinePoint& p) {
                    return p.segment->elementId() == r.candidate.hit.offset;
                });
                if (!onRouteRoad) ++offRoute;
                if (!r.routeSegment) ++withoutSegment;
            }
            stopped = stopped || stopHere;
        }
    }
    ASSERT_GT(inner, 40) << "the drive is too short";
    ASSERT_GT(lostSeconds, 10) << "the tunnel is too short for a section without fixes";
    EXPECT_LE(offRoute * 20, inner) << offRoute << " of " << inner << " fixes matched off the route's roads";
    EXPECT_LE(withoutSegment * 10, inner) << withoutSegment << " of " << inner << " matches without a route segment";
    // Without fixes in the tunnel the vehicle goes on at no less than the
    // tunnel speed (13.8 m/s) every second.
    EXPECT_GT(slowestInTunnel, 13.5);
    // The monitor went along with the matches to the route's end.
    int left = 0;
    for (const RouteSegment* s = monitor.current; s; s = s->next) ++left;
    EXPECT_LE(left, 3);
}

TEST_F(NmeaDriveTest, RealReceiverRecordingsOffTheMapGiveFreePositionsAtTheFix) {
    MapRoads roads(registry);
    const std::filesystem::path folder = std::filesystem::path(KORVEL_SOURCE_DIR) / "tests/fixtures/nmea";
    int logs = 0, positions = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".log") continue;
        ++logs;
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        GpsFix fix;
        NmeaReceiver receiver(&fix);
        MotionModel model(roads, fix);
        Screen screen(model, fix);
        // A frame after every sentence.
        std::string text = bytes.str();
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size() - 1);
            receiver.feed(std::string_view(text).substr(start, end + 1 - start));
            start = end + 1;
            const MatchRecord& r = screen.second();
            if (r.state == MatchRecord::kNone) continue;
            ++positions;
            EXPECT_EQ(r.state, MatchRecord::kFree) << file.path().filename();
            EXPECT_FALSE(r.candidate.valid()) << file.path().filename();
            if (fix.quality >= GpsFix::kFix2D) {
                EXPECT_EQ(r.position, (MapPoint{fix.longitude, fix.latitude})) << file.path().filename();
            }
        }
    }
    EXPECT_GT(logs, 20);
    EXPECT_GT(positions, 100);
}

}  // namespace
}  // namespace korvel::test
