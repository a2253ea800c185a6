#include "app/GpsSourceOpener.h"

#include "core/io/ErrorLog.h"
#include "navigation/gpslog/GpsNTFLogPlayer.h"
#include "navigation/positioning/CeSerialGps.h"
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
        player->openLog("GPSLog.ntf", userFolder);
        player->start();
        return player;
    }
    if (ports.entries().size() < kSmallestUsableTable) {
        logErrorLine("GPS: no serial port to look for a receiver on");
        return nullptr;
    }
    auto source = std::make_unique<CeSerialGps>(fix, profile, ports);
    source->setPort(getSettingInt("LastGpsPort"), getSettingInt("LastGpsBaudRate"));
    source->start();
    return source;
}

}  // namespace korvel
