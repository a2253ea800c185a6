/*
 * Passes route listeners on to the finder and reads the followed segment from the guidance.
 */
#include "navigation/motion/FollowedRoute.h"

#include "navigation/routing/RouteFinder.h"
#include "navigation/routing/RouteGuidance.h"

namespace korvel {

const RouteSegment* GuidedRoute::monitoredSegment() const {
    const uint8_t flags = guidance_.stateFlags();
    // Without flags, guidance is idle; then, as when stopped, its segment must not be matched.
    if (!finder_.currentRoute() || flags == 0 || (flags & GuidanceState::Stopped)) return nullptr;
    return guidance_.currentSegment();
}

void GuidedRoute::addListener(RouteListener* listener) {
    finder_.addListener(listener);
}

void GuidedRoute::removeListener(RouteListener* listener) {
    finder_.removeListener(listener);
}

}  // namespace korvel
