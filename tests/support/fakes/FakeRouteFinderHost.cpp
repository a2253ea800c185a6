/*
 * A route finder host without state: queries answer default values or false whatever their
 * arguments, and notifications are dropped, so a test cannot read back from here what was
 * reported. The clock is the exception.
 */
#include "support/fakes/FakeRouteFinderHost.h"

namespace korvel::test {

RouteOptions FakeRouteFinderHost::routeOptions() const {
    return {};
}

bool FakeRouteFinderHost::settingBool(const std::string& /*key*/) const {
    return false;
}

std::string FakeRouteFinderHost::settingString(const std::string& /*key*/) const {
    return {};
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

RoadPick FakeRouteFinderHost::mapCursorPick() const {
    return {};
}

RoadPick FakeRouteFinderHost::nearestRoad(MapPoint /*position*/, int32_t /*radius*/) const {
    return {};
}

MapPoint FakeRouteFinderHost::mapViewCentre() const {
    return {};
}

bool FakeRouteFinderHost::itineraryNavigated() const {
    return false;
}

uint32_t FakeRouteFinderHost::clockSeconds() const {
    // The real time of day, so results that depend on it differ between runs; the cast keeps the
    // low 32 bits of the seconds.
    return static_cast<uint32_t>(std::time(nullptr));
}

void FakeRouteFinderHost::onRouteResult(bool /*ok*/, uint32_t /*messageId*/) {}

void FakeRouteFinderHost::resetGuidance() {}

void FakeRouteFinderHost::routeProgress(uint32_t /*percent*/, const RouteProgress& /*progress*/) {}

void FakeRouteFinderHost::stopSound() {}

void FakeRouteFinderHost::countryChanged(const MapEntry* /*previous*/, const MapEntry* /*current*/) {}

}  // namespace korvel::test
