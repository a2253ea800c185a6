/*
 * Turns a stored text into a number its setting may have. The key picks a row of a constant table,
 * the text is parsed strictly, and a number outside the row's limits is either held to the nearest
 * limit or replaced by the setting's default, which is itself checked. Keys without a row accept
 * any 32-bit number.
 */
#include "storage/SettingRanges.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string>

#include "core/config/SpeakerVolume.h"
#include "storage/SettingsStore.h"

namespace korvel {

namespace {

// World units: 600000 to a degree.
constexpr int32_t kLongitudeBound = 180 * 600000, kLatitudeBound = 90 * 600000;
constexpr int32_t kNone = std::numeric_limits<int32_t>::max();

// The array's size has to follow the number of rows: a larger one would leave entries with an
// empty key at the end.
constexpr std::array<SettingRange, 16> kRanges = {{
    // The map's scales, from its closest to its widest.
    {"ScaleFactor", 2, 450000, false, false},
    {"SpeakerVolume", 0, kMaxSpeakerLevel, false, true},
    {"Lang", 0, 255, false, false},
    {"Hysteresis", 0, 360, false, false},
    // The ports the device's table numbers; -1 none, -2 the shared receiver.
    {"LastGpsPort", -2, 4095, false, false},
    {"LastGpsBaudRate", 0, 4000000, false, false},
    // Minutes between traffic updates, at most a week.
    {"TrafficUpdateTime", 0, 10080, false, false},
    {"GpsLogLastTimestamp", 0, kNone, false, false},
    {"WorldX", -kLongitudeBound, kLongitudeBound, true, false},
    {"WorldY", -kLatitudeBound, kLatitudeBound, true, false},
    {"HomeX", -kLongitudeBound, kLongitudeBound, true, false},
    {"HomeY", -kLatitudeBound, kLatitudeBound, true, false},
    {"DestinationX", -kLongitudeBound, kLongitudeBound, true, false},
    {"DestinationY", -kLatitudeBound, kLatitudeBound, true, false},
    {"OriginX", -kLongitudeBound, kLongitudeBound, true, false},
    {"OriginY", -kLatitudeBound, kLatitudeBound, true, false},
}};

std::optional<int32_t> wholeNumber(std::string_view text) {
    int32_t value = 0;
    // The end check refuses trailing characters, so "12 " and "1.5" are no numbers; neither is
    // "2147483648", which overflows.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool inRange(const SettingRange* range, int32_t value) {
    return range == nullptr || (value >= range->low && value <= range->high) || (range->noneAllowed && value == kNone);
}

}  // namespace

const SettingRange* settingRange(std::string_view key) {
    for (const SettingRange& range : kRanges) {
        if (range.key == key) return &range;
    }
    return nullptr;
}

std::optional<int32_t> checkedSettingNumber(std::string_view key, std::optional<std::string_view> text) {
    if (!text || text->empty()) return std::nullopt;
    const SettingRange* range = settingRange(key);
    const std::optional<int32_t> value = wholeNumber(*text);
    if (value && inRange(range, *value)) return value;
    // range cannot be null here, since inRange() accepts every number without one. A SpeakerVolume
    // of "-3" becomes 0.
    if (value && range->held) return std::clamp(*value, range->low, range->high);
    if (range == nullptr) return std::nullopt;
    // Lang "300" lies above 255 and reads as its default, 0. WorldX has an empty default, so a bad
    // position gives no number at all.
    const std::optional<std::string> fallback = SettingsStore::defaultValue(key);
    const std::optional<int32_t> standard = fallback ? wholeNumber(*fallback) : std::nullopt;
    return standard && inRange(range, *standard) ? standard : std::nullopt;
}

}  // namespace korvel
