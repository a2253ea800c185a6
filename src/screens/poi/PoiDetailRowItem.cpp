/*
 * Gathers what a detail row displays: the place, its category line, its picture and the map's
 * notice. The constructors read the picture once and keep it in the item, while buildText() looks
 * up the category on each call. Only an item built from a place creates a row.
 */
#include "screens/poi/PoiDetailRowItem.h"

#include "favourites/FavouriteRecord.h"
#include "favourites/FavouritesDB.h"
#include "mapdata/MapFile.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/poi/PoiDetailRowRenderer.h"
#include "screens/poi/PoiPhotoSection.h"
#include "screens/poi/PoiRows.h"

namespace korvel {

PoiDetailRowItem::PoiDetailRowItem(const PoiPhotoRecord* record, MapFile* mapFile) : record(record), mapFile(mapFile) {
    if (record != nullptr) loadThumbnail(record->thumbnailOffset);
}

PoiDetailRowItem::PoiDetailRowItem(const FavouriteRecord* place, MapFile* mapFile, FavouritesHost& favourites)
    : place(place), favourites(&favourites), mapFile(mapFile) {
    // The renderer works out its own height in bindItem() and ignores the standard one.
    standardHeight = 0;
    if (place != nullptr) loadThumbnail(place->picture);
    if (mapFile == nullptr || !mapFile->info().present) return;
    const MapInfo& info = mapFile->info();
    notice = info.poiInfoText;
    // Despite their names the three fields each hold a whole colour, not one channel. The mask
    // drops the top byte: 0xFF336699 becomes 0x336699.
    noticeColours = {uint32_t(info.logoRed) & 0xFFFFFF, uint32_t(info.logoGreen) & 0xFFFFFF,
                     uint32_t(info.logoBlue) & 0xFFFFFF};
    logoName = info.logoName;
}

void PoiDetailRowItem::loadThumbnail(int64_t offset) {
    // Checked in 64 bits before narrowing: 4294967296 would otherwise turn into offset 0 and read
    // a different picture.
    if (mapFile == nullptr || thumbnailLoaded || offset < 0 || offset > int64_t(UINT32_MAX)) return;
    thumbnailLoaded = readPoiPhoto(*mapFile, uint32_t(offset), thumbnail);
}

UIRow* PoiDetailRowItem::createRow() {
    return place != nullptr ? new PoiDetailRowRenderer(this) : nullptr;
}

std::string PoiDetailRowItem::buildText() const {
    if (place == nullptr) return {};
    if (place->type == kFavouriteMapPoi) return mapCategoryName(uint16_t(place->categoryId));
    // A place of no stored category (an online result) carries its label.
    if (place->categoryId == 0) return place->categoryText;
    // With no store or an unknown category the text is empty, and the renderer then hides the
    // line.
    FavouritesDB* store = favourites->store();
    std::unique_ptr<CategoryRecord> category = store != nullptr ? store->getCategory(place->categoryId) : nullptr;
    return category != nullptr ? category->title() : std::string();
}

}  // namespace korvel
