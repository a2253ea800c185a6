// Small maps with search data written in the test: an area tree, places,
// POIs and states, opened as the program opens a map, with a search engine
// attached and a sink that collects what a search delivers.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datafile/PageCache.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadGraphSection.h"
#include "search/MapSearchEngine.h"
#include "storage/DBManager.h"
#include "support/TempDir.h"

namespace korvel::test {

// Keeps every record; refuses the record after `refuseAfter` of them and
// raises `abortAt` when the count reaches `abortAfter`.
class CollectingSink : public SearchResultSink {
public:
    void begin(int32_t, int32_t) override { ++begins; }
    void finish(int32_t) override { ++finishes; }
    bool add(std::unique_ptr<SearchRecord> record) override {
        records.push_back(std::move(record));
        keptCount = static_cast<uint32_t>(records.size());
        if (abortFlag != nullptr && records.size() == abortAfter) *abortFlag = true;
        return refuseAfter == 0 || records.size() < refuseAfter;
    }
    std::vector<std::string> names() const;

    std::vector<std::unique_ptr<SearchRecord>> records;
    int begins = 0, finishes = 0;
    size_t refuseAfter = 0;
    size_t abortAfter = 0;
    std::atomic<bool>* abortFlag = nullptr;
};

// Opens a user database at path with the favourites tables the runners
// read (favourites, groups, categories, communities_items_info), then runs
// the statements that fill them; false with a test failure otherwise.
bool openFavouritesDatabase(DBManager& db, const std::string& path, std::initializer_list<const char*> rows);

struct AreaDef {
    AreaDef(std::string n, int p = -1, uint8_t c = 100, std::map<uint16_t, int> pois = {}, bool data = true)
        : name(std::move(n)), parent(p), country(c), poiCounts(std::move(pois)), ownsData(data) {}
    std::string name;
    int parent = -1;
    uint8_t country = 100;
    std::map<uint16_t, int> poiCounts;  // category -> POIs placed in the area
    bool ownsData = true;
};

struct PlaceDef {
    std::string name;
    int area = 0;
};

// A street of `elements` roads in a row from west to east, street s at
// y = 2000 (s + 1); the first road may carry a name of its own (then it is
// found by that name and named through the street). A street with a column
// runs north instead, at x = 1000 column from the first street's row, and
// crosses the streets on its way at their node of that column.
struct StreetDef {
    std::string name;
    int area = 0;
    int elements = 1;
    std::string ownName;
    int column = -1;
    std::vector<std::string> postcodes;
};

// A named point of interest at an offset (world units) from the map's
// first road, listed in the POI data of an area.
struct PoiDef {
    uint16_t category = 0;
    int32_t dx = 0, dy = 0;
    std::string name;
    int area = 0;
};

struct SearchMapSpec {
    std::vector<AreaDef> areas;
    std::vector<PlaceDef> places;  // besides the areas, which are places too
    std::vector<mapwriter::SearchStateSpec> states;
    std::vector<std::string> postcodes;  // each carried by the map's first road
    std::vector<StreetDef> streets;
    std::vector<PoiDef> pois;
    std::vector<uint16_t> countries = {100};
    bool multiCountry = false;
    std::string delimiters = " -()'[]\t";
    std::string ignorable;
    // The map's information section (none when empty), read as the
    // registry reads it.
    std::string infoXml;
};

class SearchMapTest : public ::testing::Test {
protected:
    // Writes and opens the map; the engine is attached to it.
    void open(const SearchMapSpec& spec);
    // Runs a request of `kind` for `text` into a fresh sink.
    CollectingSink& run(uint32_t kind, const std::string& text);

    MapFile& map() { return *entry->mapFile; }

    ScopedPageCache pageCache;
    TempDir dir;
    int maps = 0;
    std::unique_ptr<MapEntry> entry;
    std::atomic<bool> abortFlag{false};
    std::unique_ptr<MapSearchEngine> engine;
    std::unique_ptr<CollectingSink> sink;
    // File offsets of the areas' name records and of the POIs per area.
    std::vector<uint32_t> areaIndex;
    std::vector<std::vector<uint32_t>> areaPois;
    uint32_t roadElement = 0;
    // The element offsets of each street's roads and its street record.
    std::vector<std::vector<uint32_t>> streetElements;
    std::vector<uint32_t> streetRecords;
    // The record offsets of the named POIs.
    std::vector<uint32_t> poiOffsets;
    // The first road's start, the origin of PoiDef offsets.
    static constexpr int32_t kOriginX = 600000, kOriginY = 0;
};

}  // namespace korvel::test
