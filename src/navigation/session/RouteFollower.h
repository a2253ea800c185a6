// Lets guidance follow the route finder's routes. The finder publishes a
// route and asks, by route events, for it to be followed, for guidance to
// stop, for a simulation to halt round a road block or for direct guidance
// to a point; the follower answers them on the guidance. At each step the
// finder first takes a finished computation and keeps its re-route policy,
// then guidance moves along the published route (or straight towards a
// direct destination), turns a simulated drive real at the first fix and
// passes an arrival on to the finder. The route finder itself drives no
// guidance.
#pragma once

#include <cstdint>

#include "navigation/positioning/PositionSample.h"
#include "navigation/routing/RouteListener.h"

namespace korvel {

class RouteFinder;
class RouteGuidance;

class RouteFollower : private RouteListener {
public:
    // Pairs `guidance` with `finder`; both outlive the follower. Guidance
    // that already follows another finder is left to it: this follower then
    // steps the finder alone.
    RouteFollower(RouteFinder& finder, RouteGuidance& guidance);
    ~RouteFollower() override;
    RouteFollower(const RouteFollower&) = delete;
    RouteFollower& operator=(const RouteFollower&) = delete;

    RouteFinder& finder() const { return finder_; }

    // One step after `elapsedMs` of the drive's time with the receiver's
    // reading `fix`.
    void step(uint32_t elapsedMs, const PositionSample& fix);

private:
    void onRouteEvent(const RouteEventRecord& record) override;
    void followPublished(bool withFix);
    void haltSimulation();
    void stopGuidance();
    void guideTo(const DirectTarget& direct);
    void followDirect(uint32_t elapsedMs, const PositionSample& fix);
    void followRoute(uint32_t elapsedMs, const PositionSample& fix);

    RouteFinder& finder_;
    RouteGuidance& guidance_;
    bool paired_ = false;
};

}  // namespace korvel
