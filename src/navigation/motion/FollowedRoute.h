// The route the vehicle follows, as far as the motion model reads it: the
// segment the route monitor is on while it follows a route, so that map
// matching can tell which segment of the route a road piece belongs to.
#pragma once

namespace korvel {

class RouteFinder;
class RouteGuidance;
class RouteListener;
struct RouteSegment;

class FollowedRoute {
public:
    virtual ~FollowedRoute() = default;

    // The monitor's current segment while a route is followed; null when
    // there is no route or guidance is idle or stopped.
    virtual const RouteSegment* monitoredSegment() const = 0;
    // The route events (computation started, route cleared, guidance
    // started) reach the listener from here.
    virtual void addListener(RouteListener* /*listener*/) {}
    virtual void removeListener(RouteListener* /*listener*/) {}
};

// The route finder's current route followed by its route monitor.
class GuidedRoute : public FollowedRoute {
public:
    GuidedRoute(RouteFinder& finder, const RouteGuidance& guidance) : finder_(finder), guidance_(guidance) {}

    const RouteSegment* monitoredSegment() const override;
    void addListener(RouteListener* listener) override;
    void removeListener(RouteListener* listener) override;

private:
    RouteFinder& finder_;
    const RouteGuidance& guidance_;
};

}  // namespace korvel
