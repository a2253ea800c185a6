// The item record of a place's detail row: the place shown by the detail
// screen (its texts and the category line made from its category), and
// the place's picture read from the map's photo section.
#pragma once

#include "graphics/image/Image.h"
#include "ui/lists/ListItem.h"

#include <array>
#include <cstdint>
#include <string>

namespace korvel {

class FavouritesHost;
class MapFile;
struct FavouriteRecord;
struct PoiPhotoRecord;

class PoiDetailRowItem : public ListItem {
public:
    // Reads the thumbnail when the record names one and the map holds it.
    PoiDetailRowItem(const PoiPhotoRecord* record, MapFile* mapFile);
    // The detail row of a place (not owned; it outlives the item), with its
    // picture when the place names one and the map holds it; the
    // favourites host gives the categories and the coordinate format.
    PoiDetailRowItem(const FavouriteRecord* place, MapFile* mapFile, FavouritesHost& favourites);

    UIRow* createRow() override;
    // The category line: a map category's name, or the favourite's
    // category title from the store.
    std::string buildText() const;

    const FavouriteRecord* place = nullptr;  // not owned
    FavouritesHost* favourites = nullptr;    // not owned
    // The map provider's notice on its POIs (the map information's
    // "poiinfo"; empty for none), its colours (0xRRGGBB: border, gradient
    // top, gradient bottom) and the name of its logo, which the map keeps
    // in its logo section.
    std::string notice;
    std::array<uint32_t, 3> noticeColours{};
    std::string logoName;

    const PoiPhotoRecord* record = nullptr;  // not owned
    MapFile* mapFile = nullptr;              // not owned
    Image thumbnail;
    bool thumbnailLoaded = false;

private:
    void loadThumbnail(int64_t offset);
};

}  // namespace korvel
