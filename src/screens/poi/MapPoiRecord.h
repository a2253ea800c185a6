// The place record the detail screen shows for a point of interest of the
// map: its category, name, position and icon, with the telephone, fax,
// e-mail, web page, address and picture the map keeps for it.
#pragma once

#include "geometry/MapPoint.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class MapFile;
class PoiIconTable;
struct FavouriteRecord;

struct MapPoiPlace {
    const MapFile* map = nullptr;
    // The POI's record in the map file, which its details are kept under.
    uint32_t poiOffset = 0;
    uint16_t categoryId = 0;
    std::string name;
    MapPoint position;
    // Shown when the map keeps no address for the POI.
    std::string address;
};

// The icon is the category's in `icons` (null: none). `photos`, when
// given, receives the offsets of the POI's photos in the map's photo
// section (none when the map keeps none).
std::unique_ptr<FavouriteRecord> makeMapPoiRecord(const MapPoiPlace& poi, const PoiIconTable* icons,
                                                  std::vector<uint32_t>* photos = nullptr);

}  // namespace korvel
