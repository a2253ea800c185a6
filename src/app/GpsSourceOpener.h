// Opens the application's GPS source as the platform layer does: the serial
// receiver on the device's port table, started on the port and rate the
// settings remember.
#pragma once

#include "navigation/positioning/GpsNmea.h"

#include <memory>
#include <string>

namespace korvel {

namespace platform {
class GpsPortTable;
class PlatformProfile;
}  // namespace platform

// The started source, or none when the port table holds no port. When the
// profile asks for it, the track-log player of "GPSLog.ntf" in the user
// folder instead (it shows no GPS when the log cannot be read).
std::unique_ptr<GpsNmea> openGpsSource(GpsFix* fix, const platform::PlatformProfile& profile,
                                       const platform::GpsPortTable& ports, const std::string& userFolder = ".");

}  // namespace korvel
