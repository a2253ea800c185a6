// House numbers as addresses and drivers write them: "12", "12a", "7 b",
// "2-4". The map's house-number ranges hold whole numbers, so a number is
// searched by its leading digits; the rest ("a", "-4") tells that the house
// is not exactly that whole number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel {

struct HouseNumberText {
    uint32_t value = 0;  // the leading digits (at most nine)
    bool whole = true;   // nothing follows the digits
};

// The house number of a text, or none when the text does not start with a
// digit.
std::optional<HouseNumberText> readHouseNumber(std::string_view text);

}  // namespace korvel
