// The map screen's command table: what each command id does in each mode,
// from the soft keys, the action bar, the map pane's buttons and taps, and
// the hardware keys.
#include "screens/map/MapDialog.h"
#include "screens/menus/PlacesMenuHost.h"
#include "ui/DialogId.h"
#include "ui/KeyCodes.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace korvel {

namespace {

constexpr int kMaxVolume = 5, kDefaultVolume = 4;

bool isClick(int kind) {
    return kind == kEventKindKeyUp;
}

}  // namespace

// A tap on the map marks the place under the pen for the cursor's actions
// and picks the object there: the place the shown frame has there (the pane
// shows the frame from its offset row down, every pixel doubled when it
// stretches the map).
int MapDialog::pickAt(UIPoint point) {
    const int scale = pane_->stretchMap() ? 2 : 1;
    const MapPoint frame{point.x / scale, view_->frameOffsetY() + point.y / scale};
    marker_ = pane_->markerWorld();
    pane_->iconSize = view_->frontFrameIconSize();
    return pane_->pickObject(frame);
}

void MapDialog::enterCursorMode() {
    applyEvent(MapScreenEvent::CursorCommand);
}

void MapDialog::handleEvent(int kind, intptr_t id) {
    switch (id) {
        case -33:
        case MapPane::kTiltUp:
        case MapPane::kTiltDown:
        case 2:
        case 3:
        case 4:
        case 5:
        case MapPane::kZoomIn:
        case MapPane::kZoomOut:
        case MapPane::kCameraMode:
        case MapPane::kZoomHold:
            pane_->handleEvent(kind, id);
            return;
        case -20:
        case MapPane::kPositionHold:
            if (isClick(kind)) {
                pane_->handleEvent(kind, id);
            }
            return;
        case -36:
            if (navigationActive && navigation_ != nullptr) {
                navigation_->repeatInstruction();
            } else if (sounds_ != nullptr && sounds_->ready()) {
                sounds_->playPrompt("06e");
            }
            return;
        case -35:
            if (screenMode_ == MapScreenMode::ExpandedActionBar) {
                restoreMode();
            } else if (screenMode_ != MapScreenMode::Cursor) {
                applyEvent(MapScreenEvent::ExpandCommand);
            }
            return;
        case -31:
            if (isClick(kind)) {
                places_->navigateHome();
            }
            return;
        case -25:
        case -10:
        case kCommandSoftRight:
            menuKey(kind);
            return;
        case -9:
            if (isClick(kind) && navigation_ != nullptr && marker_.x != MapView::kUnset) {
                navigation_->navigateTo(marker_);
                restoreMode();
            }
            return;
        case -32:
            if (isClick(kind)) {
                showWholeRoute();
            }
            return;
        case kCommandSoftLeft:
            showWholeRoute();
            return;
        case -22:
            openFavouriteCategories();
            return;
        case -8:
            fieldKeyOrFavourite(int(kind));
            return;
        case -7:
        case -6:
            if (isClick(kind) && screenMode_ == MapScreenMode::Cursor) {
                id == -7 ? sendMarkerLocation() : setMarkerAsHome();
            }
            return;
        case -1:
            if (isClick(kind)) {
                openGpsView();
            }
            return;
        case 1:
            if (isClick(kind)) {
                tapMarker();
            }
            return;
        case -5:
            modeIdleTicks = 0;
            if (screenMode_ == MapScreenMode::FreeMap || screenMode_ == MapScreenMode::Navigation ||
                screenMode_ == MapScreenMode::RouteOverview) {
                enterCursorMode();
            } else if (screenMode_ == MapScreenMode::ExpandedActionBar) {
                restoreMode();
            }
            return;
        case MapPane::kRoundSign:
            pane_->setRoundSignVisible(false);
            return;
        case MapPane::kInfoText:
            pane_->hideInfoText();
            return;
        case -4:
            if (openPickedObject) {
                openPickedObject(*this);
            }
            return;
        case 6:
        case 7:
            changeVolume(id == 6);
            return;
        case kCommandCloseTop:
        case kCommandMainMenu:
        case kCommandBackToMap:
            if (isClick(kind)) {
                UIDialog::handleCommand(int(id));
            }
            return;
        default:
            return;
    }
}

// The menu key leaves the cursor or the expanded bar first; otherwise it
// opens the main menu, or the navigation menu while a route exists.
void MapDialog::menuKey(int kind) {
    if (!isClick(kind)) {
        return;
    }
    if (screenMode_ == MapScreenMode::Cursor) {
        restoreMode();
        return;
    }
    if (screenMode_ == MapScreenMode::ExpandedActionBar) {
        restoreMode();
    }
    const bool idle = navigation_ == nullptr || navigation_->isIdle();
    UIDialog::handleCommand(idle ? kCommandMainMenu : kCommandNavigationMenu);
}

// The new volume shows for a moment over the map, and a beep sounds at it.
void MapDialog::changeVolume(bool up) {
    const int stored = screenHost_->speakerVolume();
    const int level = stored < 0 ? kDefaultVolume : stored;
    if (up ? level < kMaxVolume : level > 0) {
        screenHost_->setSpeakerVolume(up ? level + 1 : level - 1);
    }
    if (sounds_ != nullptr && sounds_->ready()) {
        sounds_->playPrompt("beep");
    }
    volume_.setLevel(screenHost_->speakerVolume());
    setVisible(volume_, true);
    volumeShown = true;
    volumeShownTime = 0;
    invalidate();
}

}  // namespace korvel
