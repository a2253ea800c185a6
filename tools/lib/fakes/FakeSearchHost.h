// The SearchHost of a program without maps, route, screens or services: every
// hook answers neutrally and does nothing. A test derives from it and
// overrides the hooks whose behaviour it stubs.
#pragma once

#include "fakes/FakeFavouritesHost.h"
#include "fakes/FakePoiHost.h"
#include "screens/search/SearchHost.h"

namespace korvel::test {

class FakeSearchHost : public SearchHost {
public:
    SearchService* worker() override;
    MapRegistry* registry() override;
    RecentsDB* recents() override;
    uint16_t currentCountry() override;
    uint16_t currentState() override;
    bool attachCountry(uint16_t country) override;
    bool setActiveCountry(uint16_t country, uint16_t state) override;
    void addRecent(const RecentDestination& destination) override;
    void centreOn(MapPoint position, float scale) override;
    void navigateTo(MapPoint position, const std::string& name) override;
    MapPoint home() override;
    std::string dataFolder() override;
    void showRestartMessage(const std::string& reason) override;
    PoiHost& poi() override;
    FavouritesHost& favourites() override;

    // What poi() and favourites() answer.
    FakePoiHost poiService;
    FakeFavouritesHost favouritesService;
};

}  // namespace korvel::test
