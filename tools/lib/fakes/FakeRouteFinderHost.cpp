/*
 * Answers routing queries with value-initialised positions, road picks and options, and with false
 * for the yes/no questions. The clock is the exception: it follows real time.
 */
#include "fakes/FakeRouteFinderHost.h"

namespace korvel::test {

RouteOptions FakeRouteFinderHost::routeOptions() const {
    return {};
}

bool FakeRouteFinderHost::promptUnsafeRoads() const {
    return false;
}

bool FakeRouteFinderHost::metricUnits() const {
    return false;
}

PositionSample FakeRouteFinderHost::fix() const {
    return {};
}

RoadPick FakeRouteFinderHost::motionRoadPosition() const {
    return {};
}

bool FakeRouteFinderHost::motionModelLost() const {
    return false;
}

RoadPick FakeRouteFinderHost::nearestRoad(MapPoint /*position*/, int32_t /*radius*/) const {
    return {};
}

MapPoint FakeRouteFinderHost::mapViewCentre() const {
    return {};
}

RoadPick FakeRouteFinderHost::mapCursorPick() const {
    return {};
}

bool FakeRouteFinderHost::itineraryNavigated() const {
    return false;
}

// Wall-clock seconds cut to 32 bits, so results differ between runs; a test that needs repeatable
// times overrides this.
uint32_t FakeRouteFinderHost::clockSeconds() const {
    return static_cast<uint32_t>(std::time(nullptr));
}

}  // namespace korvel::test
