// Lets guidance follow the route finder's published route, one step at a
// time: the finder first takes a finished computation and keeps its re-route
// policy, then guidance moves along the route (or straight towards a direct
// destination), hears of a fix that ends a simulation, and passes an
// arrival on to the finder. The route finder itself steps no guidance.
#pragma once

#include <cstdint>

#include "navigation/positioning/PositionSample.h"

namespace korvel {

class RouteFinder;
class RouteGuidance;

class RouteFollower {
public:
    // Both outlive the follower.
    RouteFollower(RouteFinder& finder, RouteGuidance& guidance) : finder_(finder), guidance_(guidance) {}

    // One step after `elapsedMs` of the drive's time with the receiver's
    // reading `fix`.
    void step(uint32_t elapsedMs, const PositionSample& fix);

private:
    void followDirect(uint32_t elapsedMs, const PositionSample& fix);
    void followRoute(uint32_t elapsedMs, const PositionSample& fix);

    RouteFinder& finder_;
    RouteGuidance& guidance_;
};

}  // namespace korvel
