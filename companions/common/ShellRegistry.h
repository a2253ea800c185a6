// Registry values as the shell keeps them, shared by the companions that
// write and remove registrations.
#pragma once

#include "platform/linux/RegistryStore.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel::companions {

inline constexpr int32_t kErrorSuccess = 0;
inline constexpr int32_t kErrorFileNotFound = 2;
inline constexpr int32_t kErrorWriteFault = 29;
// Value names read from a key before it is cleared, as the shell's own
// enumeration allows.
inline constexpr size_t kMaxEnumeratedValues = 32;

// A number value (little-endian 32-bit).
platform::RegistryStore::Value shellNumber(uint32_t value);
// A shell text: UTF-16 with its terminator.
platform::RegistryStore::Value shellText(std::string_view text);
// Deletes the key's values (at most kMaxEnumeratedValues) and then the key;
// kErrorFileNotFound when the key does not exist.
int32_t clearKey(platform::RegistryStore& registry, const std::string& key);

}  // namespace korvel::companions
