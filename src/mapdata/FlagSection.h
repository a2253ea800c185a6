// Where a map file keeps its countries' flag pictures: one section per
// country and icon size, each holding a PNG.
#pragma once

#include <cstdint>

namespace korvel {

// The id of the section that holds a country's flag at an icon size.
constexpr uint32_t flagSectionId(uint16_t countryCode, int iconSize) {
    return ((uint32_t(countryCode) | 0x100u) << 8) | uint32_t(iconSize);
}

}  // namespace korvel
