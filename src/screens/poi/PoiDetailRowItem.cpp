#include "screens/poi/PoiDetailRowItem.h"

#include "screens/poi/PoiPhotoSection.h"

namespace korvel {

PoiDetailRowItem::PoiDetailRowItem(const PoiPhotoRecord* record, MapFile* mapFile) : record(record), mapFile(mapFile) {
    if (record == nullptr || mapFile == nullptr || thumbnailLoaded) return;
    const int64_t offset = record->thumbnailOffset;
    if (offset < 0 || offset > int64_t(UINT32_MAX)) return;
    thumbnailLoaded = readPoiPhoto(*mapFile, uint32_t(offset), thumbnail);
}

}  // namespace korvel
