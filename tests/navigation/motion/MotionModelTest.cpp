#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/events/AppEvents.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RouteSegment.h"
#include "navigation/motion/FollowedRoute.h"
#include "navigation/motion/MotionModel.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/routing/RouteListener.h"

namespace korvel {
namespace {

// Near Vaduz: a world unit is 0.1852 m north and about 0.126 m east.
constexpr int32_t kOriginX = 5712000;
constexpr int32_t kOriginY = 28284000;

MapPoint metresFromOrigin(double east, double north) {
    const double eastUnits = east / kMetresPerUnit * 1024.0 / latitudeCosFactor(kOriginY);
    return {kOriginX + static_cast<int32_t>(std::lround(eastUnits)),
            kOriginY + static_cast<int32_t>(std::lround(north / kMetresPerUnit))};
}

MapPoint planarDelta(MapPoint a, MapPoint b) {
    return {static_cast<int32_t>((int64_t{b.x} - a.x) * latitudeCosFactor(a.y) >> 10), b.y - a.y};
}

double metresBetween(MapPoint a, MapPoint b) {
    const MapPoint d = planarDelta(a, b);
    return std::hypot(double(d.x), double(d.y)) * kMetresPerUnit;
}

// Straight two-point roads, searched by projection like the map query.
class FakeRoads : public MotionRoads {
public:
    struct Road {
        MapPoint a, b;
        uint8_t direction = 3;
        RoadInfo info;
        // The road lies in a second map.
        bool otherMap = false;
        std::string street{};
    };
    // Road i runs from node 2i + 1 at its first point to node 2i + 2.
    static uint32_t firstNodeOf(size_t road) { return static_cast<uint32_t>(2 * road + 1); }

    uint32_t add(Road road) {
        roads.push_back(road);
        return static_cast<uint32_t>(roads.size());
    }

    int findNear(MapPoint at, int32_t radius, RoadPick* out, int capacity) const override {
        int count = 0;
        for (size_t i = 0; i < roads.size() && count < capacity; ++i) {
            const Road& r = roads[i];
            const MapPoint ab = planarDelta(r.a, r.b), aq = planarDelta(r.a, at);
            const double len2 = double(ab.x) * ab.x + double(ab.y) * ab.y;
            const double f = std::clamp((double(aq.x) * ab.x + double(aq.y) * ab.y) / len2, 0.0, 1.0);
            const MapPoint nearest{r.a.x + static_cast<int32_t>(std::lround((int64_t{r.b.x} - r.a.x) * f)),
                                   r.a.y + static_cast<int32_t>(std::lround((int64_t{r.b.y} - r.a.y) * f))};
            const MapPoint gap = planarDelta(nearest, at);
            const auto d2 = static_cast<uint64_t>(int64_t{gap.x} * gap.x + int64_t{gap.y} * gap.y);
            if (d2 > uint64_t(int64_t{radius} * radius)) continue;
            RoadPick& pick = out[count++];
            pick.entry = entryOf(i);
            pick.hit = NearRoadHit{};
            pick.hit.firstPoint = r.a;
            pick.hit.lastPoint = r.b;
            pick.hit.nearest = nearest;
            pick.hit.query = at;
            pick.hit.squaredDistance = d2;
            pick.hit.segmentVector = ab;
            pick.hit.segmentIndex = 1;
            pick.hit.direction = r.direction;
            pick.hit.offset = static_cast<uint32_t>(i + 1);
            pick.hit.firstNode = firstNodeOf(i);
        }
        return count;
    }
    bool elementPoints(const RoadPick& pick, std::vector<MapPoint>& points) const override {
        const Road& r = roads.at(pick.hit.offset - 1);
        points = {r.a, r.b};
        return true;
    }
    RoadInfo roadInfo(const RoadPick& pick) const override { return roads.at(pick.hit.offset - 1).info; }
    // Roads meet where an end point of one is an end point of another.
    void branchesAt(const RoadPick& element, bool atLastPoint, std::vector<Branch>& out) const override {
        out.clear();
        const Road& own = roads.at(element.hit.offset - 1);
        const MapPoint node = atLastPoint ? own.b : own.a;
        for (size_t i = 0; i < roads.size(); ++i) {
            const Road& r = roads[i];
            if (i + 1 == element.hit.offset || (r.a != node && r.b != node)) continue;
            Branch b;
            b.pick.entry = entryOf(i);
            b.pick.hit.offset = static_cast<uint32_t>(i + 1);
            b.pick.hit.firstNode = firstNodeOf(i);
            b.pick.hit.firstPoint = r.a;
            b.pick.hit.lastPoint = r.b;
            b.pick.hit.direction = r.direction;
            b.pick.hit.segmentIndex = 1;
            b.forward = r.a == node;
            const MapPoint v = planarDelta(node, b.forward ? r.b : r.a);
            const double len = std::hypot(double(v.x), double(v.y));
            b.direction = {static_cast<int32_t>(std::lround(v.x * 4096 / len)),
                           static_cast<int32_t>(std::lround(v.y * 4096 / len))};
            b.carsMayLeave = r.direction == 3 || r.direction == (b.forward ? 1 : 2);
            out.push_back(b);
        }
    }
    bool sameStreetName(const RoadPick& a, const RoadPick& b) const override {
        const std::string& name = roads.at(a.hit.offset - 1).street;
        return !name.empty() && name == roads.at(b.hit.offset - 1).street;
    }
    const MapEntry* entryOf(size_t road) const { return roads[road].otherMap ? &otherEntry : &entry; }

