// Builds NMEA sentences with their checksums for the receiver tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace korvel::test {

// "$" + body + "*" + the checksum in upper-case hexadecimal + CR LF.
inline std::string nmeaSentence(std::string_view body, bool lowerCase = false) {
    unsigned checksum = 0;
    for (char c : body) {
        checksum ^= static_cast<unsigned char>(c);
    }
    char digits[3];
    std::snprintf(digits, sizeof digits, lowerCase ? "%02x" : "%02X", checksum);
    return "$" + std::string(body) + "*" + digits + "\r\n";
}

}  // namespace korvel::test
