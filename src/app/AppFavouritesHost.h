// The favourites screens' host over the application: its favourites and
// recents stores, the GPS fix, the map screen and the boot thread. The
// store's own search answers the screens until the map's point search
// serves the favourites kinds.
#pragma once

#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/FavouritesSearch.h"

#include <memory>

namespace korvel {

class Application;
class MapDialog;

class AppFavouritesHost : public FavouritesHost {
public:
    explicit AppFavouritesHost(Application& app) : app_(app) {}

    FavouritesDB* store() override;
    FavouritesSearch* search() override;
    bool hasCurrentMap() override;
    void addRecent(const RecentDestination& destination) override;
    void navigateTo(MapPoint position, const std::string& name) override;
    void showOnMap(MapPoint position, float scale) override;
    void returnToMap() override;
    void redrawMap() override;
    MapPlace cursorPlace() override;
    void cancelRoute() override;
    bool routeOfItinerary(int32_t categoryId) override;
    void postJob(std::function<void()> job) override;

private:
    MapDialog* mapScreen() const;
    // Where distances are measured from: the fix, else the map's centre.
    MapPoint referencePosition() const;

    Application& app_;
    std::unique_ptr<StoreFavouritesSearch> search_;
};

}  // namespace korvel
