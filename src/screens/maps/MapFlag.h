// The flag pictures that a map file carries for each of its countries, one
// section per country and icon size.
#pragma once

#include "mapdata/FlagSection.h"

#include <cstdint>
#include <string>

namespace korvel {

class MapFile;
class RowImage;

// "FLAG_<code>_<size>": the name the flag is cached under.
std::string flagImageName(uint16_t countryCode, int iconSize);
// Loads the flag from the map's section into target; false (target empty)
// when the map has no such section or its picture cannot be read.
bool loadMapFlag(RowImage& target, const MapFile* map, uint16_t countryCode, int iconSize);

}  // namespace korvel
