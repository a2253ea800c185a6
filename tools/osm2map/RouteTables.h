// The length and time tables of the routing graph. A link carries a 7-bit
// length code and an 8-bit time code; the tables give each code its metres and
// seconds. Short values are exact, longer ones step geometrically so that the
// error of a code stays within a few percent.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel::osm2map {

inline constexpr int kLengthCodes = 128;
inline constexpr int kTimeCodes = 256;

// Metres of each length code (the low 16 bits are read).
const std::vector<uint32_t>& lengthTable();
// Seconds of each time code.
const std::vector<uint32_t>& timeTable();

// The code whose table value is nearest to the given value.
uint8_t lengthCode(double metres);
uint8_t timeCode(double seconds);

}  // namespace korvel::osm2map
