/*
 * Collects nodes, roads, streets, names, places, points of interest, lines and areas as plain
 * lists linked by index, then turns them into the sections of a map file. build checks the
 * content, lays out the element section and notes the file offset of what it writes, so that later
 * parts can refer to it. Names come first, then the detail and overview grids, then the street
 * references that had to wait for road offsets, then the cell indexes. The road graph follows
 * because its links carry element offsets. writeTo joins this to a MapWriter, whose header must be
 * settled before offsets are taken.
 */
#include "map/MapContentWriter.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>

#include "mapdata/AttributeAccessor.h"

namespace korvel::mapwriter {

namespace {

constexpr uint32_t kMaxLinksPerNode = 15;

// Cuts the text to size - 1 bytes so that at least one 0 byte ends it: "2.1" in a field of 8 is
// three characters and five zeros. A size of 0 is not allowed for.
void writeFixedText(ByteBuffer& out, const std::string& text, uint32_t size) {
    const std::string cut = text.substr(0, size - 1);
    out.append(cut);
    out.zeros(size - static_cast<uint32_t>(cut.size()));
}

// The bytes of a value stored as 4-bit groups ended by a group of 15;
// empty when the value has no such group.
std::vector<uint8_t> nibbleBytes(uint32_t v) {
    // Bytes are taken from the low end until one has a group of 15 in either half, and nothing of
    // the value may remain above that byte. 0x2F41 gives 41, 2F; 0x012F41 gives an empty result,
    // because the 01 would be lost.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = static_cast<uint8_t>(v >> (8 * i));
        bytes.push_back(b);
        if ((b & 15) == 15 || (b >> 4) == 15) {
            const uint64_t kept = i == 3 ? 0xFFFFFFFFull : (1ull << (8 * (i + 1))) - 1;
            if ((v & kept) != v) return {};
            return bytes;
        }
    }
    return {};
}

// The body is built first because the contents value in front of it holds its size, shifted by
// two, above the two flag bits. The tokens have neither a count nor an end mark, so that size is
// what bounds them.
void writeAttributeBlock(ByteBuffer& out, const std::vector<HouseNumbers>& houseNumbers,
                         const std::vector<uint32_t>& references, const std::vector<uint32_t>& tokens) {
    ByteBuffer body;
    for (size_t i = 0; i < houseNumbers.size(); ++i) {
        const HouseNumbers& h = houseNumbers[i];
        const bool more = i + 1 < houseNumbers.size();
        // One bit tells that another item follows, the others which of the four numbers are
        // present, in the order they are written below. A single item with side A from 4 to 8
        // gives 6, 4, 8.
        const uint32_t f = (more ? 1u : 0u) | (h.sideAFirst ? 2u : 0u) | (h.sideALast ? 4u : 0u) |
                           (h.sideBFirst ? 8u : 0u) | (h.sideBLast ? 16u : 0u);
        body.mbUint32(f);
        if (more) body.mbUint32(0);
        for (const auto& n : {h.sideAFirst, h.sideALast, h.sideBFirst, h.sideBLast})
            if (n) body.mbUint32(*n);
    }
    for (size_t i = 0; i < references.size(); ++i)
        body.u32((references[i] << 1) | (i + 1 < references.size() ? 1u : 0u));
    // References above are fixed four-byte words, shifted by one with the low bit set while more
    // follow. The fixed width is what lets build patch them later without moving the bytes behind
    // them.
    for (uint32_t token : tokens) body.mbUint32(token);
    const uint32_t contents = (body.size() << 2) | (references.empty() ? 0u : kBlockHasReferences) |
                              (houseNumbers.empty() ? 0u : kBlockHasHouseNumbers);
    out.mbUint32(contents);
    out.append(body.bytes());
}

// A main name record: kind and length, position relative to the origin, tokens.
void writeMainNameRecord(ByteBuffer& out, uint8_t kind, MapPoint position, MapPoint origin,
                         const std::vector<uint32_t>& tokens) {
    // The first number joins the body's size with the kind, so kind must fit four bits: six body
    // bytes of kind 3 give 99. The callers' kinds were masked with 15 when the records were added.
    ByteBuffer body;
    body.mbInt32(position.x - origin.x);
    body.mbInt32(position.y - origin.y);
    for (uint32_t t : tokens) body.mbUint32(t);
    out.mbUint32((body.size() << 4) | kind);
    out.append(body.bytes());
}

// Orders by row, then by column, so that writeGridCells goes through its map row by row from the
// grid's low corner.
struct CellKey {
    uint32_t column, row;
    bool operator<(const CellKey& o) const { return row != o.row ? row < o.row : column < o.column; }
};

// What one grid cell will hold, gathered before anything of the grid is written. The lists hold
// indexes into the writer's own vectors, and the maps make the entries of a cell come out in
// ascending order of class, tag or layer.
struct CellContent {
    uint32_t flags = 0;
    std::vector<std::pair<int32_t, int32_t>> neighbours;  // (row delta, column delta)
    std::map<uint8_t, std::vector<uint32_t>> roadsByClass;
    std::vector<uint32_t> places;
    std::vector<uint32_t> pois;
    std::map<uint8_t, std::vector<uint32_t>> linesByTag;
    // The areas with a part inside the cell; the parts are cut again as the
    // cell is written, so that a large map never holds all of them at once.
    std::map<uint8_t, std::vector<uint32_t>> areasByLayer;
};

// The rectangle of a grid cell, borders included.
MapRect cellBoxOf(const GridDescriptor& grid, CellKey key) {
    // The product is taken in 64 bits, as column times width may not fit 32. A cell's right border
    // has the same x as its neighbour's left one, so pieces of an area cut for both meet without a
    // gap.
    const int32_t x0 = static_cast<int32_t>(grid.minX + int64_t{key.column} * grid.cellWidth);
    const int32_t y0 = static_cast<int32_t>(grid.minY + int64_t{key.row} * grid.cellHeight);
    return MapRect{x0, y0, static_cast<int32_t>(x0 + grid.cellWidth), static_cast<int32_t>(y0 + grid.cellHeight)};
}

// The part of a closed ring inside the rectangle (borders included), cut side
// by side; a ring wholly outside gives fewer than three points.
std::vector<MapPoint> clipRing(const std::vector<MapPoint>& ring, const MapRect& r) {
    // Each of the four passes cuts the ring from the pass before at one side of the rectangle,
    // reading `in`, filling `out` and swapping them. Points exactly on a side count as inside.
    std::vector<MapPoint> in = ring, out;
    // Each side: which points are inside, and where an edge crosses it.
    struct Side {
        bool vertical;  // a line x = value
        int64_t value;
        bool keepBelow;
    };
    const Side sides[] = {{true, r.minX, false}, {true, r.maxX, true}, {false, r.minY, false}, {false, r.maxY, true}};
    for (const Side& side : sides) {
        out.clear();
        auto coordinate = [&](MapPoint p) { return int64_t{side.vertical ? p.x : p.y}; };
        auto inside = [&](MapPoint p) {
            return side.keepBelow ? coordinate(p) <= side.value : coordinate(p) >= side.value;
        };
        auto crossing = [&](MapPoint a, MapPoint b) {
            const int64_t ca = coordinate(a), cb = coordinate(b);
            const int64_t oa = side.vertical ? a.y : a.x, ob = side.vertical ? b.y : b.x;
            // Called for an edge with one end inside and one outside, so ca and cb differ and the
            // division is defined. From (0,0) to (10,20) with the side x = 4, the other coordinate
            // is 20 * 4 / 10 = 8, giving (4,8); fractions are cut off.
            const int32_t other = static_cast<int32_t>(oa + (ob - oa) * (side.value - ca) / (cb - ca));
            const int32_t on = static_cast<int32_t>(side.value);
            return side.vertical ? MapPoint{on, other} : MapPoint{other, on};
        };
        for (size_t i = 0; i < in.size(); ++i) {
            // The point before the first is the last one, which closes the ring without a repeated
            // end point.
            const MapPoint a = in[(i + in.size() - 1) % in.size()], b = in[i];
            // An edge coming in adds its crossing and then its end, an edge going out just its
            // crossing, and an edge wholly outside adds nothing.
            if (inside(b)) {
                if (!inside(a)) out.push_back(crossing(a, b));
                out.push_back(b);
            } else if (inside(a)) {
                out.push_back(crossing(a, b));
            }
        }
        std::swap(in, out);
        if (in.size() < 3) return {};
    }
    // Cutting at corners can repeat points. The triangle (10,10), (20,10), (10,20) against a
    // rectangle from 0 to 10 on both axes leaves four copies of (10,10), which become one here.
    // The result may thus have fewer than three points, and callers must test its size.
    in.erase(std::unique(in.begin(), in.end()), in.end());
    while (in.size() > 1 && in.front() == in.back()) in.pop_back();
    return in;
}

}  // namespace

