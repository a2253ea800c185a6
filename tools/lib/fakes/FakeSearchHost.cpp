/*
 * Answers searches with null services, no country and empty values, while the place and favourites
 * hosts are real fake objects held as members.
 */
#include "fakes/FakeSearchHost.h"
#include "screens/search/SearchService.h"

namespace korvel::test {

SearchService* FakeSearchHost::worker() {
    return nullptr;
}

MapRegistry* FakeSearchHost::registry() {
    return nullptr;
}

RecentsDB* FakeSearchHost::recents() {
    return nullptr;
}

uint16_t FakeSearchHost::currentCountry() {
    return kNoCountry;
}

uint16_t FakeSearchHost::currentState() {
    return kNoState;
}

bool FakeSearchHost::attachCountry(uint16_t /*country*/) {
    return false;
}

// Reports success without storing the country, so currentCountry still answers kNoCountry after
// it.
bool FakeSearchHost::setActiveCountry(uint16_t /*country*/, uint16_t /*state*/) {
    return true;
}

void FakeSearchHost::addRecent(const RecentDestination& /*destination*/) {}

void FakeSearchHost::centreOn(MapPoint /*position*/, float /*scale*/) {}

void FakeSearchHost::navigateTo(MapPoint /*position*/, const std::string& /*name*/) {}

MapPoint FakeSearchHost::home() {
    return {};
}

std::string FakeSearchHost::dataFolder() {
    return {};
}

void FakeSearchHost::showRestartMessage(const std::string& /*reason*/) {}

// Returns a reference to the member, valid only while this host lives. To substitute a derived
// fake, a test overrides poi itself, since poiService is held by value.
PoiHost& FakeSearchHost::poi() {
    return poiService;
}

FavouritesHost& FakeSearchHost::favourites() {
    return favouritesService;
}

}  // namespace korvel::test
