/*
 * Converts interface and class ids between the Guid structure and their braced text. Parsing takes
 * either letter case and formatting writes upper case, so a parsed id comes back in one uniform
 * spelling.
 */
#include "common/Com.h"

#include <cstdio>

namespace korvel::companions {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Guid> parseGuid(std::string_view text) {
    // The digit positions of the braced form, dashes at 9, 14, 19 and 24.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    uint8_t bytes[16];
    size_t at = 1;
    for (uint8_t& byte : bytes) {
        if (text[at] == '-') ++at;
        const int high = hexDigit(text[at]), low = hexDigit(text[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        byte = uint8_t(high << 4 | low);
        at += 2;
    }
    // Sixteen pairs and four skipped dashes move the position from 1 to 1 + 32 + 4 = 37, the
    // closing brace. Checking the four places as well refuses dashes that stand elsewhere.
    if (at != 37 || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return std::nullopt;
    Guid guid;
    // Built by shifts in reading order, so the value doesn't depend on the host's byte order.
    guid.data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    guid.data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    guid.data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) guid.data4[i] = bytes[8 + i];
    return guid;
}

std::string formatGuid(const Guid& guid) {
    // 38 characters and the terminator need 39 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(guid.data1),
                  unsigned(guid.data2), unsigned(guid.data3), guid.data4[0], guid.data4[1], guid.data4[2],
                  guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

}  // namespace korvel::companions
