/*
 * Stores the program's path and version at start, in the device registry and in a marker file, and
 * reads two start settings back from the registry. A path goes in as UTF-16 bytes and the version
 * as 8-bit text, so a reader has to know the encoding of its value.
 */
#include "main/ProgramRecords.h"

#include "core/config/AppEnvironment.h"
#include "platform/linux/Utf16Text.h"

#include <fstream>
#include <iterator>

namespace korvel {

namespace {

constexpr size_t kMarkerReadLimit = 32;

std::string utf16Terminated(const std::string& text) {
    return platform::utf8ToUtf16(text) + std::string(2, '\0');
}

// The whole content must match, so a marker with so much as a trailing line break is not current;
// a file that cannot be opened reads as empty.
bool markerIsCurrent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string content(kMarkerReadLimit, '\0');
    in.read(content.data(), std::streamsize(content.size()));
    content.resize(size_t(in.gcount()));
    return content == kAppVersion;
}

}  // namespace

bool recordExecutablePath(platform::RegistryStore& registry, const std::string& executable) {
    return registry.write(kMakerKey, "Path", {platform::RegistryStore::kString, utf16Terminated(executable)});
}

bool writeVersionMarker(platform::RegistryStore& registry, const std::string& programFolder) {
    const std::string marker = programFolder + "/" + kVersionMarkerName;
    bool current = markerIsCurrent(marker);
    if (!current) {
        std::ofstream out(marker, std::ios::binary | std::ios::trunc);
        current = static_cast<bool>(out << kAppVersion);
    }
    if (registry.readString(kProductKey, "AppVersion") == std::string(kAppVersion)) {
        return current;
    }
    // The write stands before "&& current" so that the registry is updated even when the marker
    // file failed.
    return registry.write(kProductKey, "AppVersion", {platform::RegistryStore::kString, kAppVersion}) && current;
}

std::string readDataPathSetting(const platform::RegistryStore& registry) {
    const std::optional<std::string> bytes = registry.readString(kProductKey, "DataPath");
    if (!bytes) {
        return {};
    }
    // Half the byte count is the number of UTF-16 units, so an odd last byte is dropped.
    std::string text = platform::utf16ToUtf8(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size() / 2);
    return text.substr(0, text.find('\0'));
}

std::optional<uint32_t> readDpiSetting(const platform::RegistryStore& registry) {
    return registry.readNumber(kProductKey, "DPI");
}

}  // namespace korvel
