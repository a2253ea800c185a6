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

// Places (256): text1 name, text2 area description, value1 base element of
// the name, value2 area index, value3 the name's kind. Folder entries (128):
// text1 name, text2 second text, value1 size, value2 1 for a folder.
struct SearchResultRecord : SearchRecord {
    uint32_t distance = 0;
    std::string text1;
    std::optional<std::string> text2;
    uint32_t value1 = 0, value2 = 0, value3 = 0;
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
};

// A POI group (1): its id is also the language index of its name.
struct PoiGroupRecord : SearchRecord {
    uint16_t groupId = 0;
    uint32_t lastUse = 0;
};

// A POI category (2) and its group; the category id is the language index
// of its name.
struct PoiCategoryRecord : SearchRecord {
    uint16_t categoryId = 0;
    uint16_t groupId = 0;
    uint32_t lastUse = 0;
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
