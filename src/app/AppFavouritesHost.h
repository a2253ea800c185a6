// The favourites, itinerary and POI screens' host: the favourites and
// recents stores, the GPS fix, the map screen, routing and the itinerary,
// the boot thread, the POI icons and the messaging service. The favourites
// screens' searches run on a search engine of their own over the user
// database.
#pragma once

#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/FavouritesSearch.h"
#include "screens/poi/PoiHost.h"
#include "search/MapSearchEngine.h"

#include <memory>

namespace korvel {

class AppEnvironment;
class AppMenuHost;
class AppToolkitEnvironment;
class AppUiThread;
class CommunityHost;
class MapDialog;
struct MapsWing;
struct NavigationWing;
struct OnlineWing;
struct PlatformWing;
struct ScreensWing;
struct StoresWing;

// What the host answers with: the wings it reads, the data folder, the
// user-interface thread's event queue, the toolkit's display settings, the
// community screens' host and the menus that build the waypoint finder.
struct FavouritesHostPorts {
    const StoresWing& stores;
    const MapsWing& maps;
    const ScreensWing& screens;
    const NavigationWing& navigation;
    const PlatformWing& platform;
    const OnlineWing& online;
    const AppEnvironment& environment;
    AppUiThread& ui;
    AppToolkitEnvironment& toolkit;
    CommunityHost& community;
    AppMenuHost& menus;
};

class AppFavouritesHost : public FavouritesHost, public ItineraryScreensHost, public PoiHost {
public:
    explicit AppFavouritesHost(const FavouritesHostPorts& ports) : ports_(ports) {}

    FavouritesDB* store() override;
    FavouritesSearch* search() override;
    bool hasCurrentMap() override;
    void addRecent(const RecentDestination& destination) override;
    void navigateTo(MapPoint position, const std::string& name) override;
    void showOnMap(MapPoint position, float scale) override;
    void returnToMap() override;
    void redrawMap() override;
    // "HomeX" and "HomeY" back to 0.
    void forgetHome() override;
    MapPlace cursorPlace() override;
    ItineraryScreensHost& itineraries() override { return *this; }
    void cancelRoute() override;
    bool routeOfItinerary(int32_t categoryId) override;
    ItineraryRouteState itineraryRoute() override;
    void discardItineraryRoute() override;
    RoutingConfirmationDialog* createRoutingDialog() override;
    RunningItinerary* runningItinerary() override;
    bool openSavedItinerary(const CategoryRecord& itinerary, const std::vector<PointItem>& waypoints) override;
    void routeSavedItinerary(const CategoryRecord& itinerary, const std::vector<PointItem>& waypoints) override;
    void navigateItinerary() override;
    void postJob(WorkerJob job) override;
    UIDialog* createDetailDialog(int mode, std::unique_ptr<FavouriteRecord> record) override;
    // The itinerary find menu.
    UIDialog* createWaypointFinder() override;
    UIDialog* createPreview(const PointItem* point, const std::string& title) override;
    std::string distanceUnits() override;
    std::string coordinateFormat() override;
    bool rightToLeft() override;
    std::string dataFolder() override;
    CommunityHost& community() override;
    // The searches and their engines go; the next search makes them anew.
    void releaseSearch();

    MapPoint poiReference() override { return referencePosition(); }
    const PoiIconTable* poiIcons() override;
    MapEntry* searchMap(uint16_t countryId) override;
    SearchProviderClient* onlineSearch() override;
    // "OnlineSearchProviderCodename" and "OnlineSearchProviderName".
    OnlineProviderChoice chosenProvider() override;
    void chooseProvider(const OnlineProviderChoice& provider) override;
    PoiVisibilityStore* poiVisibility() override;
    void poiVisibilityChanged(bool groups) override;
    bool canCall() override;
    bool canSendSms() override;
    bool canOpenWebPages() override;
    bool canWriteEmail() override;
    void call(const std::string& number) override;
    void sendLocation(const std::string& name, MapPoint position) override;
    void openWebPage(const std::string& url) override;
    void writeEmail(const std::string& address) override;

private:
    MapDialog* mapScreen() const;
    // Where distances are measured from: the fix, else the map's centre.
    MapPoint referencePosition() const;

    FavouritesHostPorts ports_;
    // The searches' engines first: each search uses its engine.
    std::unique_ptr<MapSearchEngine> retiredEngine_;
    std::unique_ptr<MapSearchEngine> engine_;
    std::unique_ptr<EngineFavouritesSearch> search_;
    std::unique_ptr<EngineFavouritesSearch> retiredSearch_;
    uint32_t searchDataSet_ = 0;
};

}  // namespace korvel
