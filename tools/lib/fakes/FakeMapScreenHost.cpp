/*
 * Hands out default values for the view, fields and route choices, and drops whatever is stored.
 * Each read therefore gives the same answer before and after its matching store call, and a test
 * of a round trip must override both sides.
 */
#include "fakes/FakeMapScreenHost.h"

namespace korvel::test {

StoredMapView FakeMapScreenHost::storedView() {
    return {};
}

void FakeMapScreenHost::storeView(const StoredMapView& /*view*/) {}

void FakeMapScreenHost::storeRouteOrigin(MapPoint /*origin*/) {}

std::vector<std::string> FakeMapScreenHost::shownFields(HudFieldSet /*set*/) {
    return {};
}

void FakeMapScreenHost::storeShownFields(HudFieldSet /*set*/, const std::vector<std::string>& /*names*/) {}

bool FakeMapScreenHost::simplifiedLanes() {
    return false;
}

void FakeMapScreenHost::setSimplifiedLanes(bool /*simplified*/) {}

bool FakeMapScreenHost::automaticLight() {
    return false;
}

// Stays at -1 whatever level is set, so callers must cope with a negative volume.
int FakeMapScreenHost::speakerVolume() {
    return -1;
}

void FakeMapScreenHost::setSpeakerVolume(int /*level*/) {}

RouteChoices FakeMapScreenHost::routeChoices() {
    return {};
}

void FakeMapScreenHost::storeRouteChoices(const RouteChoices& /*choices*/) {}

void FakeMapScreenHost::countryChanged(uint16_t /*country*/) {}
// Name and place are both dropped, with no sign to the caller.
void FakeMapScreenHost::sendLocation(const std::string& /*name*/, MapPoint /*place*/) {}

}  // namespace korvel::test
