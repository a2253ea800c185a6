// The rows of the POI lists: names from the language tables (groups in
// table 2, categories in table 3, favourites groups in table 4) and icons
// from the POI icon table, in the "pois" folder for map icons and the
// "favorites" folder for the user's own.
#pragma once

#include "search/SearchResult.h"

#include <string>

namespace korvel {

class PoiIconTable;
class RowItem;

// What the rows of found POIs are drawn by: the icon table (null: none),
// the "DistanceUnits" setting and the language's reading direction.
struct PoiRowStyle {
    const PoiIconTable* icons = nullptr;
    std::string distanceUnits;
    bool rightToLeft = false;
};

// The first row of the group and category lists: every group or category.
RowItem* allPoisRow(int mode);
RowItem* poiGroupRow(const PoiGroupRecord& group, int mode, const PoiIconTable* icons);
RowItem* poiCategoryRow(const PoiCategoryRecord& category, int mode, const PoiIconTable* icons);
RowItem* poiResultRow(const PoiRecord& poi, int mode, const PoiRowStyle& style);

std::string poiGroupName(const PoiGroupRecord& group);
std::string poiCategoryName(const PoiCategoryRecord& category);
// The name of a map POI category ("?????" for an unknown one).
std::string mapCategoryName(uint16_t categoryId);
// A map category's icon in the POI icon table; "" without a table.
std::string categoryIconName(const PoiIconTable* icons, uint16_t categoryId);

}  // namespace korvel