// Tokens below kFirstWordToken stay as empty words, so that a word's place in words_ is its token.
// The attribute set chosen here serves direct calls of build; writeTo replaces it with the one for
// the header's version.
MapContentWriter::MapContentWriter(uint16_t versionMajor, uint16_t versionMinor)
    : set_(roadAttributeSetForVersion(versionMajor, versionMinor)) {
    words_.resize(kFirstWordToken);
}

// The returned index is the node number that roads use in from and to. An extraByte of 255 means
// that none is stored, as buildRoadGraph shows.
uint32_t MapContentWriter::addNode(MapPoint position, uint8_t extraByte) {
    nodes_.push_back({position, extraByte});
    return static_cast<uint32_t>(nodes_.size() - 1);
}

// The road enters its street's list here, so the street must have been added before it. An index
// past the end is not refused yet; validate reports it if it is still unknown by then.
uint32_t MapContentWriter::addRoad(Road road) {
    if (road.street >= 0 && static_cast<size_t>(road.street) < streets_.size())
        streets_[road.street].roads.push_back(static_cast<uint32_t>(roads_.size()));
    roads_.push_back(std::move(road));
    return static_cast<uint32_t>(roads_.size() - 1);
}

uint32_t MapContentWriter::addStreet(std::vector<uint32_t> name) {
    streets_.push_back({std::move(name), {}, {}});
    return static_cast<uint32_t>(streets_.size() - 1);
}

// A house of an unknown street is dropped without an error.
void MapContentWriter::addHouse(uint32_t street, MapPoint position, uint32_t number) {
    if (street < streets_.size()) streets_[street].houses.push_back({position, number});
}

// Fewer than two points make no line and are dropped silently; writeLines relies on this when it
// reads the first point.
void MapContentWriter::addLine(uint8_t tag, std::vector<MapPoint> points) {
    if (points.size() >= 2) lines_.push_back({tag, std::move(points)});
}

// Rings with fewer than three points and layers from 22 up are dropped silently. The grid passes
// read ring[0], so an empty ring must not get in.
void MapContentWriter::addArea(uint8_t layer, std::vector<MapPoint> ring, bool inOverview) {
    if (ring.size() >= 3 && layer < 22) areas_.push_back({layer, inOverview, std::move(ring)});
}

// The -1 marks a main record, one with a position of its own.
uint32_t MapContentWriter::addNameRecord(uint8_t kind, MapPoint position, std::vector<uint32_t> tokens) {
    nameRecords_.push_back({static_cast<uint8_t>(kind & 15), position, -1, std::move(tokens)});
    return static_cast<uint32_t>(nameRecords_.size() - 1);
}

// mainRecord must be the index of a main record added earlier: writeNameArea runs through the
// records once and needs the main record's offset when it reaches the variant. The variant's own
// position stays empty and is left out of the grid's extent.
uint32_t MapContentWriter::addVariantRecord(uint8_t kind, uint32_t mainRecord, std::vector<uint32_t> tokens) {
    nameRecords_.push_back({static_cast<uint8_t>(kind & 15), {}, static_cast<int>(mainRecord), std::move(tokens)});
    return static_cast<uint32_t>(nameRecords_.size() - 1);
}

uint32_t MapContentWriter::addPlace(uint8_t placeClass, MapPoint position, std::vector<uint32_t> tokens) {
    places_.push_back({static_cast<uint8_t>(placeClass & 15), position, std::move(tokens)});
    return static_cast<uint32_t>(places_.size() - 1);
}

uint32_t MapContentWriter::addPoi(uint16_t category, MapPoint position, int nameRecord) {
    pois_.push_back({category, position, nameRecord, 0, MapRect{}});
    return static_cast<uint32_t>(pois_.size() - 1);
}

// The id must be above 0 to count as a landmark; writePois treats 0, which addPoi stores, as a
// plain point and then leaves out the box.
uint32_t MapContentWriter::addLandmark(uint16_t category, MapPoint position, int32_t id, const MapRect& box,
                                       int nameRecord) {
    pois_.push_back({category, position, nameRecord, id, box});
    return static_cast<uint32_t>(pois_.size() - 1);
}

// The entry's poiOffset holds the point's index for now. validate checks it as an index, and build
// replaces it with the file offset in a copy of the entries.
void MapContentWriter::addPoiDetails(uint32_t poi, std::string name, PoiContact contact, PoiPictures pictures) {
    poiDetails_.push_back({poi, std::move(name), std::move(contact), std::move(pictures)});
}

// Gives the same token for the same word, so a repeated word is stored once. Tokens are handed out
// in order of first use and must not change later, as names already hold them.
uint32_t MapContentWriter::wordToken(std::string_view word) {
    const std::string key(word);
    if (auto it = wordTokens_.find(key); it != wordTokens_.end()) return it->second;
    const uint32_t token = static_cast<uint32_t>(words_.size());
    words_.push_back(key);
    wordTokens_.emplace(key, token);
    return token;
}

