// One favourite place as the store, the importers and the screens pass it
// around: the columns of a "favourites" row and the community data the
// bookkeeping adds. Every text is owned and never null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// Kinds of favourite (the "type" column).
enum FavouriteType : int32_t {
    kFavouriteOrdinary = 0,
    kFavouriteFeedItem = 11,
    kFavouriteHome = 12,
    kFavouriteMapPoi = 13,
};

struct FavouriteRecord {
    explicit FavouriteRecord(int32_t kind = kFavouriteOrdinary) : type(kind) {}

    // Stores an empty text for an empty address; a text without a scheme
    // ("://") gets "http://" in front, so "https://x" stays as it is.
    void setWebpage(std::string_view text);

    int32_t favouriteId = 0;
    int32_t categoryId = 0;
    // The category label an import carries (XML attribute "category").
    std::string categoryText;
    std::string name;
    std::string description;
    std::string phone;
    std::string fax;
    std::string email;
    std::string webpage;
    std::string iconName;
    std::string imagePath;
    std::string videoPath;
    std::string address;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t timeStart = 0;
    uint32_t timeEnd = 0;
    int32_t heading = 0;
    int32_t range = 0;
    int32_t speed = 0;
    int32_t degree = 0;
    int32_t type = kFavouriteOrdinary;
    // A map POI's picture: its offset in the map's photo section, -1 for
    // none. Not a column: only map POIs have one.
    int64_t picture = -1;
    int32_t itemServerId = 0;
    uint32_t publisherId = 0;
    uint32_t lastUpdate = 0;
    bool collaborative = false;
};

}  // namespace korvel
