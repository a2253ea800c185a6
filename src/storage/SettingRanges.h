// The ranges of the whole-number settings. A value read from the database
// that is no whole number or lies outside its setting's range (a damaged
// row, a database from elsewhere) reads as the setting's default, so that
// no reader meets a scale, a level or a position the program never stores.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel {

struct SettingRange {
    std::string_view key;
    int32_t low;
    int32_t high;
    // 2147483647 also passes: a position stored as "none".
    bool noneAllowed;
    // A number beyond the range is held to it (a level), rather than read
    // as the default.
    bool held;
};

// The range of a setting; none for a setting without one.
const SettingRange* settingRange(std::string_view key);
// The stored text as the setting's number: the whole text a decimal
// within the setting's range (or held to it); for a setting with a range
// whose stored text is not, its default when that is one; else none (also
// for a missing row or an empty text).
std::optional<int32_t> checkedSettingNumber(std::string_view key, std::optional<std::string_view> text);

}  // namespace korvel