// Empty pieces between blanks are skipped, so "Old  Mill" with two blanks gives the same two
// tokens as with one. Without a further blank, find answers npos, which min turns into the end of
// the name.
std::vector<uint32_t> MapContentWriter::nameTokens(std::string_view name) {
    std::vector<uint32_t> tokens;
    size_t at = 0;
    while (at < name.size()) {
        const size_t end = std::min(name.find(' ', at), name.size());
        if (end > at) tokens.push_back(wordToken(name.substr(at, end - at)));
        at = end + 1;
    }
    return tokens;
}

void MapContentWriter::addNameTableEntry(uint32_t id, std::vector<uint32_t> tokens) {
    nameTable_.emplace_back(id, std::move(tokens));
}

void MapContentWriter::setRoadGraphHeader(std::string title, std::string subtitle, std::vector<uint8_t> block,
                                          std::vector<uint32_t> table2, std::vector<uint32_t> table3) {
    graphTitle_ = std::move(title);
    graphSubtitle_ = std::move(subtitle);
    graphBlock_ = std::move(block);
    table2_ = std::move(table2);
    table3_ = std::move(table3);
}

// The separate flag lets a matrix with empty lists still get its section.
void MapContentWriter::setNodeMatrix(std::vector<uint32_t> nodes, std::vector<uint32_t> values) {
    matrixNodes_ = std::move(nodes);
    matrixValues_ = std::move(values);
    hasMatrix_ = true;
}

// Keeps the message for writeFile and answers false, so a check can end with a single return.
bool MapContentWriter::fail(std::string message) {
    error_ = std::move(message);
    return false;
}

// Runs before anything is written, since the writing methods use these indexes without checking
// them again. The first problem found ends the check and becomes the error.
bool MapContentWriter::validate() {
    // writeEdge stores a link's target in three bytes.
    if (nodes_.size() > 0xFFFFFF) return fail("more nodes than 24-bit node numbers hold");
    std::vector<uint32_t> links(nodes_.size(), 0);
    for (size_t i = 0; i < roads_.size(); ++i) {
        const Road& r = roads_[i];
        const std::string which = "road " + std::to_string(i) + ": ";
        if (r.from >= nodes_.size() || r.to >= nodes_.size()) return fail(which + "unknown node");
        if (r.points.size() < 2) return fail(which + "fewer than two points");
        if (r.points.front() != nodes_[r.from].position || r.points.back() != nodes_[r.to].position)
            return fail(which + "does not end on its nodes");
        if (r.gridClass > 9) return fail(which + "grid class above 9");
        if (r.direction < 1 || r.direction > 3) return fail(which + "direction code outside 1-3");
        if (r.street >= static_cast<int>(streets_.size())) return fail(which + "unknown street");
        // A road counts at both ends, so one that returns to its own node uses two of that node's
        // 15 links.
        if (++links[r.from] > kMaxLinksPerNode || ++links[r.to] > kMaxLinksPerNode)
            return fail(which + "a node has more than 15 links");
    }
    // buildRoadGraph writes no link count: a flag in each link tells whether another follows. A
    // node without links would get a table entry pointing at whatever comes next.
    for (size_t n = 0; n < nodes_.size(); ++n)
        if (links[n] == 0) return fail("node " + std::to_string(n) + " has no road");
    // A variant is written as a distance to its main record and has no position, so a variant of a
    // variant is refused.
    for (const NameRecord& r : nameRecords_)
        if (r.main >= static_cast<int>(nameRecords_.size()) || (r.main >= 0 && nameRecords_[r.main].main >= 0))
            return fail("a variant name record needs a main record");
    for (const PoiDetailEntry& entry : poiDetails_)
        if (entry.poiOffset >= pois_.size()) return fail("POI details of an unknown POI");
    for (const Poi& poi : pois_)
        if (poi.nameRecord >= static_cast<int>(nameRecords_.size()))
            return fail("a point of interest names an unknown name record");
    // Compares each id with the whole table, so the time grows with the square of the number of
    // entries.
    for (const auto& [id, tokens] : nameTable_)
        if (std::count_if(nameTable_.begin(), nameTable_.end(),
                          [&, wanted = id](const auto& e) { return e.first == wanted; }) > 1)
            return fail("name table id " + std::to_string(id) + " given twice");
    return true;
}

// Covers the positions gathered below with a margin of one unit and whole cells. For x from 10 to
// 250 and cells of 100, minX is 9, columns are 242 / 100 + 1 = 3 and maxX is 309. Areas do not
// widen the grid; they are cut to it instead. cellSize must not be 0, which checkContent sees to.
GridDescriptor MapContentWriter::makeGrid(uint32_t cellSize) const {
    int64_t minX = std::numeric_limits<int32_t>::max(), minY = minX;
    int64_t maxX = std::numeric_limits<int32_t>::min(), maxY = maxX;
    auto take = [&](MapPoint p) {
        minX = std::min<int64_t>(minX, p.x);
        minY = std::min<int64_t>(minY, p.y);
        maxX = std::max<int64_t>(maxX, p.x);
        maxY = std::max<int64_t>(maxY, p.y);
    };
    for (const Node& n : nodes_) take(n.position);
    for (const Road& r : roads_)
        for (MapPoint p : r.points) take(p);
    for (const NameRecord& r : nameRecords_)
        if (r.main < 0) take(r.position);
    for (const Place& p : places_) take(p.position);
    for (const Poi& p : pois_) take(p.position);
    for (const Line& l : lines_)
        for (MapPoint p : l.points) take(p);
    // Nothing was taken, so the extremes are still crossed; the grid is then laid around the point
    // (0,0).
    if (minX > maxX) minX = maxX = minY = maxY = 0;
    GridDescriptor g;
    g.cellWidth = g.cellHeight = cellSize;
    g.minX = static_cast<int32_t>(minX - 1);
    g.minY = static_cast<int32_t>(minY - 1);
    g.columns = static_cast<uint32_t>((maxX + 1 - g.minX) / cellSize + 1);
    g.rows = static_cast<uint32_t>((maxY + 1 - g.minY) / cellSize + 1);
    g.maxX = static_cast<int32_t>(g.minX + int64_t{g.columns} * cellSize);
    g.maxY = static_cast<int32_t>(g.minY + int64_t{g.rows} * cellSize);
    return g;
}

