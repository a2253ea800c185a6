// The item record of a place's detail row, holding the place's thumbnail
// read from the map's photo section.
#pragma once

#include "graphics/image/Image.h"
#include "ui/lists/ListItem.h"

namespace korvel {

class MapFile;
struct PoiPhotoRecord;

class PoiDetailRowItem : public ListItem {
public:
    // Reads the thumbnail when the record names one and the map holds it.
    PoiDetailRowItem(const PoiPhotoRecord* record, MapFile* mapFile);

    const PoiPhotoRecord* record;  // not owned
    MapFile* mapFile;              // not owned
    Image thumbnail;
    bool thumbnailLoaded = false;
};

}  // namespace korvel
