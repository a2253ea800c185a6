#include "app/AppGps.h"

#include "app/AppPlatform.h"
#include "app/AppWings.h"
#include "app/GpsSourceOpener.h"
#include "navigation/positioning/NmeaFilePlayer.h"
#include "voice/VoiceSystem.h"

#include <mutex>

namespace korvel {

int AppGps::sourceStatus() const {
    const NavigationWing& navigation = navigation_;
    return navigation.gpsSource ? navigation.gpsSource->statusWord() : kNoSourceStatus;
}

int AppGps::sourceValue() const {
    const NavigationWing& navigation = navigation_;
    return navigation.gpsSource ? navigation.gpsSource->secondStatusWord() : 0;
}

bool AppGps::isEnabled() const {
    const NavigationWing& navigation = navigation_;
    return navigation.gpsSource ? navigation.gpsSource->isEnabled() : navigation.gpsEnabled;
}

void AppGps::setEnabled(bool on) {
    NavigationWing& navigation = navigation_;
    navigation.gpsWasEnabled = isEnabled();
    if (navigation.gpsSource) {
        navigation.gpsSource->setEnabled(on);
    }
    if (on) {
        navigation.gpsEnabled = true;
        program_.onGpsOn();
        return;
    }
    invalidatePosition();
    navigation.gpsEnabled = false;
    program_.onGpsOff();
}

void AppGps::invalidatePosition() {
    if (!navigation_.gpsFix) {
        return;
    }
    // The source may still be writing its raw fields; only what readers
    // see is withdrawn, under the fix's lock.
    navigation_.gpsFix->clearPublished();
    // The map screen samples the fix when it draws: drawn again, it shows
    // no position.
    if (screens_.mapScreen != nullptr) {
        screens_.mapScreen->invalidate();
    }
}

bool AppGps::playRecording(const std::string& path, std::string& reason, uint32_t speed) {
    NavigationWing& navigation = navigation_;
    if (!navigation.gpsFix) {
        reason = "no GPS fix to feed";
        return false;
    }
    // A drive played faster than recorded waits for each prompt to be said.
    auto prompting = [this] { return platform_.voices && platform_.voices->player().isPlaying(); };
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

bool AppGps::stopDrive(uint32_t seconds, std::string& reason) {
    auto* control = dynamic_cast<GpsNmeaControl*>(navigation_.gpsSource.get());
    auto* player = control != nullptr ? dynamic_cast<NmeaFilePlayer*>(&control->source()) : nullptr;
    if (player == nullptr) {
        reason = "no NMEA recording is played";
        return false;
    }
    // A reading is a second of the recording.
    player->stopAfter(seconds);
    return true;
}

}  // namespace korvel
