// What the favourites and itinerary screens ask of the program they run in:
// the favourites store and its search, the position distances are measured
// from, the recent destinations, the map screen (show a place, navigate,
// redraw, the cursor's place), the details screen of a favourite, the
// itinerary screens' own host, the worker that runs imports and exports,
// the settings the lists print by and the community service. The
// application implements every hook and hands its host to the screens it
// builds (FavouritesContext).
#pragma once

#include "geometry/MapPoint.h"
#include "screens/favourites/ItineraryScreensHost.h"
#include "search/RecentDestination.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class CommunityHost;
class DialogStack;
class FavouritesDB;
class FavouritesSearch;
class UIDialog;
struct CategoryRecord;
struct FavouriteRecord;
struct PointItem;

// A place of the map screen: its position and the name of what lies there.
struct MapPlace {
    MapPoint position;
    std::string name;
};

class FavouritesHost {
public:
    virtual ~FavouritesHost() = default;

    virtual FavouritesDB* store() = 0;
    virtual FavouritesSearch* search() = 0;
    // Whether the map registry holds a current map (recents need one).
    virtual bool hasCurrentMap() = 0;
    // Records a recent destination.
    virtual void addRecent(const RecentDestination& destination) = 0;
    // Starts navigation from the current position to the place.
    virtual void navigateTo(MapPoint position, const std::string& name) = 0;
    // Closes every dialog above the map and centres it on the place.
    virtual void showOnMap(MapPoint position, float scale) = 0;
    virtual void returnToMap() = 0;
    // The map pane draws its favourites again.
    virtual void redrawMap() = 0;
    // The Home favourite is gone: no Home is stored any more.
    virtual void forgetHome() = 0;
    // The map screen's cursor place; an unset position when there is none.
    virtual MapPlace cursorPlace() = 0;
    // The details screen of a favourite in a list mode; null when the
    // program has none (the record then goes with it).
    virtual UIDialog* createDetailDialog(int mode, std::unique_ptr<FavouriteRecord> record) = 0;
    // What the itinerary screens ask of the running itinerary and the route.
    virtual ItineraryScreensHost& itineraries() = 0;
    // Runs a job away from the user-interface thread,
    // with the flag that asks it to end early (the program quits).
    using WorkerJob = std::function<void(const std::atomic<bool>& stop)>;
    virtual void postJob(WorkerJob job) = 0;
    // The "DistanceUnits" setting, by which distances are printed ("mph":
    // imperial), and the "CoordFormat" setting, by which positions are.
    virtual std::string distanceUnits() = 0;
    virtual std::string coordinateFormat() = 0;
    // The interface language reads right to left: a distance puts its unit first.
    virtual bool rightToLeft() = 0;
    // The application's data folder, where files are chosen from unless a
    // screen names another; "" while it is not known.
    virtual std::string dataFolder() = 0;
    // What the categories list asks of the community service: its client,
    // the text messages that share a category.
    virtual CommunityHost& community() = 0;
};

// What a favourites or itinerary screen is built with: the program's
// answers, and the stack the screen is shown on.
struct FavouritesContext {
    FavouritesHost& host;
    DialogStack& stack;
};

}  // namespace korvel