// Writes streets with their houses, then the name records, and notes their offsets. It must run
// before the grids, because roads refer to streetOffsets_ and points of interest to
// nameRecordOffsets_. Those offsets include base, while streetRefsAt counts from the start of the
// section, as patchU32 needs.
void MapContentWriter::writeNameArea(ByteBuffer& sec, uint32_t base, std::vector<uint32_t>& streetRefsAt) {
    streetOffsets_.assign(streets_.size(), 0);
    streetRefsAt.assign(streets_.size(), 0);
    for (size_t s = 0; s < streets_.size(); ++s) {
        const Street& street = streets_[s];
        // The houses first: the street's references name them before its
        // roads, whose offsets are patched in once the elements are placed.
        std::vector<uint32_t> references;
        for (const House& house : street.houses) {
            references.push_back(base + sec.size());
            writeHouse(sec, house);
        }
        const uint32_t houseCount = static_cast<uint32_t>(references.size());
        // Zeros hold the places of the road references. They already carry the bit for a following
        // reference, and build overwrites the whole words.
        references.resize(references.size() + street.roads.size(), 0);
        streetOffsets_[s] = base + sec.size();
        sec.mbUint32(1);  // an attribute block, no points
        sec.mbUint32(0);
        ByteBuffer block;
        writeAttributeBlock(block, {}, references, street.name);
        // The references follow the block's contents value, whose length is
        // that of its encoding.
        uint32_t contentsLength = 1;
        while (block.bytes()[contentsLength - 1] & 0x80) ++contentsLength;
        // Finds the first road reference: past the contents value and the four bytes of each house
        // reference. With one byte of contents and two houses it lies nine bytes into the block.
        // This holds because the street's block has no house numbers before its references.
        streetRefsAt[s] = sec.size() + contentsLength + 4 * houseCount;
        sec.append(block.bytes());
    }
    nameRecordOffsets_.assign(nameRecords_.size(), 0);
    for (size_t i = 0; i < nameRecords_.size(); ++i) {
        const NameRecord& r = nameRecords_[i];
        nameRecordOffsets_[i] = base + sec.size();
        ByteBuffer tokens;
        for (uint32_t t : r.tokens) tokens.mbUint32(t);
        if (r.main < 0) {
            writeMainNameRecord(sec, r.kind, r.position, origin_, r.tokens);
        } else {
            sec.mbUint32(r.kind);
            // The distance back from this record to its main one, which is positive as the main
            // record was written before it.
            sec.mbInt32(static_cast<int32_t>(nameRecordOffsets_[i] - nameRecordOffsets_[r.main]));
            // The size in bytes, not the number of tokens.
            sec.mbUint32(tokens.size());
            sec.append(tokens.bytes());
        }
    }
}

// A house's record: one point, on no routing node, and a house-number item
// of its number alone (on side B for an odd number, else on side A).
void MapContentWriter::writeHouse(ByteBuffer& out, const House& house) const {
    // The same head as in writeElement, with one point, direction 0 and the bit for an attribute
    // block, which makes 9.
    out.mbUint32((1u << 3) | 1u);
    out.mbUint32(kNoRoutingNode);
    HouseNumbers item;
    // The range starts and ends at the same number: house 17 gives the flags 8 + 16 = 24, then 17
    // twice.
    if (house.number & 1)
        item.sideBFirst = item.sideBLast = house.number;
    else
        item.sideAFirst = item.sideALast = house.number;
    writeAttributeBlock(out, {item}, {}, {});
    out.mbInt32(house.position.x - origin_.x);
    out.mbInt32(house.position.y - origin_.y);
}

// Writes the road's head, start node, optional attribute block and points. It reads
// streetOffsets_, so the name area must be written already. Three points with direction 1 and a
// block give the head 3 * 8 + 2 + 1 = 27.
void MapContentWriter::writeElement(ByteBuffer& out, const Road& road) {
    const bool named = road.street >= 0 || !road.name.empty();
    const bool block = named || !road.houseNumbers.empty();
    const uint32_t count = static_cast<uint32_t>(road.points.size());
    out.mbUint32((count << 3) | ((road.direction & 3u) << 1) | (block ? 1u : 0u));
    out.mbUint32(road.from);
    if (block) {
        // A road may have a street and a name of its own; the block then holds both the reference
        // and the tokens.
        std::vector<uint32_t> refs;
        if (road.street >= 0) refs.push_back(streetOffsets_[road.street]);
        writeAttributeBlock(out, road.houseNumbers, refs, road.name);
    }
    // The first point is stored from the map's origin, the later ones from the point before. With
    // origin (9,9), the points (10,10) and (15,12) become 1, 1, 5, 2.
    MapPoint previous = origin_;
    for (MapPoint p : road.points) {
        out.mbInt32(p.x - previous.x);
        out.mbInt32(p.y - previous.y);
        previous = p;
    }
}

