// The serial ports a GPS receiver may sit on, numbered as the program's port
// numbers: 1, 2, ... in the order found. The list starts with "no port" (-1),
// then the shared receiver port (-2) when one is configured, and ends with
// -3. The shared port is a device, or the system's GPS service ("gpsd", on
// 127.0.0.1:2947, or "gpsd:ADDRESS:PORT").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::platform {

class PlatformProfile;

inline constexpr int32_t kNoGpsPort = -1;
inline constexpr int32_t kSharedGpsPort = -2;
inline constexpr int32_t kEndOfGpsPorts = -3;

struct GpsPortEntry {
    int32_t port = kEndOfGpsPorts;
    bool bluetooth = false;
    std::string path;
};

class GpsPortTable {
public:
    // ttyS*, ttyUSB*, ttyACM* and rfcomm* (Bluetooth) below `deviceFolder`,
    // each group in numeric order, then the ':'-separated paths of
    // `extraPorts`. `sharedPath` is the device of the shared receiver port
    // ("gpsd" for the GPS service at its usual address); empty for none.
    static GpsPortTable scan(const std::string& deviceFolder, std::string_view extraPorts, std::string sharedPath);
    // The device's table: /dev (dev/ below KORVEL_ROOT), KORVEL_GPS_PORTS,
    // and the shared port from KORVEL_GPS_SHARED or the profile's
    // "GPS.DriverInterface".
    static GpsPortTable scanDevice(const PlatformProfile& profile);

    const std::vector<GpsPortEntry>& entries() const { return entries_; }
    // False for a port the table does not hold.
    bool isBluetooth(int32_t port) const;
    // The device path of a port number; empty when there is none.
    std::string devicePath(int32_t port) const;

private:
    const GpsPortEntry* find(int32_t port) const;

    std::vector<GpsPortEntry> entries_;
};

}  // namespace korvel::platform
