#include "navigation/session/RouteFollower.h"

#include "navigation/routing/RouteFinder.h"
#include "navigation/routing/RouteGuidance.h"

#include <memory>

namespace korvel {

void RouteFollower::step(uint32_t elapsedMs, const PositionSample& fix) {
    if (!finder_.step(elapsedMs)) {
        return;
    }
    if (guidance_.stateFlags() & GuidanceState::Direct) {
        followDirect(elapsedMs, fix);
    } else {
        followRoute(elapsedMs, fix);
    }
}

// A simulated drive to a direct destination turns real at the first fix.
void RouteFollower::followDirect(uint32_t elapsedMs, const PositionSample& fix) {
    if ((guidance_.stateFlags() & GuidanceState::Simulating) && fix.quality >= 2) {
        guidance_.startDirectGuidance(fix.position, guidance_.directDestination());
    }
    guidance_.update(elapsedMs);
    if (guidance_.takeArrival()) {
        finder_.onItineraryPosition();
    }
}

// A route shown or simulated without a fix is guided from the first fix on;
// the finder hears where that fix is, which tells its re-route policy
// whether the vehicle set out far from the route's origin.
void RouteFollower::followRoute(uint32_t elapsedMs, const PositionSample& fix) {
    const std::shared_ptr<const Route> route = finder_.currentRoute();
    if (!route) {
        return;
    }
    if ((guidance_.stateFlags() & (GuidanceState::Simulating | GuidanceState::WaitingToStart)) && fix.quality >= 2) {
        finder_.noteGuidanceStart(fix.position);
        guidance_.startGuidance(*route);
    }
    guidance_.update(elapsedMs);
    if (guidance_.takeArrival()) {
        finder_.onItineraryPosition();
        return;
    }
    finder_.noteGuidedSegment(guidance_.currentSegment());
}

}  // namespace korvel
