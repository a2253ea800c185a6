// The route monitor on drawn routes: progress from the motion model's match,
// the patience before a re-route, arrival, the simulated drive with its
// announcements and the restart after a replaced route.
#include <gtest/gtest.h>

#include "GuidanceFakes.h"
#include "GuidanceScenario.h"
#include "geometry/WorldUnits.h"
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/routing/RouteListener.h"
#include "navigation/session/RouteFollower.h"

namespace korvel::test {
namespace {

// A long main road from A to a crossroads at B, about 3 km east; the route
// turns left there to C, `rowsToC` cells of 111 m north.
std::string longApproach(int rowsToC) {
    const std::string pad(40, ' ');
    std::string drawing = pad + "C\n";
    for (int i = 1; i < rowsToC; ++i) drawing += "\n";
    return drawing + "A" + std::string(39, ' ') + "B   D\n" + pad + "E\n";
}

class RouteMonitorTest : public ::testing::Test {
protected:
    explicit RouteMonitorTest(int rowsToC = 4)
        : scenario(longApproach(rowsToC), {{"ABD", "Main"}, {"CBE", "Cross"}}), route(scenario.route("ABC")) {
        host.origin = scenario.at('A');
        host.destination = scenario.at('C');
    }

    // The motion model's match on a segment of the route (null: off it).
    void matchAt(MapPoint position, const RouteSegment* segment, MatchRecord::State state = MatchRecord::kOnRoad) {
        matched.state = state;
        matched.position = position;
        matched.routeSegment = segment;
        handOver();
    }

    void setFix(int quality, float speedKmh, int previousQuality = 3) {
        gps.quality = quality;
        gps.previousQuality = previousQuality;
        gps.speedKmh = speedKmh;
        handOver();
    }

    // The reading and the match as the navigation session hands them over.
    void handOver() { monitor.setReading(gps, &matched); }

    // Drives the simulation to its end; false when it never arrives.
    bool driveToTheEnd() {
        monitor.simulateRoute(*route);
        monitor.startSimulation();
        for (int i = 0; i < 5000 && monitor.stateFlags() != 0; ++i) monitor.update(500);
        return host.arrivals == 1;
    }

