// What the route finder tells the traffic that changes its costs, at the
// moments the traffic's lists must follow the route, and the road blocks a
// re-route takes from it. The traffic stage implements it and attaches
// itself to the finder (TrafficRouting::attachTraffic); a finder without it
// routes on the maps' own costs.
#pragma once

#include <vector>

namespace korvel {

struct RouteSegment;

class RouteTraffic {
public:
    virtual ~RouteTraffic() = default;

    // The worker is idle: changes that waited for it and a pending check run.
    virtual void onWorkerIdle() = 0;
    // The current route is gone or about to be replaced.
    virtual void forgetRoute() = 0;
    // A new route was published; called under the route lock.
    virtual void onRoutePublished() = 0;
    // The route was cleared, with the road blocks when asked.
    virtual void onRouteCleared(bool resetRoadBlocks) = 0;
    // The segments of the route the last block ahead closed, handed once to
    // the re-route that leaves them.
    virtual std::vector<const RouteSegment*> takeBlockedAhead() = 0;
};

}  // namespace korvel
