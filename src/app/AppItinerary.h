// The program's one itinerary beside the route finder: restored at the start
// from the rows it saved when the program last ended, offered again once the
// start is complete (or the last route, when no itinerary was running),
// filled from the itinerary screens' waypoint lists, and driven waypoint
// after waypoint. It answers what the itinerary asks of the program and
// what the itinerary screens ask of the running itinerary.
#pragma once

#include "app/RoutedItinerary.h"
#include "navigation/itinerary/Itinerary.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/RunningItinerary.h"
#include "screens/map/MapPicker.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class AppRouting;
class AppToolkitEnvironment;
class AppUiThread;
class MapDialog;
class UIDialog;
struct CategoryRecord;
struct NavigationWing;
struct PointItem;
struct ScreensWing;
struct StoresWing;

// What the itinerary is built with: the user database, its favourites and
// settings, the dialog stack and the map screen it asks over, the adventure
// mode, the favourites screens' host its waypoint list answers to, the
// user-interface thread's event queue, and the toolkit's distance units.
struct ItineraryPorts {
    StoresWing& stores;
    const ScreensWing& screens;
    const NavigationWing& navigation;
    FavouritesHost& favourites;
    AppUiThread& ui;
    AppToolkitEnvironment& toolkit;
};

class AppItinerary : public ItineraryHost, public RunningItinerary, public RoutedItinerary {
public:
    // Needs the routing and the open user database; drives routing's
    // itinerary until it goes.
    AppItinerary(const ItineraryPorts& ports, AppRouting& routing);
    ~AppItinerary() override;
    AppItinerary(const AppItinerary&) = delete;
    AppItinerary& operator=(const AppItinerary&) = delete;

    Itinerary& itinerary() { return *itinerary_; }

    // Fills the itinerary from "current_itinerary" (boot thread). Rows whose
    // favourite is gone or moved to another category are left out; rows of
    // a deleted category are deleted.
    void restoreSaved();
    // The start-up question: go on with the interrupted itinerary, else with
    // the last route while its destination is a real place.
    void askResume();
    // The preview of a waypoint list; false (with notice 373) when the
    // itinerary refuses it.
    bool openSaved(const CategoryRecord& category, const std::vector<PointItem>& waypoints);
    // Navigates through a waypoint list from the current position.
    void routeSaved(const CategoryRecord& category, const std::vector<PointItem>& waypoints);
    // Routes from the current position to the current waypoint; a failure
    // ends the route and forgets the itinerary.
    void navigate() override;
    // The waypoint list of the running itinerary, over the map screen.
    void showWaypoints();
    // The waypoint list of the running itinerary in a list mode, to be
    // shown; null without a dialog stack, a store or the itinerary's
    // category.
    UIDialog* waypointList(int mode);
    // The driven itinerary's name and its waypoints' names and the points
    // the map's flags stand on; false while no itinerary is driven.
    bool drivenFlags(ItineraryFlags& out) const override;

    // The next leg of the preview is routed (application event 83); when
    // the route finder is busy with another route, the leg waits.
    void onRouteUpdate();
    // A step of the navigation session: a waiting leg is routed once the
    // route finder is free.
    void onFinderStep() override;
    // The preview was computed, or the itinerary changed: the itinerary
    // list that waits for the preview shows it (application event 84).
    void onItineraryChanged();
    // Navigation along the itinerary ends; it stays saved for later.
    void stop();
    // A driven itinerary is kept as saved while its route is replaced;
    // false when none is driven.
    bool hold() override;
    // At the end of the program a driven itinerary is saved and marked to
    // be offered again at the next start (as it is while it is driven).
    void keepForNextStart();
    // A leg could not be routed (the text of its failure), or, with 0, a
    // waypoint was reached: asks whether to go on to the current waypoint.
    void showItineraryMessage(uint32_t errorId);
    // The preview being routed: the leg, the number of legs, the waypoint
    // it leads to, and its result once done.
    ItineraryRouteState previewState() const;
    void discardPreview() { itinerary_->discardPreview(); }
    // RoutedItinerary: the itinerary asks whether to go on.
    void skipWaypoint(uint32_t messageId) override { itinerary_->skipWaypoint(messageId); }

    // ItineraryHost.
    uint32_t clockSeconds() const override;
    bool adventureMode() const override;
    MapPoint viewCursor() const override;
    void routeCalculation(uint32_t code) override;
    void postEvent(int code, intptr_t parameter) override;
    RouteOptions routeOptions() const override;
    std::string distanceUnits() const override;
    void drivenItinerarySaved(int result) override;

    // RunningItinerary.
    int32_t categoryId() const override { return int32_t(itinerary_->id()); }
    int waypointCount() const override { return int(itinerary_->waypoints().size()); }
    int32_t currentIndex() override { return itinerary_->current(); }
    int32_t favouriteId(int index) const override;
    int state() const override { return itinerary_->state(); }
    void setState(int state) override { itinerary_->setState(state); }
    void saveCurrent() override { itinerary_->saveCurrent(); }
    void swapWithPrevious(int index) override;
    void moveDown(int index) override { itinerary_->moveWaypointDown(index); }
    void setReached(int index, bool reached) override;
    void setCurrent(int index) override { itinerary_->setCurrentIndex(index); }
    void changed() override;
    void clear() override;

private:
    // The itinerary's waypoint for a place: on the nearest road, or
    // unmatched (the place only) when no road is near.
    Waypoint waypointAt(MapPoint position, std::string name, uint32_t favouriteId) const;
    std::vector<Waypoint> waypointsOf(const std::vector<PointItem>& list) const;
    void askResumeRoute();
    MapDialog* mapScreen() const;
    void askOverMap(UIDialog* question);
    void onItineraryMessageAnswer(int answer);
    std::string setting(const char* key) const;
    bool markForNextStart(bool offered);

    ItineraryPorts ports_;
    AppRouting& routing_;
    std::unique_ptr<Itinerary> itinerary_;
};

}  // namespace korvel