    Scenario scenario;
    std::unique_ptr<Route> route;
    RecordingGuidanceHost host;
    RecordingVoice voice;
    RouteMonitor monitor{host, voice, nullptr};
    PositionSample gps;
    MatchRecord matched;
};

const char* const kCrossroadsForReroute =
    "    C\n"
    "A   B   D   F\n"
    "    E\n";

MapPoint between(MapPoint a, MapPoint b) {
    return {a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2};
}

TEST_F(RouteMonitorTest, FollowsTheMatchAlongTheRoute) {
    monitor.startGuidance(*route);
    setFix(3, 50);
    matchAt(between(scenario.at('A'), scenario.at('B')), route->head());
    // The first update is a full step even after 10 ms.
    EXPECT_TRUE(monitor.update(10, false));
    const GuidanceDisplay shown = monitor.takeDisplay();
    ASSERT_TRUE(shown.info.has_value());
    const int32_t half = static_cast<int32_t>(route->head()->lengthMetres) / 2;
    EXPECT_NEAR(monitor.distanceToManeuver(), half, 2);
    EXPECT_NEAR(monitor.remainingDistance(), half + static_cast<int32_t>(route->tail()->lengthMetres), 2);
    const GuidanceInfo& info = *shown.info;
    EXPECT_EQ(info.currentRoadName, "Main");
    EXPECT_EQ(info.nextRoadName, "Cross");
    EXPECT_EQ(info.speedKmh, 50);
    EXPECT_EQ(info.distanceToManeuver % 10, 0);
    EXPECT_EQ(monitor.maneuverSegment(), route->head());
    EXPECT_EQ(host.events.front(), RouteEvent::GuidanceInstruction);
    // Between ticks nothing is published.
    monitor.update(10);
    EXPECT_FALSE(monitor.takeDisplay().info.has_value());
}

// The match is read as it stands when guidance steps: a new route taken
// within the step (the old one freed) has moved the motion model's match
// onto it, and guidance goes on along the new route, not the old one.
TEST_F(RouteMonitorTest, FollowsTheMatchAsItStandsAtTheStep) {
    monitor.startGuidance(*route);
    setFix(3, 50);
    matchAt(between(scenario.at('A'), scenario.at('B')), route->head());
    monitor.update(1000);
    ASSERT_EQ(monitor.currentSegment(), route->head());

    std::unique_ptr<Route> replacement = scenario.route("ABC");
    monitor.startGuidance(*replacement);
    matched.routeSegment = replacement->tail();
    matched.position = between(scenario.at('B'), scenario.at('C'));
    route.reset();
    monitor.update(1000);
    EXPECT_EQ(monitor.currentSegment(), replacement->tail());
    EXPECT_EQ(host.recalculations, 0);
}

// Guidance handed no reading yet, or whose reading was withdrawn (the
// session ended), waits as it does without a fix: it neither moves along the
// route nor leaves it, and direct guidance measures nothing.
TEST_F(RouteMonitorTest, WithoutAReadingGuidanceWaitsAsWithoutAFix) {
    monitor.startGuidance(*route);
    for (int i = 0; i < 20; ++i) monitor.update(1000);
    EXPECT_EQ(monitor.distanceFromStart(), 0);

    setFix(3, 50);
    matchAt(scenario.at('E'), nullptr);
    monitor.setReading({}, nullptr);
    for (int i = 0; i < 20; ++i) monitor.update(1000);
    EXPECT_EQ(host.recalculations, 0);
    EXPECT_EQ(host.arrivals, 0);
    EXPECT_TRUE(monitor.stateFlags() & MonitorState::OnRoute);

    RouteMonitor direct{host, voice, nullptr};
    direct.startDirectGuidance(scenario.at('A'), scenario.at('D'));
    direct.update(1000);
    EXPECT_EQ(direct.remainingDistance(), 0) << "nothing measured";
    EXPECT_EQ(host.arrivals, 0);
}

// Guidance publishes where it has the vehicle before it tells anyone: a
// listener hearing of the next maneuver, or the request for a new route once
// the vehicle left, reads the snapshot of that moment. A snapshot taken
// earlier stays as it was; a step that changes nothing publishes nothing.
TEST(RouteMonitorSnapshot, IsPublishedBeforeTheMonitorTellsAndStaysAsTaken) {
    Scenario scenario(longApproach(4), {{"ABD", "Main"}, {"CBE", "Cross"}});
    const std::unique_ptr<Route> route = scenario.route("ABC");
    struct Host : RecordingGuidanceHost {
        void notifyListeners(const RouteEventRecord& record) override {
            RecordingGuidanceHost::notifyListeners(record);
            if (record.event == RouteEvent::GuidanceInstruction) heard.push_back(*monitor->vehicleOnRoute());
        }
        void recalculate() override {
            RecordingGuidanceHost::recalculate();
            heard.push_back(*monitor->vehicleOnRoute());
        }
        const RouteMonitor* monitor = nullptr;
        std::vector<VehicleOnRoute> heard;
    } host;
    host.origin = scenario.at('A');
    host.destination = scenario.at('C');
    RecordingVoice voice;
    RouteMonitor monitor(host, voice, nullptr);
    host.monitor = &monitor;
    EXPECT_FALSE(monitor.vehicleOnRoute()->following());

    monitor.startGuidance(*route);
    const std::shared_ptr<const VehicleOnRoute> started = monitor.vehicleOnRoute();
    EXPECT_EQ(*started, (VehicleOnRoute{MonitorState::OnRoute, route->head(), nullptr}));

    PositionSample gps{3, 3, 50, 90, between(scenario.at('A'), scenario.at('B')), 0};
    MatchRecord matched;
    matched.state = MatchRecord::kOnRoad;
    matched.position = gps.position;
    matched.routeSegment = route->head();
    monitor.setReading(gps, &matched);
    monitor.update(10, false);
    ASSERT_EQ(host.heard.size(), 1u);
    EXPECT_EQ(host.heard[0].maneuverSegment, route->head()) << "published before the maneuver is told";
    EXPECT_EQ(started->maneuverSegment, nullptr) << "a snapshot taken stays as it was";
    const std::shared_ptr<const VehicleOnRoute> stepped = monitor.vehicleOnRoute();
    monitor.update(10);
    EXPECT_EQ(monitor.vehicleOnRoute(), stepped) << "nothing changed";

    // Off the route with a fix that has just become good: it leaves at once.
    gps = {3, 1, 60, 90, scenario.at('E'), 0};
    matched.position = scenario.at('E');
    matched.routeSegment = nullptr;
    monitor.setReading(gps, &matched);
    monitor.update(1000);
    ASSERT_EQ(host.heard.size(), 2u);
    EXPECT_FALSE(host.heard[1].following());
    EXPECT_EQ(host.heard[1].currentSegment, nullptr);
}

TEST_F(RouteMonitorTest, PatienceOffTheRouteDependsOnSpeed) {
    struct Case {
        float speedKmh;
        int previousQuality;
        int ticks;
    };
    // Four ticks of patience from 50 km/h, five from 10, eight below; a fix
    // that has just become good re-routes at once.
    const Case cases[] = {{60, 3, 5}, {50, 3, 5},   {49.9f, 3, 6}, {30, 3, 6},
                          {10, 3, 6}, {9.9f, 3, 9}, {5, 3, 9},     {60, 1, 1}};
    for (const Case& c : cases) {
        host.recalculations = 0;
        monitor.startGuidance(*route);
        setFix(3, c.speedKmh, c.previousQuality);
        matchAt(scenario.at('E'), nullptr);
        int ticks = 0;
        while (host.recalculations == 0 && ticks < 20) {
            monitor.update(1000);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.speedKmh << " km/h";
        EXPECT_TRUE(monitor.stateFlags() & MonitorState::Stopped);
        EXPECT_EQ(monitor.currentSegment(), nullptr);
    }
}

TEST_F(RouteMonitorTest, NoRerouteWithoutARoadOrAFix) {
    struct Case {
        MatchRecord::State state;
        int quality;
        bool tunnel;
        bool reroutes;
    };
    const Case cases[] = {
        {MatchRecord::kFree, 3, false, false},
        {MatchRecord::kOnRoad, 1, false, false},
        // In a tunnel the match counts without a fix.
        {MatchRecord::kOnRoad, 1, true, true},
    };
    for (const Case& c : cases) {
        host.recalculations = 0;
        monitor.startGuidance(*route);
        setFix(c.quality, 60, c.quality);
        matchAt(scenario.at('E'), nullptr, c.state);
        matched.tunnel = c.tunnel;
        handOver();
        for (int i = 0; i < 20; ++i) monitor.update(1000);
        EXPECT_EQ(host.recalculations > 0, c.reroutes) << c.state << " " << c.quality;
    }
}

// The car jumps from B to the end, passing the place where the final prompt
// was due (as a destination a few metres ahead is reached before any): the
// arrival is said all the same, and the route cleared after it (guidance
// stopped once more) lets that prompt play.
TEST_F(RouteMonitorTest, ArrivesTenMetresBeforeTheEnd) {
    monitor.startGuidance(*route);
    setFix(3, 30);
    matchAt(scenario.at('B'), route->tail());
    monitor.update(1000);
    EXPECT_EQ(host.arrivals, 0);
    const size_t said = voice.commands().size();
    matchAt(scenario.at('C'), route->tail());
    monitor.update(1000);
    EXPECT_EQ(host.arrivals, 1);
    EXPECT_EQ(monitor.stateFlags(), 0);
    EXPECT_EQ(host.storedDestination.x, 2147483647);
    ASSERT_EQ(voice.commands().size(), said + 1);
    EXPECT_EQ(voice.commands().back(), "reach_destination");
    const int stops = host.soundStops;
    monitor.stopGuidance();
    EXPECT_EQ(host.soundStops, stops);
    // Idle now.
    EXPECT_FALSE(monitor.update(1000, false));
}

// The time to the destination is the distance at the average of the last
// 30 speeds the receiver gave that were not 0 (whole seconds, so the speed
// read back from it is a little high).
TEST_F(RouteMonitorTest, TheTimeLeftIsAtTheAverageSpeed) {
    const MapPoint from = scenario.at('A'), to = scenario.at('D');
    monitor.startDirectGuidance(from, to);
    gps.position = between(from, to);
    const float metres = geoDistance(gps.position.x, gps.position.y, to.x, to.y) * 1000.0f;
    const auto averageAfter = [&](const std::vector<int>& speeds) {
        for (int kmh : speeds) {
            setFix(3, float(kmh));
            monitor.update(1000);
        }
        const GuidanceDisplay shown = monitor.takeDisplay();
        return shown.info ? metres * 3.6f / float(shown.info->timeToDestination) : 0.0f;
    };
    EXPECT_NEAR(averageAfter({30, 0, 60, 90}), 60.0f, 1.0f);  // 30, 45, 60; the 0 is left out
    EXPECT_NEAR(averageAfter(std::vector<int>(27, 60)), 60.0f, 1.0f);
    // From the 31st speed on the oldest one (30) drops out.
    EXPECT_NEAR(averageAfter({120}), 60.0f + 120.0f / 30 - 30.0f / 30, 1.0f);
}

TEST_F(RouteMonitorTest, ASimulatedDriveAnnouncesAndArrives) {
    ASSERT_TRUE(driveToTheEnd());
    EXPECT_EQ(voice.commands(),
              (std::vector<std::string>{"3000 meter + turn_left", "1000 meter + turn_left", "300 meter + turn_left",
                                        "turn_left", "300 meter + reach_destination", "reach_destination"}));
    // The road after the turn is named; the final instruction leaves it out.
    EXPECT_EQ(voice.spoken[2][3], "road Cross");
    EXPECT_EQ(voice.spoken[3][2], "road ");
    // The map followed the simulated vehicle and turns north up at the end.
    const GuidanceDisplay shown = monitor.takeDisplay();
    EXPECT_TRUE(shown.vehicle.has_value());
    EXPECT_TRUE(shown.northUp);
    // The last step ran past the end (about 7 m a step).
    EXPECT_NEAR(monitor.distanceFromStart(), static_cast<int32_t>(route->totalDistance), 10);
}

// A route to an itinerary's waypoint with stops after it ends at a
// waypoint, not at the destination.
TEST_F(RouteMonitorTest, TheEndOfARouteToAWaypointIsAnnouncedAsAWaypoint) {
    host.waypoint = true;
    ASSERT_TRUE(driveToTheEnd());
    const std::vector<std::string>& said = voice.commands();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(said.end() - 2, said.end()),
              (std::vector<std::string>{"300 meter + reach_waypoint", "reach_waypoint"}));
}

TEST_F(RouteMonitorTest, AReplacedRouteRestartsFiftyMetresBeforeTheSegmentEnd) {
    monitor.simulateRoute(*route);
    monitor.startSimulation();
    for (int i = 0; i < 4; ++i) monitor.update(500);
    const RouteSegment* restart = route->tail();
    EXPECT_TRUE(monitor.routeReplaced(restart));
    monitor.update(500);
    EXPECT_EQ(monitor.currentSegment(), restart);
    const int32_t placed = monitor.distanceFromStart();
    const int32_t start = static_cast<int32_t>(restart->cumulativeDistance - restart->lengthMetres);
    // Placed 50 m before the end and driven one step from there.
    EXPECT_NEAR(placed, start + static_cast<int32_t>(restart->lengthMetres) - 50, 10);
    // Then it stands for three seconds, and the end is not detected.
    for (int i = 0; i < 5; ++i) monitor.update(500);
    EXPECT_EQ(monitor.distanceFromStart(), placed);
    monitor.update(500);
    EXPECT_GT(monitor.distanceFromStart(), placed);
    for (int i = 0; i < 20 && monitor.stateFlags() != 0; ++i) monitor.update(500);
    EXPECT_EQ(host.arrivals, 1);
}

class CloseManeuversTest : public RouteMonitorTest {
protected:
    CloseManeuversTest() : RouteMonitorTest(1) {}
};

TEST_F(CloseManeuversTest, AManeuverOverEightSecondsBehindIsSaidOnItsOwn) {
    // C is 111 m behind the turn, beyond the window of 4 s at 50 km/h plus
    // about 19 m on a slow road: "then arrive" would come far too early.
    ASSERT_TRUE(driveToTheEnd());
    ASSERT_FALSE(voice.commands().empty());
    EXPECT_EQ(voice.commands().front(), "3000 meter + turn_left");
    EXPECT_EQ(voice.commands().back(), "reach_destination");
}

TEST_F(RouteMonitorTest, DirectGuidanceMeasuresToTheDestination) {
    const MapPoint from = scenario.at('A'), to = scenario.at('D');
    monitor.startDirectGuidance(from, to);
    // Without a fix nothing is known yet, and nothing has arrived.
    setFix(0, 0, 0);
    monitor.update(1000);
    EXPECT_EQ(host.arrivals, 0);
    setFix(3, 40);
    gps.position = between(from, to);
    handOver();
    monitor.update(1000);
    const int32_t half = static_cast<int32_t>(geoDistance(from.x, from.y, to.x, to.y) * 500.0f);
    const GuidanceDisplay shown = monitor.takeDisplay();
    ASSERT_TRUE(shown.info.has_value());
    EXPECT_NEAR(shown.info->remainingDistance, half, 10);
    EXPECT_EQ(monitor.directBearing(), 90);
    gps.position = to;
    handOver();
    monitor.update(1000);
    EXPECT_EQ(host.arrivals, 1);
}

TEST_F(RouteMonitorTest, SimulatedDirectGuidanceDrivesStraightThere) {
    const MapPoint from = scenario.at('A'), to = scenario.at('D');
    monitor.simulateDirect(from, to);
    // It waits for the start.
    monitor.update(500);
    EXPECT_FALSE(monitor.takeDisplay().vehicle.has_value());
    monitor.startSimulation();
    int updates = 0;
    while (monitor.stateFlags() != 0 && updates < 2000) {
        monitor.update(500);
        ++updates;
    }
    EXPECT_EQ(host.arrivals, 1);
    // About 3.3 km at 50 km/h, two updates a second.
    const float metres = geoDistance(from.x, from.y, to.x, to.y) * 1000.0f;
    EXPECT_NEAR(updates, metres / RouteMonitor::kSimulationSpeedMs * 2, 10);
    const std::optional<SimulatedVehicle> vehicle = monitor.takeDisplay().vehicle;
    ASSERT_TRUE(vehicle.has_value());
    const MapPoint last = vehicle->position;
    EXPECT_LT(geoDistance(last.x, last.y, to.x, to.y) * 1000.0f, 20.0f);
}

// The monitor following the route finder's route: leaving it hands over to
// the finder's re-route, whose new route the monitor then follows.
TEST(RouteMonitorWithFinder, LeavingTheRouteComputesANewOne) {
    Scenario scenario(kCrossroadsForReroute, {{"ABDF", "Main"}, {"CBE", "Cross"}});
    struct Host : RecordingGuidanceHost {
        void recalculate() override {
            RecordingGuidanceHost::recalculate();
            finder->recalculate();
        }
        RouteFinder* finder = nullptr;
    } host;
    RecordingVoice voice;
    RouteMonitor monitor(host, voice, nullptr);
    RecordingHost routing;
    routing.fixInfo.quality = 3;
    RouteFinder finder(scenario.registry(), routing);
    host.finder = &finder;
    RouteFollower follower(finder, monitor);
    auto settle = [&] {
        ASSERT_TRUE(finder.waitForWorker(30000));
        follower.step(100, routing.fixInfo);
    };

    finder.setOrigin(pickAtNode(scenario.entry(), scenario.node('A')));
    finder.setDestinationRoad(pickAtNode(scenario.entry(), scenario.node('C')));
    ASSERT_EQ(finder.computeRoute(false), 0u);
    settle();
    ASSERT_NE(finder.currentRoute(), nullptr);
    EXPECT_EQ(monitor.stateFlags(), MonitorState::OnRoute);
    const std::shared_ptr<const Route> first = finder.currentRoute();

    // The vehicle went straight on at B towards D, at 60 km/h.
    MatchRecord matched;
    matched.state = MatchRecord::kOnRoad;
    matched.position = scenario.at('D');
    monitor.setReading({3, 3, 60, 90, scenario.at('D'), 0}, &matched);
    routing.motion = pickAtNode(scenario.entry(), scenario.node('D'));
    for (int tick = 0; tick < 5; ++tick) follower.step(1000, routing.fixInfo);
    EXPECT_EQ(host.recalculations, 1);
    EXPECT_TRUE(finder.reroutePending);
    settle();
    ASSERT_NE(finder.currentRoute(), nullptr);
    EXPECT_NE(finder.currentRoute(), first);
    EXPECT_EQ(monitor.stateFlags(), MonitorState::OnRoute);
    EXPECT_EQ(monitor.currentSegment(), finder.currentRoute()->head());
}

// A car that left the route and stands beside its destination's road,
// within 25 m of the destination, has arrived; one farther off is routed
// anew once its patience is over.
TEST(RouteMonitorWithFinder, ACarParkedBesideTheDestinationHasArrived) {
    struct Case {
        float metresEast;
        bool arrives;
    };
    for (const Case& c : {Case{15, true}, Case{24, true}, Case{40, false}}) {
        SCOPED_TRACE(c.metresEast);
        Scenario scenario(kCrossroadsForReroute, {{"ABDF", "Main"}, {"CBE", "Cross"}});
        RecordingGuidanceHost host;
        RecordingVoice voice;
        RouteMonitor monitor(host, voice, nullptr);
        RecordingHost routing;
        routing.fixInfo.quality = 3;
        RouteFinder finder(scenario.registry(), routing);
        RouteFollower follower(finder, monitor);
        finder.setOrigin(pickAtNode(scenario.entry(), scenario.node('A')));
        finder.setDestinationRoad(pickAtNode(scenario.entry(), scenario.node('C')));
        ASSERT_EQ(finder.computeRoute(false), 0u);
        ASSERT_TRUE(finder.waitForWorker(30000)) << "waited for the route's computation";
        follower.step(100, routing.fixInfo);
        ASSERT_EQ(monitor.stateFlags(), MonitorState::OnRoute);

        // Parked east of the destination, off every road of the route.
        const MapPoint destination = scenario.at('C');
        const float metresPerThousand =
            geoDistance(destination.x, destination.y, destination.x + 1000, destination.y) * 1000.0f;
        const MapPoint parked{destination.x + static_cast<int32_t>(c.metresEast / metresPerThousand * 1000.0f),
                              destination.y};
        MatchRecord matched;
        matched.state = MatchRecord::kOnRoad;
        matched.position = parked;
        monitor.setReading({3, 3, 0, 90, parked, 0}, &matched);
        for (int tick = 0; tick < 10; ++tick) follower.step(1000, routing.fixInfo);
        EXPECT_EQ(host.arrivals, c.arrives ? 1 : 0);
        EXPECT_EQ(host.recalculations > 0, !c.arrives);
        EXPECT_EQ(monitor.stateFlags() == 0, c.arrives);
    }
}

}  // namespace
}  // namespace korvel::test