    std::vector<Road> roads;
    MapEntry entry{nullptr};
    MapEntry otherEntry{nullptr};
};

class MotionModelTest : public ::testing::Test {
protected:
    // A fix `east` and `north` metres from the origin, driving at `speedMs`.
    void setFix(double east, double north, float speedMs, int heading = 90, int accuracy = 10) {
        const MapPoint p = metresFromOrigin(east, north);
        fix.longitude = p.x;
        fix.latitude = p.y;
        fix.speedMs = speedMs;
        fix.speedKmh = speedMs * 3.6f;
        fix.heading = heading;
        fix.accuracy = accuracy;
        fix.quality = GpsFix::kFix3D;
    }
    // One second of frames after a fix at the given place.
    const MatchRecord& drive(MotionModel& model, double east, double north, float speedMs, int heading = 90,
                             int accuracy = 10) {
        setFix(east, north, speedMs, heading, accuracy);
        model.advanceOnRoute(0, true);
        for (int i = 0; i < 9; ++i) model.advanceOnRoute(100, false);
        return model.advanceOnRoute(100, false);
    }
    uint32_t roadEast(double north, uint8_t code = 3, RoadInfo info = {}) {
        return roads.add({metresFromOrigin(-2000, north), metresFromOrigin(2000, north), code, info});
    }

