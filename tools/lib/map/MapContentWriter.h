// Builds the road content of a map file: the element section (name area,
// grid cells with their road elements, the two cell indexes), the compressed
// road graph, the word dictionary and the name table, plus the optional
// text-record, lane, code-record and node-matrix sections.
//
// The map's couplings hold by construction: a link's id is the file offset of
// its road element; a node's position is the end of its first link's element;
// every link's element lies in a cell of the detail grid.
//
// Use: add nodes, then roads between them (and streets, name records, words);
// call build() with the file offset at which the element section's body will
// start; hand the sections and grid descriptors to the map writer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/MapPoint.h"
#include "map/ByteBuffer.h"
#include "map/MapWriter.h"
#include "map/SearchSectionWriter.h"
#include "map/SectionWriters.h"
#include "mapdata/LaneSection.h"
#include "mapdata/MapFile.h"
#include "mapdata/NameDictionary.h"
#include "mapdata/NameTable.h"
#include "mapdata/NodeMatrixSection.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "mapdata/TextRecordSection.h"

namespace korvel::mapwriter {

// Section ids written by this builder (the element section's id is ours to
// choose: readers reach its contents through the grid descriptors).
constexpr uint32_t kElementSectionId = 0x1000;
constexpr uint32_t kRoadGraphSectionId = RoadGraphSection::kSectionId;
constexpr uint32_t kNodeMatrixSectionId = NodeMatrixSection::kSectionId;
constexpr uint32_t kDictionarySectionId = NameDictionary::kSectionId;
constexpr uint32_t kTextRecordSectionId = TextRecordSection::kSectionId;
constexpr uint32_t kLaneSectionId = LaneSection::kSectionId;
constexpr uint32_t kNameTableSectionId = NameTable::kSectionId;
constexpr uint32_t kCodeRecordSectionId = CodeRecordSection::kSectionId;

// Word tokens: the part separator of names; words get tokens from 10 on.
constexpr uint32_t kPartSeparatorToken = MapFile::kPartSeparatorToken;
constexpr uint32_t kFirstWordToken = 10;
// The first node of a record that lies on no road (a house of a street).
constexpr uint32_t kNoRoutingNode = 0xFFFFFFFF;

// The attributes of one direction of a road, as the road attribute reader of
// the map's version answers them. Fields the version cannot carry are
// dropped: set A keeps `sideCode` in the attribute bytes; sets B and C keep it
// in the low two bits of `flags`.
struct LinkAttributes {
    uint8_t classCode = 0;     // 0-7
    uint8_t subclassCode = 0;  // 0-7
    uint8_t sideCode = 0;      // 0-3
    uint8_t routingValue = 0;
    uint8_t roadType = 0;         // 0-127
    uint8_t pairCode = 0;         // 0-3
    uint8_t speedLimitIndex = 0;  // 0-31
    uint8_t auxCode = 0;          // 0-3
    bool bitB = false;
    uint32_t linkKind = 0;  // raw kind number (sets A/B store a code of it)
    uint32_t kindBase = 0;  // set C: 0-3
    uint32_t flags = 0;     // sets B and C
    uint32_t extA = 0;      // set C
    uint32_t extB = 0;      // set C
    // Sets A and B: at most 15, each ending in a 4-bit group of 15 (the
    // groups are stored least significant first up to that one). Set C: at
    // most 255 of any value.
    std::vector<uint32_t> values;
};

// One house-number item: the first and last numbers of each side, side A
// stored before side B.
struct HouseNumbers {
    std::optional<uint32_t> sideAFirst, sideALast, sideBFirst, sideBLast;
};

struct Road {
    uint32_t from = 0;                       // node at the first point
    uint32_t to = 0;                         // node at the last point
    std::vector<MapPoint> points;            // two or more, first and last on the nodes
    uint8_t gridClass = 0;                   // 0-9: the road entry of the grid cells
    uint8_t direction = 3;                   // element direction code 1-3
    LinkAttributes forward;                  // the link from `from` to `to`
    std::optional<LinkAttributes> backward;  // the link from `to` back; forward's when absent
    std::vector<uint32_t> name;              // word tokens of the road's own name
    // A street (addStreet): the road takes the street's name, or, with a
    // name of its own, is named through the street.
    int street = -1;
    std::vector<HouseNumbers> houseNumbers;
};

struct GridLayout {
    uint32_t detailCellSize = 6000;  // world units (about 1 km of latitude)
    uint32_t overviewCellSize = 60000;
    int overviewMaxClass = 2;  // roads of grid class up to this are also drawn in the overview grid
    // Background code (an area layer, 0-31) of every cell of the grids; 0
    // leaves the cells without background.
    uint8_t backgroundCode = 0;
};

struct ContentSections {
    GridDescriptor overview;
    GridDescriptor detail;
    MapPoint origin;  // element coordinates are stored relative to this
    // The element section first; its body must land at the offset given to build().
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> sections;
};

class MapContentWriter {
public:
    // The version chooses the road attribute set of the graph's links.
    explicit MapContentWriter(uint16_t versionMajor = 2, uint16_t versionMinor = 17);

