// The map screen's actions behind single commands: the whole route, the
// field key, the cursor's favourite, location message and Home, the GPS
// status screen, the marker tap and the volume swipe over the action bar;
// centring on a found place and the country check that follows it; and
// what the map pane asks of the screen to show and leave the route overview.
#include "core/events/AppEvents.h"
#include "core/text/LanguageTable.h"
#include "geometry/GeoAngle.h"
#include "mapdata/MapFile.h"
#include "navigation/routing/GuidanceState.h"
#include "navigation/routing/RouteManeuvers.h"
#include "screens/ScreenId.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/map/MapDialog.h"
#include "screens/menus/MenuHost.h"
#include "screens/menus/PlacesMenuHost.h"
#include "ui/DialogId.h"
#include "ui/DialogStack.h"
#include "ui/input/GestureStroke.h"

#include <ctime>

namespace korvel {

namespace {

constexpr int kTextTable = 6;
// A place without a map element is "Position" and the time it was marked.
constexpr int kUnnamedPlaceText = 15, kPlaceOfText = 215;
constexpr uint16_t kNoCountryId = 65535;

void showDialog(DialogStack* stack, UIDialog* dialog) {
    if (dialog != nullptr && stack != nullptr) {
        stack->show(dialog);
    } else {
        delete dialog;
    }
}

}  // namespace

// The whole route, while one is followed.
void MapDialog::showWholeRoute() {
    if (navigationActive) {
        pane_->showRouteOverview();
        invalidate();
    }
}

void MapDialog::openFavouriteCategories() {
    showDialog(dialogStack(),
               menuHost_->createScreen(kFavouritesCategoriesDialog, FavouritesCategoriesDialog::kModeChoose));
}

void MapDialog::openGpsView() {
    showDialog(dialogStack(), menuHost_->createScreen(kGpsViewDialog, 0));
}

// Outside the cursor the key steps the second heads-up field; in the
// cursor it opens the tapped favourite, or makes one of the marked place.
void MapDialog::fieldKeyOrFavourite(int kind) {
    if (screenMode_ != MapScreenMode::Cursor) {
        togglers_.pressSecondSlot(kind == kEventKindKeyUp ? kPointerRelease : kPointerPress);
        return;
    }
    if (kind != kEventKindKeyUp || marker_.x == MapView::kUnset) {
        return;
    }
    if (pane_->infoBubbleShown() && pane_->picked().kind == MapPickKind::Favourite) {
        if (openPickedObject) {
            openPickedObject(*this);
        }
        return;
    }
    const MapPoint place = marker_;
    restoreMode();
    places_->saveFavouriteAt({place.x, place.y});
}

// The name of the map element nearest the place; a place without one is
// named by the date and time it was marked.
std::string MapDialog::placeName(MapPoint place) {
    MapPick near;
    if (view_->findElementsNear(place.x, place.y, kCountryRadius, &near, 1) > 0 && near.map != nullptr) {
        const std::string name = roadNameOf(near.map, near.elementOffset);
        return name.empty() ? std::string(getString(kUnnamedPlaceText, kTextTable)) : name;
    }
    const std::time_t now = std::time_t(clockNow());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &local);
    return std::string(getString(kPlaceOfText, kTextTable)) + " " + stamp;
}

// The bubble's text names the place unless it shows only coordinates.
void MapDialog::sendMarkerLocation() {
    if (marker_.x == MapView::kUnset) {
        return;
    }
    const bool named = pane_->infoBubbleShown() && pane_->picked().kind != MapPickKind::Coordinates;
    const std::string text = named ? pane_->infoBubble().body : coordinatesText(marker_);
    restoreMode();
    screenHost_->sendLocation(text, marker_);
}

// Home picked through the location menu that the Home question opened:
// the route there starts when the map is back on top.
void MapDialog::onLocationChosen(UIPoint position) {
    places_->setHome(position);
    homeChanged = true;
}

void MapDialog::setMarkerAsHome() {
    restoreMode();
    if (marker_.x != MapView::kUnset) {
        places_->setHome({marker_.x, marker_.y});
    }
    pane_->requestRedraw();
    invalidate();
}

// Latitude over longitude in decimal degrees; empty when the two would not
// fit the 128 bytes a location text may take.
std::string MapDialog::coordinatesText(MapPoint point) {
    GeoAngle latitude, longitude;
    latitude.setAxisAndUnits(GeoAngle::Latitude, point.y);
    longitude.setAxisAndUnits(GeoAngle::Longitude, point.x);
    const std::string first = latitude.formatWithSymbols(0), second = longitude.formatWithSymbols(0);
    if (first.size() + second.size() >= kCoordinatesTextLimit) {
        return {};
    }
    return first + "<br>" + second;
}

// A tap on the marker (the pane's middle before any was placed) as if the
// pen had touched it.
void MapDialog::tapMarker() {
    const Rect& b = pane_->bounds();
    UIPoint point{(b.right - b.left) / 2, (b.bottom - b.top) / 2};
    if (marker_.x != MapView::kUnset) {
        const MapPoint frame = view_->worldToFrontFrame(marker_.x, marker_.y);
        const int s = pane_->stretchMap() ? 2 : 1;
        if (frame.x != MapView::kUnset) {
            point = {frame.x * s, (frame.y - view_->frameOffsetY()) * s};
        }
    }
    const UIPoint at{b.left + point.x, b.top + point.y};
    pane_->handlePointerKind(kPointerPress, at);
    const int command = pane_->handlePointerKind(kPointerRelease, at);
    if (command != 0) {
        handleEvent(kEventKindKeyUp, command);
    }
}

