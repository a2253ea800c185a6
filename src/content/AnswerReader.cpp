/*
 * Turns texts taken from answers into flags, trimmed strings, decoded addresses and bounded
 * numbers; an unusable number gives the caller's fallback.
 */
#include "content/AnswerReader.h"

#include "core/text/Base64.h"

#include <algorithm>
#include <cctype>

namespace korvel {

bool answerFlag(const std::string& text) {
    return text == "true" || text == "1";
}

std::string trimmedText(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string decodedAddress(const std::string& value) {
    const std::vector<uint8_t> decoded = base64Decode(value);
    return std::string(decoded.begin(), decoded.end());
}

uint64_t answerNumber(const std::string& text, uint64_t fallback, uint64_t maximum) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return fallback;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            break;
        }
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // The limit is tested before the multiplication that could exceed it. With a maximum of
        // 255, "255" is kept because 25 is not above 250 / 10, while "256" gives the fallback
        // because 25 is above 249 / 10, which is 24.
        if (value > (maximum - digit) / 10) {
            return fallback;
        }
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace korvel
