// What the favourites and itinerary screens ask of the program they run in:
// the favourites store and its search, the position distances are measured
// from, the recent destinations, the map screen (show a place, navigate,
// redraw, the cursor's place), the details screen of a favourite, the
// worker that runs imports and exports, the settings the lists print by
// and the community service. The application implements every hook and
// hands its host to the screens it builds (FavouritesContext).
#pragma once

#include "geometry/MapPoint.h"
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
class RoutingConfirmationDialog;
class RunningItinerary;
class UIDialog;
struct CategoryRecord;
struct FavouriteRecord;
struct PointItem;

// A place of the map screen: its position and the name of what lies there.
struct MapPlace {
    MapPoint position;
    std::string name;
};

// The route through an itinerary's waypoints while it is computed for its
// preview: the leg being routed (from 0) of how many, the waypoint it leads
// to; once done its result (0 computed, 14 cancelled, any other failed) and
// the legs joined in a straight line (a waypoint off the roads).
struct ItineraryRouteState {
    int leg = 0;
    int legs = 0;
    std::string waypoint;
    int result = 12;
    int straightLegs = 0;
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
    // The itinerary being navigated; null when none runs.
    virtual RunningItinerary* runningItinerary() = 0;
    // Starts the route through an itinerary's waypoints for its preview;
    // false when the route finder refuses.
    virtual bool openSavedItinerary(const CategoryRecord& itinerary, const std::vector<PointItem>& waypoints) = 0;
    // Navigates through a saved itinerary's waypoints.
    virtual void routeSavedItinerary(const CategoryRecord& itinerary, const std::vector<PointItem>& waypoints) = 0;
    // Navigates on along the running itinerary.
    virtual void navigateItinerary() = 0;
    // Ends the route the map screen follows.
    virtual void cancelRoute() = 0;
    // Whether the route finder's route is the one through this itinerary.
    virtual bool routeOfItinerary(int32_t categoryId) = 0;
    // The route through an itinerary for its preview, as far as it is
    // computed, and its end before it is done.
    virtual ItineraryRouteState itineraryRoute() = 0;
    virtual void discardItineraryRoute() = 0;
    // The pane that shows the computation of that route leg by leg; null
    // while the program has none.
    virtual RoutingConfirmationDialog* createRoutingDialog() = 0;
    // The map preview of a waypoint (titled), or of the itinerary's route
    // (null point); null while the program has none.
    virtual UIDialog* createPreview(const PointItem* point, const std::string& title) = 0;
    // The finder of a place to add as a waypoint; null while there is none.
    virtual UIDialog* createWaypointFinder() = 0;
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
