// Reads outside bytes as a stored setting: the first byte picks the key
// (one of those with a range, or one without), the rest is the text the
// database holds. Whatever the text, a number read from it lies in the
// setting's range (or is the "none" position where that is allowed).
#include "storage/SettingRanges.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

constexpr std::string_view kKeys[] = {
    "ScaleFactor",       "SpeakerVolume",       "Lang",     "Hysteresis", "LastGpsPort", "LastGpsBaudRate",
    "TrafficUpdateTime", "GpsLogLastTimestamp", "WorldX",   "WorldY",     "HomeX",       "DestinationY",
    "OriginX",           "MapTemplate",         "NoSuchKey"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view key = kKeys[data[0] % std::size(kKeys)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::optional<int32_t> number = korvel::checkedSettingNumber(key, text);
    const korvel::SettingRange* range = korvel::settingRange(key);
    if (number && range != nullptr && (*number < range->low || *number > range->high) &&
        !(range->noneAllowed && *number == std::numeric_limits<int32_t>::max())) {
        std::abort();
    }
    return 0;
}
