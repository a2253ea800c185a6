// Decodes the content sections of a map whose bytes the input has damaged:
// a small routable map (roads, streets with house numbers, names, lanes,
// text and code records, a node matrix) is written once; the input is a list
// of patches (u16 position, u8 value) applied to the bytes after the header,
// so the damaged map still opens and every content reader sees the damage:
// the road graph, the node matrix, elements and names, the grid queries, the
// lanes, the text and code records.
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "datafile/PageCache.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"
#include "mapdata/AttributeAccessor.h"
#include "mapdata/LaneSection.h"
#include "mapdata/MapFile.h"
#include "mapdata/NodeMatrixSection.h"
#include "mapdata/RoadGraphSection.h"
#include "mapdata/TextRecordSection.h"

namespace {

using namespace korvel;

// West end of the road chain. The nodes, the name record and the query positions in exercise() are
// all offsets from it, so they move together.
constexpr int32_t kX = 600000;

// The undamaged map and what is needed to use it: where the first section's body starts, and the
// values the writer returned for the lane block and text records, which the readers take later. An
// empty image means that writing failed.
struct Original {
    std::vector<uint8_t> image;
    uint32_t bodyStart = 0;
    std::vector<uint32_t> lanes;
    std::vector<uint32_t> texts;
};

// Builds a chain of six roads over seven nodes 700 units apart, with y alternating between 0 and
// 300, then adds the names, matrix, lanes and records. Each record kind that exercise() reads
// needs an example here, or its reader has nothing valid to start from.
Original makeOriginal() {
    Original o;
    mapwriter::MapContentWriter content;
    uint32_t previous = content.addNode({kX, 0});
    const int street = static_cast<int>(content.addStreet(content.nameTokens("Long Street")));
    for (int i = 1; i <= 6; ++i) {
        const uint32_t next = content.addNode({kX + 700 * i, (i % 2) * 300});
        mapwriter::Road road;
        road.from = previous;
        road.to = next;
        // The middle point lies halfway in x at height 900, so each road bends: road 1 runs (kX,
        // 0), (kX + 350, 900), (kX + 700, 300).
        road.points = {
            {kX + 700 * (i - 1), ((i - 1) % 2) * 300}, {kX + 700 * i - 350, 900}, {kX + 700 * i, (i % 2) * 300}};
        road.gridClass = static_cast<uint8_t>(i);
        road.forward.classCode = static_cast<uint8_t>(i % 8);
        road.forward.pairCode = 3;
        road.forward.values = {static_cast<uint32_t>(i), 300};
        road.forward.linkKind = 3;
        road.forward.flags = 0x11;
        // Roads 1, 3 and 5 share the street and carry house numbers; roads 2, 4 and 6 have a name
        // of their own with a part separator, which gives the name modes in exercise() parts to
        // choose from.
        if (i % 2) {
            road.street = street;
            mapwriter::HouseNumbers h;
            h.sideAFirst = 1;
            h.sideALast = 21;
            h.sideBFirst = 2;
            road.houseNumbers = {h, h};
        } else {
            road.name = {content.wordToken("Part"), mapwriter::kPartSeparatorToken, content.wordToken("Two"), 4};
        }
        content.addRoad(std::move(road));
        previous = next;
    }
    const uint32_t main = content.addNameRecord(3, {kX + 100, 100}, content.nameTokens("Main Place"));
    content.addVariantRecord(0, main, content.nameTokens("Other"));
    content.addNameTableEntry(content.wordToken("Part"), content.nameTokens("Whole Part"));
    // Three listed nodes with nine values, three to a row and zero on the diagonal; exercise()
    // asks for the rows of the same nodes 0, 2 and 4.
    content.setNodeMatrix({0, 2, 4}, {0, 1, 2, 3, 0, 5, 6, 7, 0});
    o.lanes.push_back(content.lanes().addBlock({{{1, 2, 3}, {{1, 2}, {3, 4}}}, {{5}, {{6, 7}}}}, {{1, 1, 2, 3, 4}}));
    mapwriter::TextRecord text;
    text.name.languages = {{1, "Name"}, {7, "Nom"}};
    text.phone = "one";
    text.number = 5;
    text.address = mapwriter::MultiText{"six", {}};
    text.list = std::vector<uint32_t>{1, 2, 3};
    o.texts.push_back(content.textRecords().add(text));
    o.texts.push_back(content.textRecords().add(text));
    content.codeRecords().push_back({"AB", {1, 2, 3, 4}});
    mapwriter::MapWriter writer;
    writer.header().countries = {423};
    mapwriter::GridLayout layout;
    layout.detailCellSize = 1000;
    layout.overviewCellSize = 3000;
    if (!content.writeTo(writer, layout)) return o;
    o.bodyStart = writer.sectionBodyOffset(0);
    writer.build(o.image);
    return o;
}

void exercise(const MapFile& map, const Original& o) {
    MapRoadGraph road;
    std::string error;
    // Damage may stop the graph from loading. The pointer is then null, the node walk is skipped,
    // and elements come from the grid queries alone.
    const bool graphLoaded = openRoadGraph(map, road, error);
    RoadGraphSection* graph = graphLoaded ? road.graph.get() : nullptr;
    LinkList links;
    std::vector<uint32_t> elements;
    for (uint32_t n = 0; graph && n < std::min<uint32_t>(graph->nodeCount(), 16); ++n) {
        if (!graph->readNode(n, links)) continue;
        // The top bit of the link id is cleared before the rest serves as an element offset, like
        // the offsets from the grid hits below.
        for (int i = 0; i < links.count; ++i) elements.push_back(links.links[i].link.linkId & 0x7FFFFFFF);
    }
    NodeMatrixSection matrix(map, graph);
    if (matrix.load())
        for (uint32_t n : {0u, 2u, 4u}) matrix.readRow(n);

    NearRoadHit hits[4];
    // Six positions from 500 units before the chain to 300 past its end at kX + 4200, so queries
    // fall on both sides of cell borders.
    for (int32_t x = kX - 500; x <= kX + 4500; x += 1000) {
        const int count = map.queryElementsNear(x, 300, 800, hits, 4, 0);
        for (int i = 0; i < count; ++i) elements.push_back(hits[i].offset);
        // x / 1000 runs from 599 to 604, so the last argument alternates between 255 and 3.
        if (graph) map.findNodeAt(x, 0, *graph, (x / 1000) % 2 ? 255 : 3);
    }
    CellQuery state;
    map.queryRect(state, {kX - 2000, -2000, kX + 6000, 3000}, 1, 400, nullptr);
    std::string text;
    std::vector<uint32_t> records;
    const std::vector<std::string> search{"long", "street"};
    // Offsets may repeat or come from damaged records, so each reader must cope with one that
    // starts no element.
    for (uint32_t e : elements) {
        PointBuffer points;
        map.readElementPolyline(e, points);
        map.readElementEndPoint(e, 1);
        map.elementPointAtPercent(e, 37);
        for (MapFile::NameMode mode : {MapFile::NameMode::PartBeforeSeparator, MapFile::NameMode::FirstPart,
                                       MapFile::NameMode::LastPart, MapFile::NameMode::AllParts}) {
            int matches = 0;
            map.decodeName(e, text, mode, &search, &matches, mode == MapFile::NameMode::FirstPart);
        }
        map.readElementNames(e, records);
        uint32_t found = 0, record = 0;
        map.findHouseNumber(e, 7, found, record);
        map.elementHasHouseNumbers(e);
    }
    // Names and elements at offsets that need not start a record.
    for (uint32_t offset = o.bodyStart; offset < o.bodyStart + 400; offset += 7) {
        uint32_t mainOffset = 0;
        map.readNameRecord(offset, text, mainOffset);
        map.readNamePosition(offset);
        map.decodeName(offset, text, MapFile::NameMode::FirstPart, nullptr, nullptr, true);
    }

    uint32_t length = 0;
    uint32_t at = map.findSection(LaneSection::kSectionId, &length);
    if (at != 0) {
        LaneSection lanes(map.file(), map.fileId(), at, length);
        LaneSetList sets;
        std::vector<LaneRecord> laneRecords;
        // The record list offset is filled in by readLaneSets, so the records are read only after
        // it succeeds.
        for (uint32_t block : o.lanes)
            if (lanes.readLaneSets(block, sets)) lanes.readLaneRecords(sets.recordListOffset, laneRecords);
    }
    at = map.findSection(TextRecordSection::kSectionId, &length);
    if (at != 0) {
        TextRecordSection texts(SectionWindow{map.file(), map.fileId(), at, length}, map.fileId());
        if (texts.load(false)) {
            texts.setLanguage(7);
            for (uint32_t record : o.texts) {
                texts.readRecord(record);
                texts.readText(record);
            }
        }
    }
    at = map.findSection(CodeRecordSection::kSectionId, &length);
    if (at != 0) CodeRecordSection codes(map.file(), map.fileId(), at, length);
}

}  // namespace

// Builds the original map once, patches a fresh copy for each input and opens it from a scratch
// file. Working on a copy keeps damage from one input out of the next, so a failing input can be
// repeated alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScopedPageCache pageCache;
    static const Original original = makeOriginal();
    if (original.image.empty()) return 0;
    std::vector<uint8_t> image = original.image;
    const size_t body = image.size() - original.bodyStart;
    for (size_t i = 0; i + 3 <= size; i += 3) {
        // The position is little-endian and wraps at the body length: bytes 5, 1, 255 give
        // position 5 + 256 = 261, and in a longer body that byte becomes 255. Nothing before
        // bodyStart changes, and one or two leftover input bytes are ignored.
        const size_t at = original.bodyStart + (data[i] | (data[i + 1] << 8)) % body;
        image[at] = data[i + 2];
    }
    const char* path = korvel::fuzz::scratchPath("fuzz_map_sections", ".map");
    if (!korvel::fuzz::writeScratch(path, image.data(), image.size())) return 0;
    MapFile map;
    if (map.open(path)) exercise(map, original);
    return 0;
}