// First sorts the content into cells, then writes one record per cell that has something to say,
// and answers the record offsets in cellOffsets. The overview pass leaves out roads above the
// layout's class, areas not meant for it and points of interest. Road and place offsets are kept
// from the detail pass alone, so streets and links refer to the elements there.
bool MapContentWriter::writeGridCells(ByteBuffer& sec, uint32_t base, const GridDescriptor& grid, bool overview,
                                      std::vector<uint32_t>& cellOffsets) {
    auto cellOf = [&](MapPoint p) {
        // The point must not lie below the grid's corner, as a negative quotient would wrap when
        // made unsigned. The positions makeGrid takes fulfil this; area points need not, and they
        // do not pass through here.
        return CellKey{static_cast<uint32_t>((int64_t{p.x} - grid.minX) / grid.cellWidth),
                       static_cast<uint32_t>((int64_t{p.y} - grid.minY) / grid.cellHeight)};
    };
    std::map<CellKey, CellContent> cells;
    // Every other cell of the polyline's box learns that the home cell's
    // elements reach into it.
    auto markReach = [&](const std::vector<MapPoint>& points, CellKey home) {
        CellKey low = home, high = home;
        for (MapPoint p : points) {
            const CellKey k = cellOf(p);
            low = {std::min(low.column, k.column), std::min(low.row, k.row)};
            high = {std::max(high.column, k.column), std::max(high.row, k.row)};
        }
        for (uint32_t row = low.row; row <= high.row; ++row) {
            for (uint32_t column = low.column; column <= high.column; ++column) {
                if (row == home.row && column == home.column) continue;
                CellContent& cell = cells[{column, row}];
                // The deltas lead from the marked cell back to the home cell. For a road at home
                // in column 2 that reaches column 3 of the same row, column 3 gets dc = -1 and so
                // kCellFromLeft. Diagonal and farther homes go into the neighbour list, once each.
                const int32_t dr = static_cast<int32_t>(home.row) - static_cast<int32_t>(row);
                const int32_t dc = static_cast<int32_t>(home.column) - static_cast<int32_t>(column);
                if (dr == 0 && dc == 1)
                    cell.flags |= kCellFromRight;
                else if (dr == 0 && dc == -1)
                    cell.flags |= kCellFromLeft;
                else if (dc == 0 && dr == 1)
                    cell.flags |= kCellFromNextRow;
                else if (dc == 0 && dr == -1)
                    cell.flags |= kCellFromPreviousRow;
                else if (std::find(cell.neighbours.begin(), cell.neighbours.end(), std::make_pair(dr, dc)) ==
                         cell.neighbours.end())
                    cell.neighbours.emplace_back(dr, dc);
            }
        }
    };
    for (size_t i = 0; i < roads_.size(); ++i) {
        const Road& road = roads_[i];
        if (overview && road.gridClass > layout_.overviewMaxClass) continue;
        // The whole road belongs to the cell of its first point and is written there once per
        // grid; other cells merely learn where to look.
        const CellKey home = cellOf(road.points.front());
        cells[home].roadsByClass[road.gridClass].push_back(static_cast<uint32_t>(i));
        markReach(road.points, home);
    }
    auto inGrid = [&](MapPoint p) {
        // The low bounds are tested first, so the quotients compared with the grid's size are not
        // negative.
        return p.x >= grid.minX && p.y >= grid.minY && (int64_t{p.x} - grid.minX) / grid.cellWidth < grid.columns &&
               (int64_t{p.y} - grid.minY) / grid.cellHeight < grid.rows;
    };
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Lines must lie within the grid; callers cut them to its area.
        if (!std::all_of(lines_[i].points.begin(), lines_[i].points.end(), inGrid)) continue;
        const CellKey home = cellOf(lines_[i].points.front());
        cells[home].linesByTag[lines_[i].tag].push_back(static_cast<uint32_t>(i));
        markReach(lines_[i].points, home);
    }
    for (uint32_t index = 0; index < areas_.size(); ++index) {
        const Area& area = areas_[index];
        if (overview && !area.inOverview) continue;
        // The ring's bounding box limits how many cells have to be tried with clipRing below.
        MapRect box{area.ring[0].x, area.ring[0].y, area.ring[0].x, area.ring[0].y};
        for (MapPoint p : area.ring) {
            box = {std::min(box.minX, p.x), std::min(box.minY, p.y), std::max(box.maxX, p.x), std::max(box.maxY, p.y)};
        }
        // The cells the ring's box covers, kept within the grid.
        const int64_t firstColumn = std::max<int64_t>(0, (int64_t{box.minX} - grid.minX) / grid.cellWidth);
        const int64_t firstRow = std::max<int64_t>(0, (int64_t{box.minY} - grid.minY) / grid.cellHeight);
        // Area points may lie outside the grid, so the range is held to real cells. A box wholly
        // past the last column gives a first column above the last one, and the loop does not run.
        const int64_t lastColumn =
            std::min<int64_t>(grid.columns - 1, (int64_t{box.maxX} - grid.minX) / grid.cellWidth);
        const int64_t lastRow = std::min<int64_t>(grid.rows - 1, (int64_t{box.maxY} - grid.minY) / grid.cellHeight);
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            for (int64_t column = firstColumn; column <= lastColumn; ++column) {
                const CellKey key{static_cast<uint32_t>(column), static_cast<uint32_t>(row)};
                // The box may cover cells that the ring itself misses, so the cut decides.
                // writeAreas repeats the cut with the same rectangle and thus gets at least three
                // points too.
                if (clipRing(area.ring, cellBoxOf(grid, key)).size() >= 3)
                    cells[key].areasByLayer[area.layer].push_back(index);
            }
        }
    }
    for (size_t i = 0; i < places_.size(); ++i)
        cells[cellOf(places_[i].position)].places.push_back(static_cast<uint32_t>(i));
    if (!overview)
        for (size_t i = 0; i < pois_.size(); ++i)
            cells[cellOf(pois_[i].position)].pois.push_back(static_cast<uint32_t>(i));
    // One shared record serves every empty cell.
    const uint32_t emptyCell = base + sec.size();
    const uint32_t background = layout_.backgroundCode & 31u;
    sec.mbUint32(background << 4);
    sec.mbUint32(0);
    sec.mbUint32(0);
    // Starts with the shared record everywhere; cells with content replace their own slot below.
    cellOffsets.assign(size_t{grid.columns} * grid.rows, emptyCell);
    // Each cell's lists are freed once it is written, while the section grows.
    while (!cells.empty()) {
        auto written = cells.extract(cells.begin());
        const CellKey key = written.key();
        CellContent& cell = written.mapped();
        // The table runs row by row: with five columns, column 3 of row 2 is slot 3 + 5 * 2 = 13.
        cellOffsets[key.column + size_t{grid.columns} * key.row] = base + sec.size();
        ByteBuffer neighbours;
        for (auto [dr, dc] : cell.neighbours) {
            neighbours.mbInt32(dr);
            neighbours.mbInt32(dc);
        }
        // A cell can be here just because a neighbour's road or line reaches into it; its record
        // then has flags and perhaps a neighbour list, but no entries of its own.
        if (!cell.neighbours.empty()) cell.flags |= kCellHasNeighbourList;
        // Both parts are shifted by four, so the flags have to lie above the background's five
        // bits to be told apart.
        sec.mbUint32((cell.flags << 4) | (background << 4));
        if (!cell.neighbours.empty()) {
            sec.mbUint32(neighbours.size());
            sec.append(neighbours.bytes());
        }
        for (const auto& [gridClass, roads] : cell.roadsByClass) {
            // Elements go into a buffer of their own because the entry gives its size first. Their
            // starts are noted within that buffer and become file offsets once its place is known.
            ByteBuffer body;
            std::vector<uint32_t> starts;
            for (uint32_t r : roads) {
                starts.push_back(body.size());
                writeElement(body, roads_[r]);
            }
            sec.mbUint32(roadEntryKind(gridClass));
            sec.mbUint32(body.size());
            // Has to be taken after the kind and the size, whose encoded lengths vary.
            const uint32_t bodyAt = base + sec.size();
            if (!overview)
                for (size_t i = 0; i < roads.size(); ++i) elementOffsets_[roads[i]] = bodyAt + starts[i];
            sec.append(body.bytes());
        }
        const MapRect cellBox = cellBoxOf(grid, key);
        const MapPoint cellOrigin{cellBox.minX, cellBox.minY};
        writeAreas(sec, cell.areasByLayer, cellBox);
        writeLines(sec, cell.linesByTag, cellOrigin);
        // Positions here and in the next call count from the map's origin, unlike the lines and
        // areas above, which count from the cell's corner.
        writePlaces(sec, base, cell.places, overview);
        writePois(sec, base, cell.pois);
        sec.mbUint32(0);  // a kind whose low four bits are 0 ends the entries
        sec.mbUint32(0);
    }
    return true;
}

// Writes the cell's places as main name records in a single entry. Both grids carry them, but the
// offsets noted are those of the detail grid, as the overview pass would otherwise overwrite them.
void MapContentWriter::writePlaces(ByteBuffer& sec, uint32_t base, const std::vector<uint32_t>& places, bool overview) {
    if (places.empty()) return;
    ByteBuffer body;
    std::vector<uint32_t> starts;
    for (uint32_t i : places) {
        starts.push_back(body.size());
        writeMainNameRecord(body, places_[i].placeClass, places_[i].position, origin_, places_[i].tokens);
    }
    sec.mbUint32(kPlaceEntry);
    sec.mbUint32(body.size());
    const uint32_t bodyAt = base + sec.size();
    if (!overview)
        for (size_t k = 0; k < places.size(); ++k) placeOffsets_[places[k]] = bodyAt + starts[k];
    sec.append(body.bytes());
}