// A swipe along the action bar turns the volume: to the right up, to the
// left down. Either way the pen's last point is a release.
void MapDialog::onSwipe(int direction, int speed, UIPoint start, UIPoint end) {
    const Rect& bar = actionBar_.bounds();
    if (actionBar_.isVisible() && bar.contains(start) && bar.contains(end)) {
        if (direction == kSwipeLeft) {
            handleEvent(kEventKindKeyUp, 7);
        } else if (direction == kSwipeRight) {
            handleEvent(kEventKindKeyUp, 6);
        }
    }
    UIDialog::onSwipe(direction, speed, start, end);
}

// The traffic column: a press marks it, the release on it opens the
// alternative routes. True when the pen acted on it.
bool MapDialog::trafficPointer(int kind, const UIPoint& point) {
    const bool on = traffic_.isVisible() && traffic_.bounds().contains(point) && !pane_->dragging;
    if (!on) {
        trafficPressed_ = false;
        return false;
    }
    if (kind == kPointerPress) {
        trafficPressed_ = true;
    } else if (kind == kPointerRelease && trafficPressed_) {
        trafficPressed_ = false;
        showDialog(dialogStack(), menuHost_->createScreen(kAlternativeRouteMenuDialog, 0));
    }
    traffic_.invalidate();
    return true;
}

// The lane displays: a tap switches the lane assistant between its
// detailed and its simplified form.
bool MapDialog::lanePointer(int kind, const UIPoint& point) {
    const auto under = [&](const UIElement& e) { return e.isVisible() && e.bounds().contains(point); };
    if (pane_->dragging || (!under(laneAssistant_) && !under(lanePane_))) {
        lanePressed_ = false;
        return false;
    }
    if (kind == kPointerPress) {
        lanePressed_ = true;
    } else if (kind == kPointerRelease && lanePressed_) {
        lanePressed_ = false;
        toggleLaneAssistant();
    }
    return true;
}

void MapDialog::toggleLaneAssistant() {
    screenHost_->setSimplifiedLanes(!screenHost_->simplifiedLanes());
    readLaneAssistantSetting();
}

// The lane assistant takes the form the setting names at once; the signs
// below it and the lane pane follow its new height.
void MapDialog::readLaneAssistantSetting() {
    laneAssistant_.simplifiedChosen = screenHost_->simplifiedLanes();
    laneAssistant_.update(false);
    const bool shown = !laneAssistant_.columns().empty() && screenMode_ == MapScreenMode::Navigation;
    setVisible(laneAssistant_, shown);
    if (shown && nextStreet_.isVisible()) {
        setVisible(nextStreet_, false);
    }
    if (canvas_ != nullptr) {
        layoutSigns();
    }
    updateLanePaneVisibility();
    invalidate();
}

// Centring -------------------------------------------------------------------

// The found place in the middle, north up; the map stays there for twenty
// seconds before it follows the position again.
void MapDialog::centerOn(int32_t x, int32_t y, float scale) {
    pane_->setView(x, y, scale, 0, true);
    pane_->holdPlace(kCentredHoldMs);
    marker_ = {x, y};
    checkCountryChange();
    invalidate();
}

// The country of the map under the view's centre; a new one is announced
// once, so that the alerts of that country are loaded.
void MapDialog::checkCountryChange() {
    const MapPoint centre = view_->requestedCentre();
    MapPick near;
    if (view_->findElementsNear(centre.x, centre.y, kCountryRadius, &near, 1) == 0 || near.map == nullptr) {
        return;
    }
    const uint16_t country = near.map->getFirstCountry();
    if (country == kNoCountryId || (alertCountry && alertCountry() == country)) {
        return;
    }
    screenHost_->countryChanged(country);
}

// What the pane asks to show the route and to follow again -------------------

bool MapDialog::routeBox(MapRect& box) {
    if (navigation_ == nullptr ||
        (navigation_->isIdle() && !navigation_->hasRoute() && navigation_->guidanceFlags() == 0)) {
        return false;
    }
    box = navigation_->routeBounds();
    return !box.isUnset();
}

float MapDialog::followSpeedKmh() {
    return float(actionBar_.guidanceCopy().speedKmh);
}

bool MapDialog::waitingRouteStart(MapPoint& start) {
    if (navigation_ == nullptr || !(navigation_->guidanceFlags() & GuidanceState::WaitingToStart)) {
        return false;
    }
    start = routeOrigin_ ? routeOrigin_() : MapPoint{MapView::kUnset, MapView::kUnset};
    return start.x != MapView::kUnset;
}

bool MapDialog::followedFix(MapPoint& position) {
    if (!lastFix_.hasFix()) {
        return false;
    }
    position = lastFix_.position;
    return true;
}

}  // namespace korvel
