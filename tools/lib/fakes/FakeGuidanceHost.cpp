/*
 * Answers guidance queries with constants: each condition is false, the language is 0 and both
 * positions are default points. Commands and notifications are dropped, so nothing told to this
 * host shows in a later answer.
 */
#include "fakes/FakeGuidanceHost.h"

namespace korvel::test {

bool FakeGuidanceHost::pedestrian() const {
    return false;
}

bool FakeGuidanceHost::metricUnits() const {
    return false;
}

int32_t FakeGuidanceHost::language() const {
    return 0;
}

bool FakeGuidanceHost::twelveHourClock() const {
    return false;
}

void FakeGuidanceHost::storeDestination(MapPoint /*destination*/) {}

void FakeGuidanceHost::recalculate() {}

void FakeGuidanceHost::notifyListeners(const RouteEventRecord& /*record*/) {}

void FakeGuidanceHost::onItineraryPosition() {}

bool FakeGuidanceHost::routeEndsAtWaypoint() const {
    return false;
}

MapPoint FakeGuidanceHost::originRoadPosition() const {
    return {};
}

// Not the point given to storeDestination(), which keeps nothing. A test that needs it back
// overrides both.
MapPoint FakeGuidanceHost::destinationPosition() const {
    return {};
}

bool FakeGuidanceHost::soundPlaying() const {
    return false;
}

void FakeGuidanceHost::stopSound() {}

}  // namespace korvel::test
