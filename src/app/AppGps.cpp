#include "app/AppGps.h"

#include "app/Application.h"
#include "app/GpsSourceOpener.h"
#include "voice/VoiceSystem.h"

#include <mutex>

namespace korvel {

int AppGps::sourceStatus() const {
    const NavigationWing& navigation = app_.navigation();
    return navigation.gpsSource ? navigation.gpsSource->statusWord() : kNoSourceStatus;
}

int AppGps::sourceValue() const {
    const NavigationWing& navigation = app_.navigation();
    return navigation.gpsSource ? navigation.gpsSource->secondStatusWord() : 0;
}

bool AppGps::isEnabled() const {
    const NavigationWing& navigation = app_.navigation();
    return navigation.gpsSource ? navigation.gpsSource->isEnabled() : navigation.gpsEnabled;
}

void AppGps::setEnabled(bool on) {
    NavigationWing& navigation = app_.navigation();
    navigation.gpsWasEnabled = isEnabled();
    if (navigation.gpsSource) {
        navigation.gpsSource->setEnabled(on);
    }
    if (on) {
        navigation.gpsEnabled = true;
        app_.onGpsOn();
        return;
    }
    invalidatePosition();
    navigation.gpsEnabled = false;
    app_.onGpsOff();
}

void AppGps::invalidatePosition() {
    if (!app_.navigation().gpsFix) {
        return;
    }
    // The source may still be writing its raw fields; only what readers
    // see is withdrawn, under the fix's lock.
    app_.navigation().gpsFix->clearPublished();
    // The map screen samples the fix when it draws: drawn again, it shows
    // no position.
    if (app_.screens().mapScreen != nullptr) {
        app_.screens().mapScreen->invalidate();
    }
}

bool AppGps::playRecording(const std::string& path, std::string& reason, uint32_t speed) {
    NavigationWing& navigation = app_.navigation();
    if (!navigation.gpsFix) {
        reason = "no GPS fix to feed";
        return false;
    }
    // A drive played faster than recorded waits for each prompt to be said.
    auto prompting = [this] { return app_.platform().voices && app_.platform().voices->player().isPlaying(); };
    std::unique_ptr<GpsNmea> player = openGpsRecording(navigation.gpsFix.get(), path, reason, speed, prompting);
    if (!player) {
        return false;
    }
    // The old source stops before the new one writes into the same fix.
    navigation.gpsSource.reset();
    player->start();
    navigation.gpsSource = std::make_unique<GpsNmeaControl>(std::move(player));
    navigation.gpsEnabled = true;
    return true;
}

}  // namespace korvel
