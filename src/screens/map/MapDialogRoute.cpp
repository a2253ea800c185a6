// The map screen and the life of a route: the route events it follows, the
// start and stop of navigation, the route overview, cancelling and
// computing again, the confirmation pane and the start question.
#include "core/text/LanguageTable.h"
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/session/NavigationSession.h"
#include "screens/map/MapDialog.h"
#include "screens/map/RoutingConfirmationDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/panes/OptionPane.h"

#include <cstdlib>
#include <string>

namespace korvel {

namespace {

// Keeps the map screen in step with a route held by the navigation object. Guidance snapshots are
// shown at once and also stored for the tick, which reads the vehicle's placement from them. Route
// events and announcements are tied by the pending maneuver: an instruction sets it, and only an
// announcement of that same maneuver has an effect. Navigation and the route overview are each
// guarded by a flag, so a repeated start or stop does nothing. The raw pointers to the two panes
// opened here double as the mark that one is open.
constexpr int kStartQuestion = 30;

}  // namespace

void MapDialog::setNavigation(MapNavigation* navigation, MapSoundOutput* sounds) {
    // The old object is left before the new one is joined, so passing the same one again does not
    // register the screen twice; null only detaches.
    if (navigation_ != nullptr) {
        navigation_->removeListener(this);
    }
    navigation_ = navigation;
    sounds_ = sounds;
    if (navigation_ != nullptr) {
        navigation_->addListener(this);
    }
}

void MapDialog::followSession(NavigationSession* session) {
    if (session_ != nullptr) {
        session_->removeListener(this);
    }
    session_ = session;
    // The last snapshot belongs to the session just left. Without one, the tick places the car by
    // the raw fix until the new session reports.
    guidance_.reset();
    if (session_ != nullptr) {
        session_->addListener(this);
    }
}

void MapDialog::onGuidance(const std::shared_ptr<const GuidanceSnapshot>& snapshot) {
    guidance_ = snapshot;
    showGuidance(snapshot->display);
}

// A new instruction hides the next street until its maneuver is announced;
// with the automatic light, the light goes after the passed maneuver and
// comes back with the announcement of the next.
void MapDialog::onRouteEvent(const RouteEventRecord& record) {
    switch (record.event) {
        case RouteEvent::GuidanceInstruction: {
            const ManeuverEvent* instruction = record.instruction;
            // Kept for comparison by address only; null makes onAnnouncement ignore every maneuver
            // until the next instruction.
            pendingManeuver_ = instruction != nullptr ? instruction->maneuver : nullptr;
            nextStreetAnnounced_ = false;
            if (automaticLight() && !backlight_->released()) {
                updateBacklight(true, false);
            }
            // An instruction that carries a following end leaves the next street pane as it is.
            if (instruction == nullptr || instruction->followingEnd == nullptr) {
                hideNextStreetPane();
            }
            break;
        }
        case RouteEvent::RerouteStarted:
        case RouteEvent::RouteRemoved:
            nextStreetAnnounced_ = false;
            if (nextStreet_.isVisible()) {
                hideNextStreetPane();
                layoutSigns();
            }
            break;
        default:
            break;
    }
}

void MapDialog::onAnnouncement(const RouteSegment* maneuver) {
    if (maneuver == nullptr || maneuver != pendingManeuver_) {
        return;
    }
    showNextStreetName(actionBar_.guidanceCopy());
    nextStreetAnnounced_ = true;
    if (automaticLight() && backlight_->released()) {
        updateBacklight(false, false);
    }
}

void MapDialog::startNavigation() {
    if (navigationActive) {
        return;
    }
    navigationActive = true;
    view_->setNavigating(true);
    setScreenMode(MapScreenMode::Navigation);
    pane_->showRouteOverview();
    invalidate();
}

void MapDialog::stopNavigation() {
    if (!navigationActive) {
        return;
    }
    navigationActive = false;
    view_->setNavigating(false);
    if (alertReset) {
        alertReset();
    }
    // Only the angle changes: the map turns back to 0 degrees at the same centre and scale.
    pane_->setView(pane_->centerX, pane_->centerY, pane_->scale, 0, true);
    GuidanceInfo reset;
    reset.timeToDestination = -1;
    reset.altitude = kUnsetCoordinate;
    updateGuidanceInfo(reset, true, true);
    setScreenMode(MapScreenMode::FreeMap);
    if (automaticLight()) {
        restoreBacklightLevels();
    }
}

void MapDialog::enterRouteOverview() {
    if (routeOverviewActive) {
        return;
    }
    routeOverviewActive = true;
    setScreenMode(MapScreenMode::RouteOverview);
    pane_->showRouteOverview();
    invalidate();
}

void MapDialog::leaveRouteOverview() {
    if (!routeOverviewActive) {
        return;
    }
    // Navigation may still be running beneath the overview, so navigationActive decides which mode
    // comes back.
    routeOverviewActive = false;
    actionBar_.setGuidanceInfo(freeRoadInfo, true);
    setScreenMode(restoredScreenMode({navigationActive, false}));
}

void MapDialog::cancelRoute() {
    // With false, an open confirmation stays on the stack and only refreshes its summary, but the
    // RouteConfirmation mode still ends.
    dismissRoutingConfirmation(false);
    if (navigation_ != nullptr && navigation_->hasRoute()) {
        navigation_->clearRoute();
        if (automaticLight()) {
            restoreBacklightLevels();
        }
    }
}

// The route options changed: the same destination is routed again; a
// driven itinerary is routed again to its current waypoint.
void MapDialog::applyRouteSettings() {
    if (navigation_ == nullptr || !navigation_->hasRoute()) {
        return;
    }
    if (navigation_->holdItinerary()) {
        cancelRoute();
        navigation_->navigateItinerary();
        return;
    }
    // Copied before cancelRoute clears the route it is read from. If either coordinate is unset,
    // the old route is still cancelled and no new one is requested.
    const MapPoint destination = navigation_->destination();
    cancelRoute();
    if (destination.x != MapView::kUnset && destination.y != MapView::kUnset) {
        navigation_->navigateTo(destination);
    }
}

// Confirmation ---------------------------------------------------------------

void MapDialog::openRoutingConfirmation() {
    if (confirmation_ != nullptr) {
        return;
    }
    confirmation_ = new RoutingConfirmationDialog(*stack_, *this, RoutingConfirmationDialog::kRoute);
    stack_->show(confirmation_);
}

void MapDialog::dismissRoutingConfirmation(bool close) {
    if (confirmation_ != nullptr) {
        if (close) {
            RoutingConfirmationDialog* closing = confirmation_;
            // Cleared before the close, so a confirmationGone call arriving during it finds
            // nothing left to reset.
            confirmation_ = nullptr;
            stack_->close(closing, false);
        } else {
            confirmation_->refreshSummary();
        }
    }
    if (screenMode_ == MapScreenMode::RouteConfirmation) {
        setScreenMode(MapScreenMode::Navigation);
    }
}

RoutingConfirmationDialog* MapDialog::routingConfirmation() const {
    return confirmation_;
}

void MapDialog::confirmationGone(const RoutingConfirmationDialog* dialog) {
    // The comparison keeps a late call from an earlier dialog from clearing the pointer to a newer
    // one.
    if (confirmation_ == dialog) {
        confirmation_ = nullptr;
    }
}

// Only a route the monitor waits to simulate (no fix) asks whether to start.
void MapDialog::showConfigMessage() {
    // A question already standing is not asked a second time.
    if (configMessage_ != nullptr || navigation_ == nullptr ||
        !(navigation_->guidanceFlags() & GuidanceState::WaitingToStart)) {
        return;
    }
    std::string name = toolkitEnvironment().applicationName();
    if (name.empty()) {
        name = "????";
    }
    configMessage_ = new OptionPane(*stack_, 2, kStartQuestion,
                                    [this](UIDialog*, int result) { onConfigMessageAnswer(result); }, {name});
    stack_->show(configMessage_);
}

void MapDialog::onConfigMessageAnswer(int result) {
    // Cleared for any answer, so the question can be asked again later. Navigation is checked anew
    // because it may have been detached while the pane stood.
    configMessage_ = nullptr;
    if (result == ENKey_Yes && navigation_ != nullptr) {
        navigation_->resumeGuidance();
    }
}

}  // namespace korvel
