// The map screen's automatic light: while guiding, the backlight is held on
// from the announcement of a maneuver until three seconds after it was
// passed, and let go in between. The three seconds run in the screen's
// tick, on the user-interface thread that also holds the light.
#include "screens/map/MapDialog.h"

namespace korvel {

void MapDialog::setBacklight(std::unique_ptr<MapBacklight> backlight) {
    backlight_ = std::move(backlight);
    backlightReleaseMs_ = -1;
}

bool MapDialog::automaticLight() const {
    return backlight_ != nullptr && backlight_->automatic();
}

// on: the light may go (three seconds from now) unless a speed-camera sign
// shows; force acts whatever the state. Otherwise the light is held on.
void MapDialog::updateBacklight(bool on, bool force) {
    if (backlight_ == nullptr) {
        return;
    }
    const bool guiding = screenMode_ == MapScreenMode::Navigation || screenMode_ == MapScreenMode::RouteConfirmation;
    const bool signShown = pane_->roundSign().isVisible();
    if ((force && on) || (on && !backlight_->released() && guiding && !signShown)) {
        backlightReleaseMs_ = 0;
        backlight_->setReleased(true);
    } else if (force || backlight_->released()) {
        backlightReleaseMs_ = -1;
        backlight_->hold(true);
        backlight_->setReleased(false);
    }
}

void MapDialog::backlightTick(uint32_t periodMs) {
    if (backlightReleaseMs_ < 0) {
        return;
    }
    backlightReleaseMs_ += int32_t(periodMs);
    if (backlightReleaseMs_ >= kBacklightReleaseMs) {
        backlightReleaseMs_ = -1;
        if (backlight_ != nullptr) {
            backlight_->hold(false);
        }
    }
}

void MapDialog::restoreBacklightLevels() {
    if (backlight_ != nullptr) {
        backlight_->setReleased(false);
    }
}

// After the user changed "LightMode": the automatic rule takes over from the
// light's current state, any other mode ends it.
void MapDialog::applyLightMode() {
    if (backlight_ == nullptr) {
        return;
    }
    if (screenHost_->automaticLight()) {
        updateBacklight(backlight_->released(), false);
        return;
    }
    if (backlight_->automatic()) {
        updateBacklight(false, true);
    }
    restoreBacklightLevels();
}

}  // namespace korvel
