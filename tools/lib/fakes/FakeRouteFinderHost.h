// The RouteFinderHost of a program without maps, route, screens or services: every
// hook answers neutrally and does nothing. A test derives from it and
// overrides the hooks whose behaviour it stubs.
#pragma once

#include "navigation/routing/RouteFinderHost.h"

namespace korvel::test {

class FakeRouteFinderHost : public RouteFinderHost {
public:
    RouteOptions routeOptions() const override;
    bool promptUnsafeRoads() const override;
    bool metricUnits() const override;
    PositionSample fix() const override;
    RoadPick motionRoadPosition() const override;
    bool motionModelLost() const override;
    RoadPick nearestRoad(MapPoint position, int32_t radius) const override;
    MapPoint mapViewCentre() const override;
    RoadPick mapCursorPick() const override;
    bool itineraryNavigated() const override;
    uint32_t clockSeconds() const override;
};

}  // namespace korvel::test
