/*
 * Encodes numbers and texts into the byte layout of registry values, and empties a key before
 * removing it.
 */
#include "common/ShellRegistry.h"

#include "platform/linux/Utf16Text.h"

#include <algorithm>

namespace korvel::companions {

using platform::RegistryStore;

RegistryStore::Value shellNumber(uint32_t value) {
    std::string bytes(4, '\0');
    // Shifting puts the lowest byte first whatever the host's byte order: 0x0102 becomes 02 01 00
    // 00.
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char(value >> (8 * i));
    return {RegistryStore::kNumber, bytes};
}

RegistryStore::Value shellText(std::string_view text) {
    return {RegistryStore::kString, platform::utf8ToUtf16(text) + std::string(2, '\0')};
}

int32_t clearKey(RegistryStore& registry, const std::string& key) {
    if (!registry.keyExists(key)) return kErrorFileNotFound;
    // The names are copied out first, so removing values does not disturb the enumeration.
    std::vector<std::string> names = registry.valueNames(key);
    names.resize(std::min(names.size(), kMaxEnumeratedValues));
    for (const std::string& name : names) registry.removeValue(key, name);
    return registry.removeKey(key) ? kErrorSuccess : kErrorFileNotFound;
}

}  // namespace korvel::companions
