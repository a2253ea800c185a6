/*
 * Fills a row image with a country's flag from a map file; country code and icon size select both
 * the section and the cache name.
 */
#include "screens/maps/MapFlag.h"

#include "core/io/File.h"
#include "mapdata/MapFile.h"
#include "ui/lists/RowImage.h"

namespace korvel {

std::string flagImageName(uint16_t countryCode, int iconSize) {
    return "FLAG_" + std::to_string(countryCode) + "_" + std::to_string(iconSize);
}

bool loadMapFlag(RowImage& target, const MapFile* map, uint16_t countryCode, int iconSize) {
    // Done before the checks, so a failed load leaves no earlier flag behind.
    target.release();
    if (map == nullptr) return false;
    File stream;
    if (!map->openSectionStream(flagSectionId(countryCode, iconSize), stream)) return false;
    return target.loadFromStream(flagImageName(countryCode, iconSize), stream);
}

}  // namespace korvel