// Points of interest by category; a category number is written only where
// the previous point announced no same-category successor (bit 0 of its value).
void MapContentWriter::writePois(ByteBuffer& sec, uint32_t base, std::vector<uint32_t> pois) {
    if (pois.empty()) return;
    // Equal categories must stand together for the scheme below; the stable sort keeps points of
    // one category in the order they were added. The list is taken by value because it is
    // rearranged.
    std::stable_sort(pois.begin(), pois.end(),
                     [&](uint32_t a, uint32_t b) { return pois_[a].category < pois_[b].category; });
    ByteBuffer body;
    std::vector<uint32_t> starts;
    for (size_t k = 0; k < pois.size(); ++k) {
        const Poi& poi = pois_[pois[k]];
        // For categories 5, 5, 8 this writes 5, a point with bit 1, a point with bit 0, then 8 and
        // its point with bit 0.
        if (k == 0 || pois_[pois[k - 1]].category != poi.category) body.mbUint32(poi.category);
        // Taken after the category number, so the offset leads to the point itself even for the
        // first of a category.
        starts.push_back(body.size());
        body.mbInt32(poi.position.x - origin_.x);
        body.mbInt32(poi.position.y - origin_.y);
        const bool sameNext = k + 1 < pois.size() && pois_[pois[k + 1]].category == poi.category;
        // Offset 0 stands for a point without a name record.
        const uint32_t name = poi.nameRecord >= 0 ? nameRecordOffsets_[poi.nameRecord] : 0;
        // A landmark: its negated id, then its box, before the name word.
        if (poi.landmarkId > 0) {
            // The minus sign sets the id apart from a name word, which is not negative as long as
            // name offsets stay below 2^30.
            body.mbInt32(-poi.landmarkId);
            body.mbInt32(poi.box.minX - origin_.x);
            body.mbInt32(poi.box.minY - origin_.y);
            body.mbInt32(poi.box.maxX - origin_.x);
            body.mbInt32(poi.box.maxY - origin_.y);
        }
        body.mbInt32(static_cast<int32_t>((name << 1) | (sameNext ? 1u : 0u)));
    }
    sec.mbUint32(kPoiEntry);
    sec.mbUint32(body.size());
    const uint32_t bodyAt = base + sec.size();
    for (size_t k = 0; k < pois.size(); ++k) poiOffsets_[pois[k]] = bodyAt + starts[k];
    sec.append(body.bytes());
}

// Lines by tag: point count, first point from the cell's corner, then steps.
void MapContentWriter::writeLines(ByteBuffer& sec, const std::map<uint8_t, std::vector<uint32_t>>& lines,
                                  MapPoint cellOrigin) {
    for (const auto& [tag, indexes] : lines) {
        ByteBuffer body;
        for (uint32_t i : indexes) {
            const std::vector<MapPoint>& points = lines_[i].points;
            body.mbUint32(static_cast<uint32_t>(points.size()));
            // The line was sorted into the cell of its first point, so neither difference is
            // negative and the unsigned form fits. Later points may go either way and need signed
            // steps.
            body.mbUint32(static_cast<uint32_t>(points[0].x - cellOrigin.x));
            body.mbUint32(static_cast<uint32_t>(points[0].y - cellOrigin.y));
            for (size_t k = 1; k < points.size(); ++k) {
                body.mbInt32(points[k].x - points[k - 1].x);
                body.mbInt32(points[k].y - points[k - 1].y);
            }
        }
        // The tag itself serves as the entry's kind, so its low four bits must not be 0, which
        // would end the cell's entries.
        sec.mbUint32(tag);
        sec.mbUint32(body.size());
        sec.append(body.bytes());
    }
}

// Area blocks: per polygon its point count (shifted by three), the first
// point from the cell's origin, then steps from point to point.
void MapContentWriter::writeAreas(ByteBuffer& sec, const std::map<uint8_t, std::vector<uint32_t>>& areas,
                                  const MapRect& cellBox) const {
    const MapPoint cellOrigin{cellBox.minX, cellBox.minY};
    for (const auto& [layer, indices] : areas) {
        ByteBuffer body;
        for (const uint32_t index : indices) {
            const std::vector<MapPoint> points = clipRing(areas_[index].ring, cellBox);
            body.mbUint32(static_cast<uint32_t>(points.size()) << 3);
            // Starting from the cell's corner lets the first point and the later steps share one
            // loop.
            MapPoint previous = cellOrigin;
            for (MapPoint p : points) {
                body.mbInt32(p.x - previous.x);
                body.mbInt32(p.y - previous.y);
                previous = p;
            }
        }
        // The layer goes above the low four bits, which are 2: layer 3 gives 50, and even layer 0
        // cannot be mistaken for the end of the entries.
        sec.mbUint32(16u * layer + 2);
        sec.mbUint32(body.size());
        sec.append(body.bytes());
    }
}

// Appends the table that leads from a cell to its record and notes the table's place in the grid,
// which is why the grid is passed by reference. The offset points at the mark, not at the first
// table word.
void MapContentWriter::writeCellIndex(ByteBuffer& sec, uint32_t base, GridDescriptor& grid,
                                      const std::vector<uint32_t>& cellOffsets) {
    grid.indexOffset = base + sec.size();
    sec.mbUint32(kCellIndexMark);
    sec.mbUint32(0);
    // Passing base aligns the table's position in the file and not merely within this buffer.
    sec.alignTo(kCellTableAlignment, base);
    for (uint32_t offset : cellOffsets) sec.u32(offset);
}

