// What the address search screens ask of the program: the map screen's
// search worker and the registry it searches, the recents store, and the
// map screen and routing where a picked place goes. The application holds
// it and hands it to the search screens it builds.
#pragma once

#include "app/AppRestartMessage.h"
#include "screens/search/SearchHost.h"

namespace korvel {

class AppEnvironment;
class AppFavouritesHost;
class AppUiThread;
class StackHost;
struct MapsWing;
struct NavigationWing;
struct ScreensWing;
struct StoresWing;

// The registry and the routing, the recents and settings, the map screen
// and its search worker, the data folder, the event queue, the restart
// notice, the stack's host that centres the map, and the POI and
// favourites host the screens hand on.
struct SearchHostPorts {
    const MapsWing& maps;
    const NavigationWing& navigation;
    StoresWing& stores;
    const ScreensWing& screens;
    const AppEnvironment& environment;
    AppUiThread& ui;
    RestartMessagePorts restart;
    StackHost& stack;
    AppFavouritesHost& favourites;
};

class AppSearchHost : public SearchHost {
public:
    explicit AppSearchHost(const SearchHostPorts& ports) : ports_(ports) {}
    AppSearchHost(const AppSearchHost&) = delete;
    AppSearchHost& operator=(const AppSearchHost&) = delete;

    SearchService* worker() override;
    MapRegistry* registry() override;
    RecentsDB* recents() override;
    uint16_t currentCountry() override;
    uint16_t currentState() override;
    bool attachCountry(uint16_t country) override;
    bool setActiveCountry(uint16_t country, uint16_t state) override;
    // Posted as application event 44: the store writes it after the screen
    // has gone on.
    void addRecent(const RecentDestination& destination) override;
    void centreOn(MapPoint position, float scale) override;
    void navigateTo(MapPoint position, const std::string& name) override;
    // "HomeX" and "HomeY" as whole numbers; other text counts as 0.
    MapPoint home() override;
    std::string dataFolder() override;
    void showRestartMessage(const std::string& reason) override;
    PoiHost& poi() override;
    FavouritesHost& favourites() override;

private:
    uint16_t chooseState(uint16_t country, uint16_t state);

    SearchHostPorts ports_;
};

}  // namespace korvel
