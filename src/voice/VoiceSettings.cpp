/*
 * Answers settings as checked numbers and, for settings in memory, asks the fallback only for a
 * key that the table lacks.
 */
#include "voice/VoiceSettings.h"

#include "storage/SettingRanges.h"

namespace korvel {

int VoiceSettings::readInt(std::string_view key, int missing) {
    const std::optional<std::string> value = get(key);
    return checkedSettingNumber(key, value).value_or(missing);
}

std::optional<std::string> MemorySettings::get(std::string_view key) {
    const auto it = values.find(key);
    if (it != values.end()) return it->second;
    return fallback_ ? fallback_(key) : std::nullopt;
}

}  // namespace korvel