// Writes one link: target node, element reference, then attributes in the form of the map's
// attribute set. Sets A and B have a five-byte record followed by their values; set C has four
// bytes and an optional extension. A false result leaves the bytes written so far in out, so the
// caller has to give up the whole graph.
bool MapContentWriter::writeEdge(ByteBuffer& out, uint32_t target, uint32_t elementRef, const LinkAttributes& a,
                                 bool more) {
    const RoadAttributeCodec codec = RoadAttributeCodec::forSet(set_);
    const AttributeAccessor& w = *codec.accessor;
    LinkRecord r;
    w.setClassCode(r, a.classCode);
    w.setSubclassCode(r, a.subclassCode);
    w.setRoutingValue(r, a.routingValue);
    w.setRoadType(r, a.roadType);
    w.setPairCode(r, a.pairCode);
    w.setSpeedLimitIndex(r, a.speedLimitIndex);
    w.setBitB(r, a.bitB ? 1 : 0);
    // Tells the reader that another link of the same node follows; the last link has 0 here.
    w.setRoadFlag(r, more ? 1 : 0);
    out.u24(target);
    out.u32(elementRef);
    if (set_ != RoadAttributeSet::C) {
        if (a.values.size() > 15) return fail("more than 15 link values");
        w.setAuxCode(r, a.auxCode);
        w.setLinkKind(r, a.linkKind);
        w.setValueCount(r, static_cast<uint32_t>(a.values.size()));
        uint32_t flags = a.flags;
        if (set_ == RoadAttributeSet::A)
            w.setSideCode(r, a.sideCode);
        else
            flags = (flags & ~3u) | (a.sideCode & 3u);
        // The bit announces the flags number after the record, so it must be set before the
        // record's bytes go out.
        if (set_ == RoadAttributeSet::B && flags != 0) w.setBitC(r, 1);
        for (int i = 0; i < 5; ++i) out.u8(r.byte(i));
        if (set_ == RoadAttributeSet::B && flags != 0) out.mbUint32(flags);
        for (uint32_t v : a.values) {
            // The values are written without lengths; the group of 15 is what ends one, so a value
            // lacking it cannot be stored.
            const std::vector<uint8_t> bytes = nibbleBytes(v);
            if (bytes.empty()) return fail("a link value without a closing group of 15");
            out.append(bytes);
        }
        return true;
    }
    // The count of values is a single byte in this form.
    if (a.values.size() > 255) return fail("more than 255 link values");
    // The three fields share one byte of four, two and two bits. Kind 5, auxiliary code 2 and base
    // 1 give 5 + 32 + 64 = 101; larger values would spill into each other.
    if (a.linkKind > 15 || a.auxCode > 3 || a.kindBase > 3) return fail("link kind fields out of range");
    const uint32_t flags = (a.flags & ~3u) | (a.sideCode & 3u);
    const bool kindByte = a.linkKind || a.auxCode || a.kindBase;
    // One bit for each optional part, and the parts follow in the order of their bits. A link with
    // just values and extA gives 2 + 8 = 10.
    const uint32_t f = (kindByte ? 1u : 0u) | (a.values.empty() ? 0u : 2u) | (flags ? 4u : 0u) | (a.extA ? 8u : 0u) |
                       (a.extB ? 16u : 0u);
    // Without any optional part the link ends after its four bytes, with neither the bit nor the
    // mask written.
    if (f != 0) w.setExtension(r, 1);
    for (int i = 0; i < 4; ++i) out.u8(r.byte(i));
    if (f == 0) return true;
    out.mbUint32(f);
    if (kindByte) out.u8(static_cast<uint8_t>(a.linkKind | (a.auxCode << 4) | (a.kindBase << 6)));
    if (!a.values.empty()) {
        out.u8(static_cast<uint8_t>(a.values.size()));
        for (uint32_t v : a.values) out.mbUint32(v);
    }
    if (flags) out.mbUint32(flags);
    if (a.extA) out.mbUint32(a.extA);
    if (a.extB) out.mbUint32(a.extB);
    return true;
}

// Lays out the header, the caller's block and tables, the links node by node, and last the table
// of node offsets. It needs elementOffsets_ from the detail grid, so writeGridCells must have run
// before it.
bool MapContentWriter::buildRoadGraph(std::vector<uint8_t>& content) {
    ByteBuffer out;
    writeFixedText(out, graphTitle_, 32);
    writeFixedText(out, graphSubtitle_, 32);
    writeFixedText(out, "2.1", 8);
    out.u32(static_cast<uint32_t>(graphBlock_.size()));
    out.u32(static_cast<uint32_t>(table2_.size()));
    out.u32(static_cast<uint32_t>(table3_.size()));
    out.u32(0);
    // The three texts take 72 bytes and the four numbers 16, so the slot lies at offset 88. The
    // table itself comes after the links, since their lengths are not known beforehand.
    const uint32_t nodeTableAt = out.size();
    out.u32(0);  // node table offset, patched below
    out.append(graphBlock_);
    for (uint32_t v : table2_) out.u32(v);
    for (uint32_t v : table3_) out.u32(v);

    // Each road appears twice, forward at its start node and backward at its end node. A road from
    // a node to itself gives that node both links.
    std::vector<std::vector<std::pair<uint32_t, bool>>> linksOf(nodes_.size());  // (road, forward)
    for (uint32_t i = 0; i < roads_.size(); ++i) {
        linksOf[roads_[i].from].emplace_back(i, true);
        linksOf[roads_[i].to].emplace_back(i, false);
    }
    std::vector<uint32_t> nodeTable(nodes_.size());
    for (size_t n = 0; n < nodes_.size(); ++n) {
        nodeTable[n] = out.size();
        // The extra byte stands before the node's first link, and the top bit of the table word
        // tells that it is there.
        if (nodes_[n].extraByte != 255) {
            nodeTable[n] |= 0x80000000u;
            out.u8(nodes_[n].extraByte);
        }
        const auto& links = linksOf[n];
        for (size_t k = 0; k < links.size(); ++k) {
            const Road& road = roads_[links[k].first];
            const bool forward = links[k].second;
            const uint32_t target = forward ? road.to : road.from;
            // Both directions refer to the same element; the top bit marks the one that runs
            // against the order of its points.
            const uint32_t ref = elementOffsets_[links[k].first] | (forward ? 0u : 0x80000000u);
            // A road without attributes for the way back uses the forward ones for both
            // directions.
            const LinkAttributes& a = forward || !road.backward ? road.forward : *road.backward;
            if (!writeEdge(out, target, ref, a, k + 1 < links.size())) return false;
        }
    }
    // Node offsets must leave the top bit free for the extra-byte mark.
    if (out.size() > 0x7FFFFFFF) return fail("road graph too large");
    out.patchU32(nodeTableAt, out.size());
    for (uint32_t w : nodeTable) out.u32(w);
    content = out.take();
    return true;
}

// Measures in bytes over every kind of name, for the dictionary sections. A word counts its size
// and one blank, a token without text counts 1, and the last blank is taken off: "Old Mill" gives
// 4 + 5 - 1 = 8.
uint32_t MapContentWriter::longestName() const {
    auto length = [&](const std::vector<uint32_t>& tokens) {
        // The words joined by single blanks.
        uint32_t n = 0;
        for (uint32_t t : tokens)
            n += static_cast<uint32_t>(t < words_.size() && !words_[t].empty() ? words_[t].size() + 1 : 1);
        return n > 0 ? n - 1 : 0;
    };
    uint32_t longest = 0;
    for (const Road& r : roads_) longest = std::max(longest, length(r.name));
    for (const Street& s : streets_) longest = std::max(longest, length(s.name));
    for (const NameRecord& r : nameRecords_) longest = std::max(longest, length(r.tokens));
    for (const Place& p : places_) longest = std::max(longest, length(p.tokens));
    for (const auto& e : nameTable_) longest = std::max(longest, length(e.second));
    return longest;
}

// Clears the message of an earlier run first. A cell size of 0 has to be refused before makeGrid
// divides by it.
bool MapContentWriter::checkContent(const GridLayout& layout) {
    error_.clear();
    if (!validate()) return false;
    if (layout.detailCellSize == 0 || layout.overviewCellSize == 0) return fail("cell size 0");
    return true;
}

