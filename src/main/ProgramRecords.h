// What the program records about itself at every start, and the settings of
// the device registry it starts with: the executable's path, the version
// marker beside the program and "AppVersion", "DataPath" and "DPI".
#pragma once

#include "platform/linux/RegistryStore.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

inline constexpr const char* kProductKey = "Software\\Korvel";
inline constexpr const char* kMakerKey = "Software\\Quillomarine\\Korvel";
inline constexpr const char* kVersionMarkerName = "navigation.vn";

// Stores the executable's path as "Path" (UTF-16 with its terminator).
bool recordExecutablePath(platform::RegistryStore& registry, const std::string& executable);
// Brings the marker file in the program folder and "AppVersion" (8-bit,
// without terminator) to this version; a value stored in another encoding
// is rewritten. True when both are current afterwards.
bool writeVersionMarker(platform::RegistryStore& registry, const std::string& programFolder);
// "DataPath" as UTF-8; empty when absent.
std::string readDataPathSetting(const platform::RegistryStore& registry);
// "DPI"; none when absent.
std::optional<uint32_t> readDpiSetting(const platform::RegistryStore& registry);

}  // namespace korvel
