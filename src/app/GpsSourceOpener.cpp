/*
 * Chooses and prepares the GPS source behind a common GpsNmea pointer. The live path returns a
 * source already started, from either a fixed log or the serial ports, while the recording path
 * picks a player by file name and leaves starting to the caller. GpsNmeaControl then owns such a
 * source and forwards status queries to its fix.
 */
#include "app/GpsSourceOpener.h"

#include "core/io/ErrorLog.h"
#include "navigation/gpslog/GpsNTFLogPlayer.h"
#include "navigation/positioning/CeSerialGps.h"
#include "navigation/positioning/NmeaFilePlayer.h"
#include "platform/GpsPortTable.h"
#include "platform/PlatformProfile.h"
#include "storage/SettingsStore.h"

namespace korvel {
namespace {

// The "no port" or shared entry and the end mark, with at least one port between.
constexpr size_t kSmallestUsableTable = 3;

}  // namespace

std::unique_ptr<GpsNmea> openGpsSource(GpsFix* fix, const platform::PlatformProfile& profile,
                                       const platform::GpsPortTable& ports, const std::string& userFolder) {
    if (profile.isTrue("GPS.UseGpsFile")) {
        auto player = std::make_unique<GpsNTFLogPlayer>(fix);
        // The result is not checked: the player is started and returned even when the log cannot
        // be opened.
        player->openLog("GPSLog.ntf", userFolder);
        player->start();
        return player;
    }
    if (ports.entries().size() < kSmallestUsableTable) {
        logErrorLine("GPS: no serial port to look for a receiver on");
        return nullptr;
    }
    auto source = std::make_unique<CeSerialGps>(fix, profile, ports);
    // The remembered port and rate are set before start(), so the search begins with them.
    source->setPort(getSettingInt("LastGpsPort"), getSettingInt("LastGpsBaudRate"));
    source->start();
    return source;
}

std::unique_ptr<GpsNmea> openGpsRecording(GpsFix* fix, const std::string& path, std::string& reason, uint32_t speed,
                                          std::function<bool()> hold) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The mark may stand anywhere in the name, but folders do not count: "logs/trip.ntf" opens
    // "trip.ntf" in "logs", and a bare "trip.ntf" opens in ".".
    if (name.find(".ntf") != std::string::npos || name.find(".ngl") != std::string::npos) {
        auto player = std::make_unique<GpsNTFLogPlayer>(fix);
        if (!player->openLog(name, slash == std::string::npos ? "." : path.substr(0, slash))) {
            reason = "cannot play the track log " + path;
            return nullptr;
        }
        return player;
    }
    auto player = std::make_unique<NmeaFilePlayer>(fix);
    if (!player->openRecording(path, reason)) {
        return nullptr;
    }
    player->setSpeed(speed);
    player->setHold(std::move(hold));
    return player;
}

int GpsNmeaControl::statusWord() const {
    return static_cast<int>(source_->fix().status.load());
}

int GpsNmeaControl::secondStatusWord() const {
    return source_->fix().sample().quality;
}

}  // namespace korvel
