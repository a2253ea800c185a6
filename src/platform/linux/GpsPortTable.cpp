/*
 * Builds a numbered list of serial ports from a device folder, extra paths and an optional shared
 * path, and answers lookups by number. Numbers follow the order of insertion, so they hold for one
 * scan and can shift when a device appears or disappears. The list opens with the kNoGpsPort entry
 * and closes with the kEndOfGpsPorts entry, both without a path.
 */
#include "platform/GpsPortTable.h"

#include "platform/DeviceLocations.h"
#include "platform/PlatformProfile.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

namespace korvel::platform {
namespace {

struct DeviceGroup {
    std::string_view prefix;
    bool bluetooth;
};

// The order of the groups decides the port numbers: a new group placed anywhere but last shifts
// the devices of the groups after it.
constexpr std::array<DeviceGroup, 4> kGroups = {{
    {"ttyS", false},
    {"ttyUSB", false},
    {"ttyACM", false},
    {"rfcomm", true},
}};

// The devices of one group in the order of their numbers.
std::vector<std::string> devicesOf(const std::string& folder, std::string_view prefix) {
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code error;
    // Stepped with error codes: a folder that cannot be listed gives no ports.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::string_view digits = std::string_view(name).substr(prefix.size());
        // Only digits may follow the prefix, so ttySAC0 is not taken for a ttyS device. The limit
        // of six digits keeps std::stoul within range.
        if (digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        found.emplace_back(std::stoul(std::string(digits)), entry.path().string());
    }
    // Sorted by number rather than by name: ttyS2 comes before ttyS10.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& item : found) {
        paths.push_back(std::move(item.second));
    }
    return paths;
}

bool looksLikeBluetooth(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.rfind("rfcomm", 0) == 0;
}

}  // namespace

GpsPortTable GpsPortTable::scan(const std::string& deviceFolder, std::string_view extraPorts, std::string sharedPath) {
    GpsPortTable table;
    table.entries_.push_back({kNoGpsPort, false, {}});
    if (sharedPath == "gpsd") {
        sharedPath = SerialPort::kDefaultGpsd;
    }
    if (!sharedPath.empty()) {
        table.entries_.push_back({kSharedGpsPort, false, std::move(sharedPath)});
    }
    // With ttyS0 and ttyUSB0 in the folder and the extra ports "/tmp/a::/tmp/b", the numbers run
    // 1, 2, 3, 4: the empty piece is skipped and uses up no number.
    int32_t next = 1;
    for (const DeviceGroup& group : kGroups) {
        for (std::string& path : devicesOf(deviceFolder, group.prefix)) {
            table.entries_.push_back({next++, group.bluetooth, std::move(path)});
        }
    }
    while (!extraPorts.empty()) {
        size_t colon = extraPorts.find(':');
        std::string_view path = extraPorts.substr(0, colon);
        extraPorts = colon == std::string_view::npos ? std::string_view{} : extraPorts.substr(colon + 1);
        if (!path.empty()) {
            table.entries_.push_back({next++, looksLikeBluetooth(path), std::string(path)});
        }
    }
    table.entries_.push_back({kEndOfGpsPorts, false, {}});
    return table;
}

GpsPortTable GpsPortTable::scanDevice(const PlatformProfile& profile) {
    std::string root = korvelRoot();
    const char* extra = std::getenv("KORVEL_GPS_PORTS");
    const char* shared = std::getenv("KORVEL_GPS_SHARED");
    // A variable that is set wins over the profile even when it is empty, which leaves the table
    // without a shared entry.
    std::string sharedPath = shared != nullptr ? shared : profile.text("GPS.DriverInterface");
    return scan(root.empty() ? "/dev" : root + "/dev", extra != nullptr ? extra : "", std::move(sharedPath));
}

// The pointer leads into entries_, so it is valid only as long as the table keeps that entry.
const GpsPortEntry* GpsPortTable::find(int32_t port) const {
    for (const GpsPortEntry& entry : entries_) {
        if (entry.port == port) {
            return &entry;
        }
    }
    return nullptr;
}

bool GpsPortTable::isBluetooth(int32_t port) const {
    const GpsPortEntry* entry = find(port);
    return entry != nullptr && entry->bluetooth;
}

// An empty path stands both for an unknown number and for the entries at the two ends of the
// table.
std::string GpsPortTable::devicePath(int32_t port) const {
    const GpsPortEntry* entry = find(port);
    return entry != nullptr ? entry->path : std::string{};
}

}  // namespace korvel::platform
