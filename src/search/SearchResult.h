// What a search hands its screen: one record per result, passed to the
// screen's result sink one at a time on the search thread. The sink owns
// every record it is given, whatever it answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

class MapFile;

// Type tags: what a record is and what its fields hold.
enum SearchRecordType : uint16_t {
    kResultPoiGroup = 1,
    kResultPoiCategory = 2,
    kResultPoi = 4,
    kResultPostalCode = 8,
    kResultPostalStreet = 16,
    kResultFavourite = 32,
    kResultCrossing = 64,
    kResultFolderEntry = 128,
    kResultPlace = 256,
    kResultStreet = 512,
    kResultFavouriteCategory = 1024,
    kResultState = 2048,
    kResultProvider = 8192,
    kResultOnline = 16384,
};

struct SearchRecord {
    virtual ~SearchRecord() = default;
    MapFile* map = nullptr;
    uint16_t type = 0;
    uint32_t flags = 0;
    uint16_t country = 65535;
};

// What a place, street, crossing or postal code row refers to in its map;
// each kind fills the fields it has and leaves the others 0. The address
// screens keep these in their own rows.
struct SearchResultFields {
    // The base element of the name: of a place, a street, a postal code's
    // street, the street that crosses.
    uint32_t id = 0;
    // The area index of a place or street.
    uint32_t areaIndex = 0;
    // An element of the road: the street's road listed, a postal code's
    // first street, the searched street's segment at a crossing.
    uint32_t element = 0;
    // The node where a crossing street meets the searched one.
    uint32_t node = 0;
    // The road class of a place's name.
    uint32_t placeClass = 0;
    // A postal code's entry in the trie, and whether it has several streets.
    uint32_t trieEntry = 0;
    bool severalStreets = false;
};

// A place, street, crossing, postal code or folder entry.
struct SearchResultRecord : SearchRecord, SearchResultFields {
    uint32_t distance = 0;
    // The name (a postal code upper-cased) and the text shown under it: a
    // place's or street's area, a postal code's first street or its town.
    std::string name;
    std::optional<std::string> detail;
    // A folder entry's size and whether it is a folder.
    uint32_t size = 0;
    bool isFolder = false;
};

// A point of interest (4): the map's POI record at recordOffset (its name
// record nameId, detailId -1 without details), the distance from the
// request point, rank 0 near a point or the level of the area that holds
// it above the selected one, whose description is the address.
struct PoiRecord : SearchRecord {
    uint32_t distance = 0;
    uint16_t groupId = 0;
    uint16_t categoryId = 0;
    std::string name;
    int32_t x = 0, y = 0;
    uint32_t recordOffset = 0;
    uint32_t nameId = 0;
    int32_t detailId = -1;
    uint32_t rank = 0;
    std::optional<std::string> address;
    // A favourite of the user database (no map).
    bool isFavourite = false;
    int32_t favouriteId = 0;
    std::string iconName;
};

// A favourite of one category (32), kind 12.
struct FavouritePointRecord : SearchRecord {
    int32_t favouriteId = 0;
    std::string name;
    std::string iconName;
    int32_t x = 0, y = 0;
    int32_t kind = 0;  // the favourite's type column
    int32_t categoryId = 0;
    uint32_t distance = 0;
};

// A favourites category (1024), kind 15. communityState is 2 for a category
// shared with a community, else 1.
struct FavouriteCategoryRecord : SearchRecord {
    int32_t categoryId = 0;
    int32_t groupId = 0;
    std::string name;
    std::string description;
    bool readOnly = false;
    int32_t alertDistance = 0;
    int32_t minScale = 0, maxScale = 0;
    int32_t resourceId = 0;
    std::string icon;
    bool visible = true;
    int32_t favouriteCount = 0;
    int32_t communityState = 1;
};

// A POI group (1): its id is also the language index of its name; a
// favourites group carries its resource id, name and icon.
struct PoiGroupRecord : SearchRecord {
    uint16_t groupId = 0;
    uint32_t lastUse = 0;
    bool favourites = false;
    uint32_t resourceId = 0;
    std::string icon;
};

// A POI category (2) and its group; the category id is the language index
// of its name.
struct PoiCategoryRecord : SearchRecord {
    uint16_t categoryId = 0;
    uint16_t groupId = 0;
    uint32_t lastUse = 0;
    // A favourites category: its name, icon and language index.
    bool favourites = false;
    std::string name;
    std::string icon;
    uint32_t languageIndex = 0;
};

struct StateRange {
    uint16_t country = 0;
    uint32_t firstArea = 0;
    uint32_t lastArea = 0;
};

// A state of the map's state list (2048). The sink receives a copy: the
// engine's list is rebuilt whenever the engine attaches to a map.
struct MapStateEntry : SearchRecord {
    uint32_t id = 0;
    std::vector<StateRange> ranges;
    std::string name;
    std::string secondName;
};

class SearchResultSink {
public:
    virtual ~SearchResultSink() = default;
    // A search starts (two context values the standard screens ignore).
    virtual void begin(int32_t a, int32_t b) = 0;
    // The search ended.
    virtual void finish(int32_t count) = 0;
    // One result; false asks the search to stop.
    virtual bool add(std::unique_ptr<SearchRecord> record) = 0;

    // The number of results the sink keeps, brought up to date by add.
    std::atomic<uint32_t> keptCount{0};
};

}  // namespace korvel
