/*
 * Joins the map screen to routing in both directions. Calls from the screen go straight through to
 * the routing owner, or to its finder or monitor, and keep no state here. Calls from routing look
 * the map screen up first and do nothing, or return an unset or false answer, while there is none.
 * What they change in the map view is written under the application lock, in placeMarks and
 * showGuideLines; the screen's own mode calls and the redraw request run outside that lock.
 */
#include "app/AppMapRouting.h"

#include "app/AppRouting.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "mapview/MapView.h"
#include "screens/map/MapDialog.h"

#include <mutex>

namespace korvel {

// MapNavigation ---------------------------------------------------------------

bool AppMapRouting::hasRoute() const {
    return routing_.hasRoute();
}

bool AppMapRouting::computing() const {
    return routing_.computing();
}

bool AppMapRouting::isIdle() const {
    return routing_.isIdle();
}

uint8_t AppMapRouting::guidanceFlags() const {
    return routing_.guidanceFlags();
}

std::optional<bool> AppMapRouting::routeRoadSpeedsInMph() const {
    return routing_.routeRoadSpeedsInMph();
}

void AppMapRouting::navigateTo(MapPoint target) {
    routing_.navigateTo(target);
}

void AppMapRouting::clearRoute() {
    routing_.clearRoute();
}

MapPoint AppMapRouting::destination() const {
    return routing_.destination();
}

std::string AppMapRouting::routeSummaryText(bool original) const {
    return routing_.finder().routeSummaryText(original);
}

MapRect AppMapRouting::routeBounds() const {
    return routing_.finder().routeBounds();
}

RouteSearchProgress AppMapRouting::searchProgress() const {
    return routing_.searchProgress();
}

void AppMapRouting::repeatInstruction() {
    routing_.monitor().announce(true);
}

void AppMapRouting::resumeGuidance() {
    routing_.resumeGuidance();
}

bool AppMapRouting::holdItinerary() {
    return routing_.holdItinerary();
}

void AppMapRouting::navigateItinerary() {
    routing_.navigateItinerary();
}

void AppMapRouting::addListener(RouteListener* listener) {
    routing_.finder().addListener(listener);
}

void AppMapRouting::removeListener(RouteListener* listener) {
    routing_.finder().removeListener(listener);
}

// MapSoundOutput --------------------------------------------------------------

bool AppMapRouting::ready() const {
    return routing_.ready();
}

bool AppMapRouting::textToSpeech() const {
    return routing_.textToSpeech();
}

void AppMapRouting::queuePrompt(const std::string& name) {
    routing_.queuePrompt(name);
}

void AppMapRouting::queueSpeech(const std::string& text) {
    routing_.queueSpeech(text);
}

void AppMapRouting::playQueued() {
    routing_.playQueued();
}

// RouteDisplay ----------------------------------------------------------------

MapDialog* AppMapRouting::screen() const {
    // Null both when no screen is registered and when the registered one is not a MapDialog, so
    // one null test in the callers covers the two cases.
    return dynamic_cast<MapDialog*>(screens_.mapScreen);
}

MapPoint AppMapRouting::viewCentre() const {
    MapDialog* map = screen();
    // Without a map screen both coordinates are kUnsetCoordinate, so a caller must test for an
    // unset point before using the result as a position.
    return map != nullptr ? map->mapView().requestedCentre() : MapPoint{kUnsetCoordinate, kUnsetCoordinate};
}

bool AppMapRouting::confirming() const {
    const MapDialog* map = screen();
    return map != nullptr && map->routingConfirmation() != nullptr;
}

void AppMapRouting::routeChanged(RouteChange change, const RouteMarks& marks) {
    MapDialog* map = screen();
    if (map == nullptr) {
        return;
    }
    switch (change) {
        case RouteChange::Computing:
            map->openRoutingConfirmation();
            break;
        case RouteChange::Found:
            // The marks are in the view before navigation starts on the screen. The confirmation
            // is dismissed with false here and with true when the route failed or was reset.
            placeMarks(*map, marks);
            map->dismissRoutingConfirmation(false);
            map->startNavigation();
            break;
        case RouteChange::Failed:
        case RouteChange::Reset:
            // A failed search and a reset route end alike: the confirmation goes, the marks are
            // replaced by those passed in, and both the overview and navigation mode are left.
            map->dismissRoutingConfirmation(true);
            placeMarks(*map, marks);
            map->leaveRouteOverview();
            map->stopNavigation();
            break;
        case RouteChange::Overview:
            placeMarks(*map, marks);
            map->enterRouteOverview();
            break;
        case RouteChange::AwaitingStart:
            map->showConfigMessage();
            break;
    }
}

void AppMapRouting::placeMarks(MapDialog& map, const RouteMarks& marks) {
    // One lock spans the three writes, so a drawing thread that takes it cannot see the origin of
    // one route with the destination of another.
    std::lock_guard<platform::RecursiveLock> guard(ui_.applicationLock());
    MapView& view = map.mapView();
    view.routeOrigin = marks.origin;
    view.routeDestination = marks.destination;
    view.routePoints = marks.waypoints;
}

// A line that comes or goes is drawn at once, also on a map that stands
// still (the car at the destination); while it stays, the moving car
// redraws it.
void AppMapRouting::showGuideLines(const GuideLines& lines) {
    MapDialog* map = screen();
    if (map == nullptr) {
        return;
    }
    bool cameOrWent = false;
    {
        std::lock_guard<platform::RecursiveLock> guard(ui_.applicationLock());
        MapView& view = map->mapView();
        const bool shown = !view.guideLines.empty();
        view.guideLines.clear();
        for (const auto& [from, to] : lines) {
            // A pair with an unset end is dropped, so a list holding nothing but such pairs counts
            // as no line at all.
            if (!from.isUnset() && !to.isUnset()) {
                view.guideLines.emplace_back(from, to);
            }
        }
        // Compares whether lines were shown with whether lines are shown now, not their positions.
        // Two lines replaced by one give true != true, so no redraw; one line replaced by none
        // gives true != false, so a redraw follows.
        cameOrWent = shown != !view.guideLines.empty();
    }
    if (cameOrWent) {
        map->pane().requestRedraw();
    }
}

}  // namespace korvel
