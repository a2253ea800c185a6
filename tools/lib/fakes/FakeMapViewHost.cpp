/*
 * Describes a view at rest: the route is idle, which is the one yes among the answers, and nothing
 * is busy, pending or forced. Apart from the lock it keeps no state.
 */
#include "fakes/FakeMapViewHost.h"

namespace korvel::test {

std::string FakeMapViewHost::dataFolder() const {
    return {};
}

std::string FakeMapViewHost::mapsFolder() const {
    return {};
}

// No value at all, which a caller can tell apart from a setting of 0.
std::optional<int32_t> FakeMapViewHost::orientationHysteresis() const {
    return std::nullopt;
}

std::string FakeMapViewHost::customEntry(int /*index*/) const {
    return {};
}

void FakeMapViewHost::showRestartMessage(const std::string& /*text*/) {}

// A real lock and the same one on each call, so threads sharing this host do exclude each other.
platform::RecursiveLock& FakeMapViewHost::applicationLock() {
    return lock_;
}

void FakeMapViewHost::frameReady() {}

bool FakeMapViewHost::routeIdle() const {
    return true;
}

bool FakeMapViewHost::reroutePending() const {
    return false;
}

// The largest 32-bit value, so a check for being nearer than some distance fails. Adding to it
// would wrap to a small number.
uint32_t FakeMapViewHost::distanceToManeuver() const {
    return UINT32_MAX;
}

MatchRecord FakeMapViewHost::vehicle() const {
    return {};
}

int FakeMapViewHost::mapZoneCode(int32_t /*x*/, int32_t /*y*/) const {
    return -1;
}

bool FakeMapViewHost::hasMapScreen() const {
    return false;
}

bool FakeMapViewHost::viewBusy() const {
    return false;
}

void FakeMapViewHost::setImageryMode(bool /*on*/) {}

void FakeMapViewHost::setWorldRasterMode(bool /*on*/) {}

bool FakeMapViewHost::forceWorldRaster() const {
    return false;
}

uint32_t FakeMapViewHost::lastAnimationStepMs() const {
    return 0;
}

}  // namespace korvel::test
