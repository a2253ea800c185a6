// The application's reads and writes of its settings store: before the
// store is open (or after it is gone) every setting reads as missing and
// writes are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

struct StoresWing;

// The stored text; empty when the setting is missing.
std::string settingText(const StoresWing& stores, std::string_view key);
// The stored whole number, checked against the setting's range (a damaged
// value reads as the default, see storage/SettingRanges.h); none when
// missing or not wholly a number.
std::optional<int32_t> settingNumber(const StoresWing& stores, std::string_view key);
void storeSetting(StoresWing& stores, std::string_view key, std::string_view value);

}  // namespace korvel
