/*
 * Converts bytes to Base64 text and back, three bytes to four characters of six bits each, with
 * "=" filling up a short last group.
 */
#include "core/text/Base64.h"

namespace korvel {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabetIndex(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string base64Encode(const void* data, size_t length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        size_t left = length - i;
        // Missing bytes of a short last group count as zero bits: 4D 61 makes 4D6100, whose
        // six-bit parts 19, 22 and 4 give "TWE", then "=".
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (left > 1) group |= uint32_t(bytes[i + 1]) << 8;
        if (left > 2) group |= bytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

std::vector<uint8_t> base64Decode(std::string_view text) {
    size_t count = text.find('=');
    size_t padding = 0;
    if (count == std::string_view::npos) {
        count = text.size();
    } else {
        padding = count + 1 < text.size() && text[count + 1] == '=' ? 2 : 1;
    }
    // Padding counts towards whole groups of four: "TWE=" has 3 + 1 characters and so one group,
    // while an unpadded "TWE" makes none and gives no bytes.
    size_t groups = (count + padding) / 4;
    std::vector<uint8_t> bytes;
    if (groups == 0) {
        return bytes;
    }
    bytes.reserve(groups * 3);
    for (size_t group = 0; group < groups; ++group) {
        uint32_t bits = 0;
        for (size_t i = group * 4; i < group * 4 + 4 && i < text.size(); ++i) {
            if (text[i] == '=') {
                // Padding shifts in six zero bits, so that the data before it keeps its place at
                // the top of the 24.
                bits <<= 6;
            } else if (int value = alphabetIndex(text[i]); value >= 0) {
                bits = (bits << 6) | uint32_t(value);
            }
        }
        bytes.push_back(uint8_t(bits >> 16));
        bytes.push_back(uint8_t(bits >> 8));
        bytes.push_back(uint8_t(bits));
    }
    // Each padding character stands for one byte that was not there: "TWE=" is written out as 4D
    // 61 00 and cut to two bytes.
    bytes.resize(groups * 3 - padding);
    return bytes;
}

}  // namespace korvel