// Produces the sections for an element section whose body begins at the given file offset; another
// offset needs a new build, because references hold absolute positions. If it fails, out may be
// partly filled.
bool MapContentWriter::build(uint32_t elementSectionOffset, const GridLayout& layout, ContentSections& out) {
    if (!checkContent(layout)) return false;
    layout_ = layout;
    out = ContentSections{};
    out.detail = makeGrid(layout.detailCellSize);
    out.overview = makeGrid(layout.overviewCellSize);
    // Both grids share this origin, and it must be set before the first house or road is written,
    // as their coordinates count from it.
    origin_ = {out.detail.minX, out.detail.minY};
    out.origin = origin_;
    // The passes below assign to these lists by index, so they need their full size first.
    elementOffsets_.assign(roads_.size(), 0);
    placeOffsets_.assign(places_.size(), 0);
    poiOffsets_.assign(pois_.size(), 0);

    ByteBuffer sec;
    const uint32_t base = elementSectionOffset;
    std::vector<uint32_t> streetRefsAt;
    writeNameArea(sec, base, streetRefsAt);
    std::vector<uint32_t> detailCells, overviewCells;
    writeGridCells(sec, base, out.detail, false, detailCells);
    writeGridCells(sec, base, out.overview, true, overviewCells);
    // Road offsets are known now, so the zeros left by writeNameArea are replaced. The roads come
    // last among a street's references, hence the last road is the one without the bit for a
    // successor.
    for (size_t s = 0; s < streets_.size(); ++s) {
        const auto& roads = streets_[s].roads;
        for (size_t i = 0; i < roads.size(); ++i)
            sec.patchU32(streetRefsAt[s] + 4 * static_cast<uint32_t>(i),
                         (elementOffsets_[roads[i]] << 1) | (i + 1 < roads.size() ? 1u : 0u));
    }
    writeCellIndex(sec, base, out.detail, detailCells);
    writeCellIndex(sec, base, out.overview, overviewCells);
    // Must be the first section in the list, since writeTo takes sections[0] as the element
    // section.
    out.sections.emplace_back(kElementSectionId, sec.take());

    if (!addRoadGraph(out)) return false;
    if (!addWordSections(out, elementSectionOffset != 0)) return false;
    if (!nameTable_.empty()) out.sections.emplace_back(kNameTableSectionId, buildNameTableSection(nameTable_));
    TextRecordWriter details;
    // Points either at the caller's records or at the ones built below, which is why details is
    // declared outside the block that fills it.
    const TextRecordWriter* texts = &textRecords_;
    if (!poiDetails_.empty()) {
        if (!textRecords_.empty()) return fail("POI details and other text records in one map");
        // Works on a copy, so that the stored entries keep their indexes and a later build can
        // translate them again.
        std::vector<PoiDetailEntry> entries = poiDetails_;
        for (PoiDetailEntry& entry : entries) entry.poiOffset = poiOffsets_[entry.poiOffset];
        details = buildPoiDetailRecords(std::move(entries));
        texts = &details;
    }
    if (!texts->empty()) {
        auto textPages = texts->build();
        if (!textPages) return fail("a text record page does not compress into 4096 bytes");
        out.sections.emplace_back(kTextRecordSectionId, std::move(*textPages));
    }
    if (!lanes_.empty()) out.sections.emplace_back(kLaneSectionId, lanes_.build());
    if (!codeRecords_.empty())
        out.sections.emplace_back(kCodeRecordSectionId, buildCodeRecordSection(0, 0, codeRecords_));
    if (hasMatrix_)
        out.sections.emplace_back(kNodeMatrixSectionId, buildNodeMatrixSection(matrixNodes_, matrixValues_));
    return true;
}

// The road graph's plain bytes are freed once they are compressed.
bool MapContentWriter::addRoadGraph(ContentSections& out) {
    std::vector<uint8_t> graph;
    if (!buildRoadGraph(graph)) return false;
    auto packed = compressSection(graph);
    if (!packed) return fail("a road graph page does not compress into 4096 bytes");
    out.sections.emplace_back(kRoadGraphSectionId, std::move(*packed));
    return true;
}

// The search data refers to names by file offsets. A layout at offset 0 only
// measures the header (no element section starts there): it gets the plain
// dictionary.
bool MapContentWriter::addWordSections(ContentSections& out, bool withSearch) {
    // Names and points must have their offsets by now, since the maker is handed this writer to
    // read from.
    if (!searchIndexMaker_ || !withSearch) {
        out.sections.emplace_back(kDictionarySectionId, buildDictionarySection(words_, longestName()));
        return true;
    }
    SearchSections search;
    std::string error;
    // Nothing is added to out if this fails; the message goes through fail like the others.
    if (!buildSearchSections(words_, longestName(), searchIndexMaker_(*this), search, error)) return fail(error);
    searchAreaIndex_ = std::move(search.areaIndex);
    for (auto& section : search.sections) out.sections.push_back(std::move(section));
    return true;
}

// Settles the header, reserves the element section, builds for its offset and then hands over the
// bodies. The header's version decides the attribute set, so the caller must set it before this
// call.
bool MapContentWriter::writeTo(MapWriter& writer, const GridLayout& layout) {
    MapHeaderFields& header = writer.header();
    set_ = roadAttributeSetForVersion(header.versionMajor, header.versionMinor);
    // The header's size depends on the grids and the origin (variable-length
    // numbers), so they go in before the element section's offset is taken;
    // their cell index offsets are fixed-width and come with the layout.
    if (!checkContent(layout)) return false;
    header.overviewGrid = makeGrid(layout.overviewCellSize);
    header.detailGrid = makeGrid(layout.detailCellSize);
    header.origins[1].x = header.detailGrid.minX;
    header.origins[1].y = header.detailGrid.minY;
    // Added before the other sections and still without a body, so that its offset can be asked
    // for; the body is set once build has used that offset.
    const size_t index = writer.addSection(kElementSectionId);
    ContentSections out;
    if (!build(writer.sectionBodyOffset(index), layout, out)) return false;
    // The same grids as before, now with the indexOffset that writeCellIndex filled in.
    header.overviewGrid = out.overview;
    header.detailGrid = out.detail;
    writer.setSectionBody(index, std::move(out.sections[0].second));
    // Starts at 1, as the element section already has its place.
    for (size_t i = 1; i < out.sections.size(); ++i)
        writer.addSection(out.sections[i].first, std::move(out.sections[i].second));
    return true;
}

bool MapContentWriter::writeFile(MapWriter& writer, const std::string& path, std::string& error) {
    if (!writeTo(writer)) {
        error = error_;
        return false;
    }
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    // The error code keeps this from throwing when the folder cannot be made; whether the file was
    // written is answered by finish.
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    return writer.finish(path, &error);
}

}  // namespace korvel::mapwriter