    // Node numbers count from 0 in the order of adding. `extraByte` 255: none.
    uint32_t addNode(MapPoint position, uint8_t extraByte = 255);
    uint32_t addRoad(Road road);
    // Room for that many roads, so that a large map's roads are not moved
    // (and held twice) while they are added.
    void reserveRoads(size_t count) { roads_.reserve(count); }
    // A street record: its roads name it, and it lists them for the
    // house-number search.
    uint32_t addStreet(std::vector<uint32_t> name);
    // A house of a street at its own point: a one-point record beside the
    // street's record whose house-number item is that number alone, listed
    // by the street before its roads, so that the house-number search finds
    // the house where it stands rather than somewhere along a road.
    void addHouse(uint32_t street, MapPoint position, uint32_t number);
    // A main name record of kind 0-15 at a position; answers its index.
    uint32_t addNameRecord(uint8_t kind, MapPoint position, std::vector<uint32_t> tokens);
    // A variant of a main name record (kind 0-15).
    uint32_t addVariantRecord(uint8_t kind, uint32_t mainRecord, std::vector<uint32_t> tokens);
    // A place label of class 0-15: a main name record stored in the place
    // entry (kind 5) of its cell in both grids.
    uint32_t addPlace(uint8_t placeClass, MapPoint position, std::vector<uint32_t> tokens);
    // A point of interest in the entry of kind 6 of its detail cell, named by
    // a name record (addNameRecord) or unnamed (-1).
    uint32_t addPoi(uint16_t category, MapPoint position, int nameRecord = -1);
    // A landmark (id above 0) among the points of interest of its position's
    // detail cell: its box in world units and its name record (or -1).
    uint32_t addLandmark(uint16_t category, MapPoint position, int32_t id, const MapRect& box, int nameRecord = -1);
    // The details of a point of interest (addPoi's answer), written as text
    // records; a map with them holds no other text records.
    void addPoiDetails(uint32_t poi, std::string name, PoiContact contact, PoiPictures pictures = {});
    // A line of a line layer (tag 8, 12, 13 or 14), stored in the cell of
    // its first point; two or more points.
    void addLine(uint8_t tag, std::vector<MapPoint> points);
    // An area polygon of area layer 0-21 (one closed ring, three or more
    // points). Every detail cell it covers stores the part of it inside the
    // cell; with `inOverview` the overview cells store theirs too.
    void addArea(uint8_t layer, std::vector<MapPoint> ring, bool inOverview = false);

    // The token of a word, made on first use.
    uint32_t wordToken(std::string_view word);
    // Tokens of the blank-separated words of a name.
    std::vector<uint32_t> nameTokens(std::string_view name);
    void addNameTableEntry(uint32_t id, std::vector<uint32_t> tokens);

    // Texts and tables that the road graph carries for the route finder.
    void setRoadGraphHeader(std::string title, std::string subtitle, std::vector<uint8_t> block = {},
                            std::vector<uint32_t> table2 = {}, std::vector<uint32_t> table3 = {});

    // Makes the map carry search data: after the element section is laid
    // out, `maker` answers the search index from the file offsets (place,
    // name record, element and POI offsets), and the search sections take
    // the place of the plain word dictionary.
    using SearchIndexMaker = std::function<SearchIndexSpec(const MapContentWriter&)>;
    void setSearchIndex(SearchIndexMaker maker) { searchIndexMaker_ = std::move(maker); }

    TextRecordWriter& textRecords() { return textRecords_; }
    LaneSectionWriter& lanes() { return lanes_; }
    std::vector<CodeRecord>& codeRecords() { return codeRecords_; }
    void setNodeMatrix(std::vector<uint32_t> nodes, std::vector<uint32_t> values);

    // Lays everything out for an element section whose body starts at
    // `elementSectionOffset`. False with error() on inconsistent content.
    bool build(uint32_t elementSectionOffset, const GridLayout& layout, ContentSections& out);
    const std::string& error() const { return error_; }

    // Adds the content's sections to `writer` after those it holds already
    // (whose bodies must not change afterwards) and sets the header's grids
    // and second origin. The road attribute set follows the header's
    // version. False with error() on inconsistent content.
    bool writeTo(MapWriter& writer, const GridLayout& layout = {});
    // writeTo, then the finished map written to `path`, its folder made
    // first. False with `error` set.
    bool writeFile(MapWriter& writer, const std::string& path, std::string& error);

