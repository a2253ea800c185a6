// What the itinerary screens ask of the program beside the favourites: the
// itinerary being navigated, the route through a saved itinerary for its
// preview or to drive it, the route the map screen follows, and the screens
// that show that route and find a waypoint. The favourites host hands it
// out (FavouritesHost::itineraries).
#pragma once

#include "geometry/MapPoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class RoutingConfirmationDialog;
class RunningItinerary;
class UIDialog;
struct CategoryRecord;
struct PointItem;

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

class ItineraryScreensHost {
public:
    virtual ~ItineraryScreensHost() = default;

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
};

}  // namespace korvel
