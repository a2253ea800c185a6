// Opens the application's GPS source as the platform layer does: the serial
// receiver on the device's port table, started on the port and rate the
// settings remember.
#pragma once

#include "navigation/positioning/GpsNmea.h"

#include <memory>

namespace korvel {

namespace platform {
class GpsPortTable;
class PlatformProfile;
}  // namespace platform

// The started source, or none: when the profile asks for the track-log
// player (not available here) or the port table holds no port.
std::unique_ptr<GpsNmea> openGpsSource(GpsFix* fix, const platform::PlatformProfile& profile,
                                       const platform::GpsPortTable& ports);

}  // namespace korvel
