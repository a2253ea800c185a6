/*
 * Wraps a settings store that may be absent, so callers can read and write without checking for it
 * first.
 */
#include "app/AppSettings.h"

#include "app/AppWings.h"
#include "storage/SettingRanges.h"
#include "storage/SettingsStore.h"

namespace korvel {

std::string settingText(const StoresWing& stores, std::string_view key) {
    const std::optional<std::string> value = stores.settings ? stores.settings->find(key) : std::nullopt;
    // A missing setting and one stored as empty text look the same to the caller.
    return value.value_or(std::string());
}

std::optional<int32_t> settingNumber(const StoresWing& stores, std::string_view key) {
    const std::optional<std::string> value = stores.settings ? stores.settings->find(key) : std::nullopt;
    return checkedSettingNumber(key, value);
}

void storeSetting(StoresWing& stores, std::string_view key, std::string_view value) {
    if (stores.settings) stores.settings->setSetting(key, value);
}

}  // namespace korvel
