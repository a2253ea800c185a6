/*
 * Offers the map list nothing to work on: the lookups are null, no map screen exists, and requests
 * to change or redraw the view vanish.
 */
#include "fakes/FakeMapListHost.h"

namespace korvel::test {

MapRegistry* FakeMapListHost::registry() {
    return nullptr;
}

MapSearchAttachment* FakeMapListHost::searchAttachment() {
    return nullptr;
}

bool FakeMapListHost::mapScreenExists() {
    return false;
}

void FakeMapListHost::forgetCentrePick() {}

void FakeMapListHost::setActiveCountry(uint16_t /*country*/) {}

void FakeMapListHost::setMapView(int32_t /*x*/, int32_t /*y*/, float /*scale*/) {}

void FakeMapListHost::requestMapRedraw() {}

void FakeMapListHost::rebuildMapAdjacency() {}

void FakeMapListHost::returnToMap() {}

void FakeMapListHost::suspendUpdates(bool /*suspend*/) {}

// The job is dropped without being called, and false tells the caller so. Code that waits for a
// result from the job must act on this answer.
bool FakeMapListHost::runJob(std::function<void(const std::atomic<bool>& abort)> /*job*/) {
    return false;
}

UIDialog* FakeMapListHost::createMapInfo(MapFile& /*map*/) {
    return nullptr;
}

void FakeMapListHost::startDemo() {}

}  // namespace korvel::test
