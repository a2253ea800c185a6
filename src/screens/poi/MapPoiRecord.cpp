/*
 * Fills a place record in two steps: first the values the caller already holds, then, if a map is
 * given, the contact details and pictures its detail table finds under the POI's offset. The
 * details come second so that the map's address can replace the caller's.
 */
#include "screens/poi/MapPoiRecord.h"

#include "core/text/LanguageTable.h"
#include "favourites/FavouriteRecord.h"
#include "mapdata/MapFile.h"
#include "mapdata/PoiDetailTable.h"
#include "screens/poi/PoiRows.h"

namespace korvel {

std::unique_ptr<FavouriteRecord> makeMapPoiRecord(const MapPoiPlace& poi, const PoiIconTable* icons,
                                                  std::vector<uint32_t>* photos) {
    auto record = std::make_unique<FavouriteRecord>(kFavouriteMapPoi);
    record->categoryId = poi.categoryId;
    record->name = poi.name;
    record->x = poi.position.x;
    record->y = poi.position.y;
    record->address = poi.address;
    const std::string icon = categoryIconName(icons, poi.categoryId);
    record->iconName = icon.empty() ? LanguageTable::kMissingText : icon;
    // Without a map the record goes out with the caller's values alone, and `photos` stays as it
    // was passed in.
    if (poi.map == nullptr) return record;
    PoiDetailTable details(*poi.map);
    if (const std::optional<PoiContact> contact = details.find(poi.poiOffset)) {
        record->phone = contact->phone;
        record->fax = contact->fax;
        record->email = contact->email;
        record->setWebpage(contact->webpage);
        // An empty address in the map must not wipe out the caller's.
        if (!contact->address.empty()) record->address = contact->address;
    }
    if (std::optional<PoiPictures> pictures = details.findPictures(poi.poiOffset)) {
        if (pictures->picture) record->picture = *pictures->picture;
        if (photos != nullptr) *photos = std::move(pictures->photos);
    }
    return record;
}

}  // namespace korvel