    // File offsets known after build().
    uint32_t elementOffset(uint32_t road) const { return elementOffsets_.at(road); }
    uint32_t streetOffset(uint32_t street) const { return streetOffsets_.at(street); }
    uint32_t nameRecordOffset(uint32_t record) const { return nameRecordOffsets_.at(record); }
    // The place's record in the detail grid.
    uint32_t placeOffset(uint32_t place) const { return placeOffsets_.at(place); }
    // The point of interest's record in its detail cell.
    uint32_t poiOffset(uint32_t poi) const { return poiOffsets_.at(poi); }
    // The file's area index of every area of the search index.
    const std::vector<uint32_t>& searchAreaIndex() const { return searchAreaIndex_; }

    RoadAttributeSet attributeSet() const { return set_; }
    size_t nodeCount() const { return nodes_.size(); }
    size_t roadCount() const { return roads_.size(); }
    const std::vector<std::string>& words() const { return words_; }

private:
    struct Node {
        MapPoint position;
        uint8_t extraByte;
    };
    struct House {
        MapPoint position;
        uint32_t number;
    };
    struct Street {
        std::vector<uint32_t> name;
        std::vector<uint32_t> roads;
        std::vector<House> houses;
    };
    struct Place {
        uint8_t placeClass;
        MapPoint position;
        std::vector<uint32_t> tokens;
    };
    struct Poi {
        uint16_t category;
        MapPoint position;
        int nameRecord;
        int32_t landmarkId = 0;  // 0: a point of interest
        MapRect box;
    };
    struct Line {
        uint8_t tag;
        std::vector<MapPoint> points;
    };
    struct Area {
        uint8_t layer;
        bool inOverview;
        std::vector<MapPoint> ring;
    };
    struct NameRecord {
        uint8_t kind;
        MapPoint position;
        int main;  // -1 for a main record
        std::vector<uint32_t> tokens;
    };

    bool fail(std::string message);
    bool validate();
    bool checkContent(const GridLayout& layout);
    bool addRoadGraph(ContentSections& out);
    GridDescriptor makeGrid(uint32_t cellSize) const;
    void writeNameArea(ByteBuffer& sec, uint32_t base, std::vector<uint32_t>& streetRefsAt);
    bool writeGridCells(ByteBuffer& sec, uint32_t base, const GridDescriptor& grid, bool overview,
                        std::vector<uint32_t>& cellOffsets);
    void writeElement(ByteBuffer& out, const Road& road);
    void writeHouse(ByteBuffer& out, const House& house) const;
    void writePlaces(ByteBuffer& sec, uint32_t base, const std::vector<uint32_t>& places, bool overview);
    void writePois(ByteBuffer& sec, uint32_t base, std::vector<uint32_t> pois);
    bool addWordSections(ContentSections& out, bool withSearch);
    void writeLines(ByteBuffer& sec, const std::map<uint8_t, std::vector<uint32_t>>& lines, MapPoint cellOrigin);
    void writeAreas(ByteBuffer& sec, const std::map<uint8_t, std::vector<uint32_t>>& areas,
                    const MapRect& cellBox) const;
    void writeCellIndex(ByteBuffer& sec, uint32_t base, GridDescriptor& grid, const std::vector<uint32_t>& cellOffsets);
    bool buildRoadGraph(std::vector<uint8_t>& content);
    bool writeEdge(ByteBuffer& out, uint32_t target, uint32_t elementRef, const LinkAttributes& a, bool more);
    uint32_t longestName() const;

    RoadAttributeSet set_;
    std::vector<Node> nodes_;
    std::vector<Road> roads_;
    std::vector<Street> streets_;
    std::vector<NameRecord> nameRecords_;
    std::vector<Place> places_;
    std::vector<Poi> pois_;
    std::vector<Line> lines_;
    std::vector<Area> areas_;
    std::vector<std::string> words_;
    std::unordered_map<std::string, uint32_t> wordTokens_;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> nameTable_;
    std::string graphTitle_ = "roads";
    std::string graphSubtitle_;
    std::vector<uint8_t> graphBlock_;
    std::vector<uint32_t> table2_, table3_;
    TextRecordWriter textRecords_;
    std::vector<PoiDetailEntry> poiDetails_;  // poiOffset holds the POI's index until build
    LaneSectionWriter lanes_;
    std::vector<CodeRecord> codeRecords_;
    std::vector<uint32_t> matrixNodes_, matrixValues_;
    bool hasMatrix_ = false;

    GridLayout layout_;
    MapPoint origin_;
    std::vector<uint32_t> elementOffsets_;
    std::vector<uint32_t> streetOffsets_;
    std::vector<uint32_t> nameRecordOffsets_;
    std::vector<uint32_t> placeOffsets_;
    std::vector<uint32_t> poiOffsets_;
    std::vector<uint32_t> searchAreaIndex_;
    SearchIndexMaker searchIndexMaker_;
    std::string error_;
};

}  // namespace korvel::mapwriter