    FakeRoads roads;
    GpsFix fix;
};

TEST_F(MotionModelTest, FirstFixIsMatchedAtOnce) {
    roadEast(0);
    MotionModel model(roads, fix);
    setFix(0, 8, 10);
    const MatchRecord& r = model.advanceOnRoute(0, true);
    EXPECT_EQ(r.state, MatchRecord::kOnRoad);
    EXPECT_EQ(r.candidate.hit.offset, 1u);
    EXPECT_NEAR(metresBetween(r.position, metresFromOrigin(0, 0)), 0.0, 0.5);
}

TEST_F(MotionModelTest, FixFarOffEveryRoadIsFreeUnlessAccuracyUnknown) {
    roadEast(0);
    struct Case {
        int accuracy;
        int32_t state;
    };
    for (const Case c : {Case{10, MatchRecord::kFree}, Case{-1, MatchRecord::kOnRoad}}) {
        MotionModel model(roads, fix);
        EXPECT_EQ(drive(model, 0, 60, 10, 90, c.accuracy).state, c.state) << "accuracy " << c.accuracy;
    }
}

TEST_F(MotionModelTest, WrongWayAgainstOneWayRoadStaysFree) {
    roadEast(0, 1);  // one way towards the east
    MotionModel model(roads, fix);
    // Heading west on an east-bound one-way road: the direction rule frees it.
    EXPECT_EQ(drive(model, 0, 3, 10, 270).state, MatchRecord::kFree);
}

TEST_F(MotionModelTest, ParallelRoadNeedsClearlyBetterScoreOrRepeatedFixes) {
    // Fixes on a parallel, unconnected road: a small score gain switches only
    // after the approach counter (1 fix to arm it, 10 to fill it); a gain of
    // 0.5 or more after the switch counter's 5 fixes.
    struct Case {
        double north;
        int fixes;
    };
    for (const Case c : {Case{20, 11}, Case{36, 5}}) {
        FakeRoads pair;
        pair.add({metresFromOrigin(-2000, 0), metresFromOrigin(2000, 0), 3, {}});
        pair.add({metresFromOrigin(-2000, c.north), metresFromOrigin(2000, c.north), 3, {}});
        MotionModel model(pair, fix);
        ASSERT_EQ(drive(model, 0, 2, 10).candidate.hit.offset, 1u);
        int fixes = 0;
        while (drive(model, 10.0 * ++fixes, c.north, 10, 90, -1).candidate.hit.offset == 1u && fixes < 30) {}
        EXPECT_EQ(fixes, c.fixes) << "parallel road " << c.north << " m away";
    }
}

TEST_F(MotionModelTest, LeaveCounterFreesAfterFiveFixesAndJoiningIsAtOnce) {
    roadEast(0);
    MotionModel model(roads, fix);
    drive(model, 0, 0, 10);
    int fixes = 0;
    while (drive(model, 10.0 * ++fixes, 60, 10).state == MatchRecord::kOnRoad && fixes < 20) {}
    EXPECT_EQ(fixes, 5);
    EXPECT_EQ(drive(model, 100, 2, 10).state, MatchRecord::kOnRoad);
}

TEST_F(MotionModelTest, VehicleBehindTheMatchCatchesUpInOneSecond) {
    roadEast(0);
    MotionModel model(roads, fix);
    drive(model, 0, 0, 10);
    const MapPoint start = model.record().position;
    ASSERT_NEAR(metresBetween(start, metresFromOrigin(10, 0)), 0.0, 0.5);
    // The new match lies 30 m ahead and the vehicle drives at 10 m/s.
    setFix(40, 0, 10);
    model.advanceOnRoute(0, true);
    EXPECT_NEAR(model.startSpeed(), 70.0f, 1.0f);
    // Slowing by 60 m/s² it has come 27.5 m after half a second, and 40 m,
    // at 10 m/s again, after one.
    for (int i = 0; i < 5; ++i) model.advanceOnRoute(100, false);
    EXPECT_NEAR(metresBetween(start, model.record().position), 27.5, 0.5);
    for (int i = 0; i < 5; ++i) model.advanceOnRoute(100, false);
    EXPECT_NEAR(metresBetween(start, model.record().position), 40.0, 0.5);
    // Then on at the GPS speed, also when the next fix is late.
    for (int i = 0; i < 10; ++i) model.advanceOnRoute(100, false);
    EXPECT_NEAR(metresBetween(start, model.record().position), 50.0, 0.5);
}

TEST_F(MotionModelTest, TunnelKeepsTheVehicleMovingWithoutFixes) {
    struct Case {
        float speedMs;
        int32_t limitKmh;
        float expected;
    };
    const Case cases[] = {{8, 80, 22.22f}, {8, 30, 8.33f}, {8, 0, 13.8f}, {25, 80, 25.0f}};
    for (const Case& c : cases) {
        FakeRoads tunnel;
        tunnel.add({metresFromOrigin(-2000, 0), metresFromOrigin(2000, 0), 3, RoadInfo{c.limitKmh, true}});
        MotionModel model(tunnel, fix);
        setFix(0, 0, c.speedMs);
        model.advanceOnRoute(0, true);
        for (int i = 0; i < 10; ++i) model.advanceOnRoute(100, false);
        ASSERT_TRUE(model.record().tunnel);
        fix.quality = 0;
        model.reset(true);
        EXPECT_NEAR(model.startSpeed(), c.expected, 0.05f) << c.speedMs << " m/s, limit " << c.limitKmh;
        const MapPoint before = model.record().position;
        for (int i = 0; i < 10; ++i) model.advanceOnRoute(100, false);
        EXPECT_NEAR(metresBetween(before, model.record().position), c.expected, 0.5);
    }
}

TEST_F(MotionModelTest, LostFixWithoutGuidanceDropsTheMatch) {
    roadEast(0);
    MotionModel model(roads, fix);
    drive(model, 0, 0, 10);
    model.reset(false);
    EXPECT_EQ(model.record().state, MatchRecord::kNone);
    EXPECT_EQ(drive(model, 10, 0, 10).state, MatchRecord::kOnRoad);
}

TEST_F(MotionModelTest, AdventureModeGlidesStraightToTheFix) {
    MotionModel model(roads, fix);
    setFix(0, 0, 0);
    model.advanceFree(0, true);
    for (int i = 0; i < 10; ++i) model.advanceFree(100, false);
    setFix(20, 0, 0);
    model.advanceFree(0, true);
    for (int i = 0; i < 10; ++i) model.advanceFree(100, false);
    EXPECT_NEAR(metresBetween(model.record().position, metresFromOrigin(20, 0)), 0.0, 0.5);
    // The heading turns towards east smoothly, not at once.
    EXPECT_GT(model.record().heading, 45.0f);
    EXPECT_LT(model.record().heading, 90.0f);
}

// Posted application events, recorded.
class RecordingPoster : public AppEventPoster {
public:
    RecordingPoster() : AppEventPoster(nullptr) {}
    int notify(int code, intptr_t param) override {
        events.emplace_back(code, param);
        return 1;
    }
    std::vector<std::pair<int, intptr_t>> events;
};

TEST_F(MotionModelTest, AtTheEndOfARoadTheVehicleTakesTheBranchAhead) {
    // A road east ends at a junction; one branch leads on north-east, one
    // back south-west. Without a heading the vehicle keeps its direction:
    // north-east, unless that branch is one-way towards the junction. (The
    // vehicle covers 10 m in the first second and 15 m in the next.)
    struct Case {
        uint8_t northCode;
        uint32_t expected;
    };
    for (const Case c : {Case{3, 2}, Case{2, 3}}) {
        FakeRoads junction;
        junction.add({metresFromOrigin(-2000, 0), metresFromOrigin(0, 0), 3, {}});
        junction.add({metresFromOrigin(0, 0), metresFromOrigin(500, 2000), c.northCode, {}});
        junction.add({metresFromOrigin(-500, -2000), metresFromOrigin(0, 0), 3, {}});
        MotionModel model(junction, fix);
        setFix(-15, 0, 10);
        model.advanceOnRoute(0, true);
        ASSERT_EQ(model.record().candidate.hit.offset, 1u);
        fix.heading = -1;
        for (int i = 0; i < 20; ++i) model.advanceOnRoute(100, false);
        EXPECT_EQ(model.record().candidate.hit.offset, c.expected) << int(c.northCode);
        const MapPoint at = model.record().position;
        EXPECT_GT(metresBetween(metresFromOrigin(0, 0), at), 5.0) << int(c.northCode);
        EXPECT_EQ(at.y > kOriginY, c.expected == 2) << int(c.northCode);
    }
}

TEST_F(MotionModelTest, EnteringAnotherMapPostsTheCountryOnce) {
    FakeRoads border;
    border.add({metresFromOrigin(-2000, 0), metresFromOrigin(0, 0), 3, {}});
    FakeRoads::Road beyond{metresFromOrigin(0, 0), metresFromOrigin(2000, 0), 3, {}};
    beyond.otherMap = true;
    border.add(beyond);
    RecordingPoster poster;
    MotionModel model(border, fix, false, &poster);
    setFix(-15, 0, 10);
    model.advanceOnRoute(0, true);
    EXPECT_TRUE(poster.events.empty()) << "the first match is no change";
    for (int second = 1; second <= 3; ++second) drive(model, -15 + 10 * second, 0, 10);
    EXPECT_EQ(model.record().candidate.entry, &border.otherEntry);
    EXPECT_EQ(poster.events, (std::vector<std::pair<int, intptr_t>>{{kEventCountryChanged, 0xFFFF}}))
        << "a map without countries posts 0xFFFF";
}

// A route the test lays out segment by segment, with the monitor on one of
// them; it records who listens to its route events.
class LaidRoute : public FollowedRoute {
public:
    // `count` segments on elements that no fake road has.
    explicit LaidRoute(size_t count) : segments(count) {
        for (size_t k = 0; k < count; ++k) {
            segments[k].link.linkId = static_cast<uint32_t>(1000 + k);
            if (k > 0) segments[k].previous = &segments[k - 1];
            if (k + 1 < count) segments[k].next = &segments[k + 1];
        }
    }
    // Segment k travels road `road` of `roads` along its points or against them.
    void travel(size_t k, const FakeRoads& roads, uint32_t road, bool alongPoints) {
        RouteSegment& s = segments[k];
        s.entry = roads.entryOf(road - 1);
        s.link.linkId = road;
        const uint32_t first = FakeRoads::firstNodeOf(road - 1);
        s.startNode = alongPoints ? first : first + 1;
        s.node = alongPoints ? first + 1 : first;
    }
    const RouteSegment* monitoredSegment() const override { return monitored; }
    void addListener(RouteListener* l) override { listeners.push_back(l); }
    void removeListener(RouteListener* l) override { std::erase(listeners, l); }

