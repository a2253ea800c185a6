/*
 * Reads a text's leading decimal digits as a number and notes whether anything follows them.
 */
#include "core/text/HouseNumberText.h"

namespace korvel {

std::optional<HouseNumberText> readHouseNumber(std::string_view text) {
    HouseNumberText number;
    size_t digits = 0;
    // Nine digits reach 999999999 and fit 32 bits; a tenth stays unread and makes whole false.
    for (; digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9'; ++digits)
        number.value = number.value * 10 + static_cast<uint32_t>(text[digits] - '0');
    if (digits == 0) return std::nullopt;
    number.whole = digits == text.size();
    return number;
}

}  // namespace korvel
