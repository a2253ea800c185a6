/*
 * Builds list rows for POI groups, categories and found places. Each builder picks a title and an
 * icon name, falling back where the record or the icon table has none, and passes them to makeRow
 * with the folder that fits map or favourite icons. The caller's mode travels in the row's value.
 */
#include "screens/poi/PoiRows.h"

#include "core/text/DistanceText.h"
#include "core/text/LanguageTable.h"
#include "core/text/RightToLeftText.h"
#include "datafile/PoiIconTable.h"
#include "ui/lists/ListItem.h"

#include <cstring>

namespace korvel {
namespace {

constexpr int kAllText = 14;
constexpr const char* kAllIcon = "pawn_view";
constexpr const char* kMapIcons = "pois";
constexpr const char* kFavouriteIcons = "favorites";
// Countries whose addresses read right to left.
constexpr uint16_t kRightToLeftCountries[] = {104, 101, 64};

// An icon name of the table, or "" when the table has none for the index.
std::string tableIcon(const char* name) {
    // The null test must come first, since strcmp needs a real string. The table's missing-text
    // mark is treated like no icon, so callers need to test for an empty name alone.
    return name == nullptr || std::strcmp(name, LanguageTable::kMissingText) == 0 ? std::string() : name;
}

std::string groupIconName(const PoiIconTable* icons, uint16_t groupId) {
    return icons != nullptr ? tableIcon(icons->groupIconName(groupId)) : std::string();
}

// Returns a newly allocated row that the caller takes over. An empty icon name leaves the icon
// unset.
RowItem* makeRow(const std::string& text, const std::string& icon, const char* folder, int mode) {
    auto* row = new RowItem;
    row->setText(text.c_str());
    if (!icon.empty()) row->setIcon(icon.c_str(), folder, nullptr);
    row->value = mode;
    return row;
}

bool readsRightToLeft(const PoiRecord& poi, bool rightToLeft) {
    // An address without right-to-left letters keeps the normal order, whatever the language or
    // country.
    if (!poi.address || !hasRightToLeftText(*poi.address)) return false;
    if (rightToLeft) return true;
    for (uint16_t country : kRightToLeftCountries) {
        if (poi.country == country) return true;
    }
    return false;
}

}  // namespace

std::string mapCategoryName(uint16_t categoryId) {
    return presentString(categoryId, 3);
}

std::string categoryIconName(const PoiIconTable* icons, uint16_t categoryId) {
    return icons != nullptr ? tableIcon(icons->categoryIconName(categoryId)) : std::string();
}

std::string poiGroupName(const PoiGroupRecord& group) {
    return group.favourites ? presentString(int(group.resourceId), 4) : presentString(group.groupId, 2);
}

std::string poiCategoryName(const PoiCategoryRecord& category) {
    if (!category.favourites) return mapCategoryName(category.categoryId);
    // An index below 1 means that the category has no text in the language table, so its stored
    // name is shown.
    if (category.languageIndex < 1) return category.name;
    return presentString(int(category.languageIndex), 4);
}

RowItem* allPoisRow(int mode) {
    return makeRow(presentString(kAllText, 6), kAllIcon, kMapIcons, mode);
}

RowItem* poiGroupRow(const PoiGroupRecord& group, int mode, const PoiIconTable* icons) {
    if (group.favourites) {
        RowItem* row = makeRow(poiGroupName(group), group.icon, kFavouriteIcons, mode);
        row->setSecondaryIcon("download");
        return row;
    }
    constexpr uint16_t kAllGroupsIconGroup = 14;
    // Group 14 takes the icon of the "all" row instead of asking the table.
    const std::string icon = group.groupId == kAllGroupsIconGroup ? kAllIcon : groupIconName(icons, group.groupId);
    return makeRow(poiGroupName(group), icon, kMapIcons, mode);
}

RowItem* poiCategoryRow(const PoiCategoryRecord& category, int mode, const PoiIconTable* icons) {
    if (category.favourites) return makeRow(poiCategoryName(category), category.icon, kFavouriteIcons, mode);
    return makeRow(poiCategoryName(category), categoryIconName(icons, category.categoryId), kMapIcons, mode);
}

RowItem* poiResultRow(const PoiRecord& poi, int mode, const PoiRowStyle& style) {
    std::string icon = poi.iconName;
    // A map POI tries its own icon, then its category's, its group's and at last the general one,
    // so it ends up with an icon even without a table. A favourite keeps its own name, which may
    // be empty.
    if (!poi.isFavourite && icon.empty()) icon = categoryIconName(style.icons, poi.categoryId);
    if (!poi.isFavourite && icon.empty()) icon = groupIconName(style.icons, poi.groupId);
    if (!poi.isFavourite && icon.empty()) icon = kAllIcon;
    // An unnamed map POI is shown by its category.
    const std::string title = poi.name.empty() && !poi.isFavourite ? mapCategoryName(poi.categoryId) : poi.name;
    RowItem* row = makeRow(title, icon, poi.isFavourite ? kFavouriteIcons : kMapIcons, mode);
    const bool reversed = readsRightToLeft(poi, style.rightToLeft);
    std::string distance = formatDistanceByUnits(float(poi.distance), 2, reversed ? 1 : 0, style.distanceUnits);
    // Whole numbers come right-aligned in three places; a row's text starts
    // at its left edge like the rows around it.
    distance.erase(0, distance.find_first_not_of(' '));
    if (!poi.address || poi.address->empty()) {
        row->setExtraText(distance.c_str());
    } else if (reversed) {
        // The address comes first here: "5 km" and address A give "A ,5 km", where the normal
        // order gives "5 km, A".
        row->setExtraText((*poi.address + " ," + distance).c_str());
    } else {
        row->setExtraText((distance + ", " + *poi.address).c_str());
    }
    return row;
}

}  // namespace korvel