    std::vector<RouteSegment> segments;
    const RouteSegment* monitored = nullptr;
    std::vector<RouteListener*> listeners;
};

TEST_F(MotionModelTest, MatchTellsItsSegmentOfTheFollowedRoute) {
    // The vehicle drives east on road 1. The route has 23 segments and the
    // monitor is on segment 11; the match is looked for from 10 segments back
    // to 10 ahead, on a segment that runs the way the vehicle drives.
    roadEast(0);
    roadEast(500);
    struct Case {
        const char* what;
        size_t segment;
        bool alongPoints;
        bool guided;
        bool found;
    };
    const Case cases[] = {
        {"monitor's own segment", 11, true, true, true},
        {"10 ahead", 21, true, true, true},
        {"11 ahead", 22, true, true, false},
        {"10 back", 1, true, true, true},
        {"11 back", 0, true, true, false},
        {"segment against the driving direction", 11, false, true, false},
        {"guidance idle", 11, true, false, false},
    };
    for (const Case& c : cases) {
        LaidRoute route(23);
        route.travel(c.segment, roads, 1, c.alongPoints);
        route.travel(5, roads, 2, true);  // another road of the route
        route.monitored = c.guided ? &route.segments[11] : nullptr;
        MotionModel model(roads, fix, false, nullptr, &route);
        const MatchRecord& r = drive(model, 0, 3, 10);
        ASSERT_EQ(r.candidate.hit.offset, 1u) << c.what;
        EXPECT_EQ(r.routeSegment, c.found ? &route.segments[c.segment] : nullptr) << c.what;
    }
}

TEST_F(MotionModelTest, RouteEventsSetAndClearTheSegmentOfTheMatch) {
    roadEast(0);
    LaidRoute route(3);
    route.travel(1, roads, 1, true);
    {
        MotionModel model(roads, fix, false, nullptr, &route);
        ASSERT_EQ(route.listeners, (std::vector<RouteListener*>{&model}));
        EXPECT_EQ(model.eventMask, RouteEvent::RerouteStarted | RouteEvent::RouteRemoved | RouteEvent::GuidanceStarted);
        ASSERT_EQ(drive(model, 0, 3, 10).routeSegment, nullptr) << "no guidance yet";
        // Guidance starts on a route through the matched road.
        route.monitored = &route.segments[0];
        model.onRouteEvent(RouteEvent::GuidanceStarted);
        EXPECT_EQ(model.record().routeSegment, &route.segments[1]);
        EXPECT_EQ(model.switchCounter().threshold, 10);
        model.onRouteEvent(RouteEvent::RerouteStarted);
        EXPECT_EQ(model.record().routeSegment, nullptr);
        EXPECT_EQ(model.switchCounter().threshold, 5);
    }
    EXPECT_TRUE(route.listeners.empty());
}

TEST_F(MotionModelTest, AtAJunctionTheSameStreetGoesFirstWhenItPointsNearlyAhead) {
    // Main Street ends at a junction where a road goes on straight east and
    // another bends off to the north-east. The vehicle drives east.
    struct Case {
        double bendDegrees;
        const char* bendStreet;
        uint32_t expected;
    };
    const Case cases[] = {
        {25, "Main Street", 2},  // the street goes on 25 degrees off: followed
        {40, "Main Street", 3},  // 40 degrees off is too far: straight on
        {25, "Hill Road", 3},    // another street: straight on
    };
    for (const Case& c : cases) {
        const double a = c.bendDegrees * M_PI / 180;
        FakeRoads junction;
        junction.add({metresFromOrigin(-2000, 0), metresFromOrigin(0, 0), 3, {}, false, "Main Street"});
        junction.add({metresFromOrigin(0, 0),
                      metresFromOrigin(2000 * std::cos(a), 2000 * std::sin(a)),
                      3,
                      {},
                      false,
                      c.bendStreet});
        junction.add({metresFromOrigin(0, 0), metresFromOrigin(2000, 0), 3, {}, false, "Station Road"});
        MotionModel model(junction, fix);
        setFix(-15, 0, 10);
        model.advanceOnRoute(0, true);
        ASSERT_EQ(model.record().candidate.hit.offset, 1u);
        for (int i = 0; i < 20; ++i) model.advanceOnRoute(100, false);
        EXPECT_EQ(model.record().candidate.hit.offset, c.expected) << c.bendDegrees << " " << c.bendStreet;
    }
}

}  // namespace
}  // namespace korvel
