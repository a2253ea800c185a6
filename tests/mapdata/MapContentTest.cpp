/*
 * Builds small maps with the content writer, opens them through the fixture and checks what the
 * map, the road graph, the name table and the node matrix read back. A test adds nodes and roads
 * first, then calls open(), and only then asks the writer for the offsets of elements, streets and
 * name records. Those offsets are the keys the readers take, while nodes are known by their index
 * in the order of adding. The junction of four nodes and three roads serves the graph, geometry
 * and matrix tests.
 */
#include <gtest/gtest.h>

#include "RoadMapFixture.h"
#include "mapdata/NameDictionary.h"
#include "mapdata/NameTable.h"
#include "mapdata/NodeMatrixSection.h"

namespace korvel {
namespace {

using mapwriter::HouseNumbers;
using mapwriter::LinkAttributes;
using mapwriter::MapContentWriter;
using mapwriter::Road;

// Test points are written as kX plus a small offset, so distances along a road can be read
// straight from the numbers.
constexpr int32_t kX = 600000;

// Sets only the end nodes, the points and the grid class; attributes, name, street and house
// numbers keep their defaults until a test fills them in. The first point should lie on the from
// node and the last on the to node.
Road road(uint32_t from, uint32_t to, std::vector<MapPoint> points, uint8_t gridClass = 0) {
    Road r;
    r.from = from;
    r.to = to;
    r.points = std::move(points);
    r.gridClass = gridClass;
    return r;
}

class MapContentTest : public test::RoadMapTest {};

// A junction B with three roads: west to A, north to C, east (bent) to D.
struct Junction {
    MapContentWriter content;
    uint32_t a, b, c, d;
    uint32_t west, north, east;

    Junction() {
        a = content.addNode({kX, 0});
        b = content.addNode({kX + 1000, 0}, 7);
        c = content.addNode({kX + 1000, 1000});
        d = content.addNode({kX + 2000, 0});
        Road w = road(a, b, {{kX, 0}, {kX + 1000, 0}});
        w.forward.classCode = 2;
        w.forward.speedLimitIndex = 9;
        w.forward.pairCode = 3;
        // Copied after the forward values are set, so that the two directions differ in class
        // alone: 2 forward and 3 backward.
        w.backward = w.forward;
        w.backward->classCode = 3;
        west = content.addRoad(w);
        Road n = road(b, c, {{kX + 1000, 0}, {kX + 1000, 1000}}, 3);
        n.name = content.nameTokens("North Road");
        north = content.addRoad(n);
        east = content.addRoad(road(b, d, {{kX + 1000, 0}, {kX + 1500, 300}, {kX + 2000, 0}}, 1));
    }
};

TEST_F(MapContentTest, RoadGraphLinksAreTheirElements) {
    Junction j;
    open(j.content);
    ASSERT_EQ(graph->nodeCount(), 4u);
    LinkList node;
    ASSERT_TRUE(graph->readNode(j.b, node)) << graph->lastError();
    EXPECT_EQ(node.extraByte, 7);
    ASSERT_EQ(node.count, 3);
    // Arriving from A the link runs against its element: direction bit set.
    EXPECT_EQ(node.links[0].farNode, j.a);
    EXPECT_EQ(node.links[0].link.linkId, j.content.elementOffset(j.west) | 0x80000000u);
    // Class 3 is the backward value, which shows that the direction bit also selects the
    // attributes; the forward value would be 2.
    EXPECT_EQ(roadGraph.codec.attributes->classCode(node.links[0].link), 3u);
    EXPECT_EQ(node.links[1].farNode, j.c);
    EXPECT_EQ(node.links[1].link.linkId, j.content.elementOffset(j.north));
    // The segment is given without a direction bit, and the roads stand in the order they were
    // added, so the east road is third.
    EXPECT_EQ(node.indexOfSegment(j.content.elementOffset(j.east)), 2);

    // A node lies at the end of its first link's element.
    for (uint32_t n : {j.a, j.b, j.c, j.d}) {
        ASSERT_TRUE(graph->readNode(n, node));
        const uint32_t element = node.links[0].link.linkId & 0x7FFFFFFF;
        // With the direction bit set the node is at the far end of the stored points, so the last
        // point is taken instead of the first.
        const bool backward = node.links[0].link.linkId & 0x80000000u;
        PointBuffer points;
        map->readElementPolyline(element, points);
        ASSERT_FALSE(points.empty());
        const MapPoint at = backward ? points.back() : points.front();
        // Indexed by node number, which works because a, b, c and d were added first to last as 0
        // to 3.
        const MapPoint expected[] = {{kX, 0}, {kX + 1000, 0}, {kX + 1000, 1000}, {kX + 2000, 0}};
        EXPECT_EQ(at, expected[n]) << "node " << n;
    }
    ASSERT_TRUE(graph->readNode(graph->nodeCount() - 1, node));
    // The count itself is one past the last valid node. A failed read also empties the list, so
    // links of the node read before cannot be mistaken for its own.
    EXPECT_FALSE(graph->readNode(graph->nodeCount(), node));
    EXPECT_EQ(node.count, 0);
}

TEST_F(MapContentTest, LinkAttributesOfEverySetSurviveTheGraph) {
    struct Case {
        uint16_t minor;
        std::vector<uint32_t> values;
    };
    // Sets A and B store values as 4-bit groups ended by 15 (0x3F is one
    // byte, 0xF421 two); set C as plain numbers.
    const Case cases[] = {{14, {0x3F, 0xF421}}, {15, {0x3F, 0xF421}}, {18, {5, 70000}}};
    // Each pass builds and opens a fresh one-road map under another minor version, so the same
    // attributes go through a different stored form each time.
    for (const Case& c : cases) {
        MapContentWriter content;
        const uint32_t a = content.addNode({kX, 0});
        const uint32_t b = content.addNode({kX + 500, 0});
        Road r = road(a, b, {{kX, 0}, {kX + 500, 0}});
        LinkAttributes& f = r.forward;
        f.classCode = 5;
        f.subclassCode = 2;
        f.sideCode = 1;
        f.routingValue = 200;
        f.roadType = 100;
        f.pairCode = 3;
        f.speedLimitIndex = 17;
        f.auxCode = 2;
        f.bitB = true;
        f.linkKind = 4;
        // Version 14 is written without flags. For the others 0x50 sets bits 4 and 6, and bit 4 is
        // checked below for version 15.
        f.flags = c.minor == 14 ? 0 : 0x50;
        f.values = c.values;
        // Of the versions listed only 18 gets here; these fields are read back only for it.
        if (c.minor >= 17) {
            f.kindBase = 3;
            f.extA = 11;
            f.extB = 12;
        }
        content.addRoad(r);
        open(content, 2, c.minor);
        LinkList node;
        ASSERT_TRUE(graph->readNode(a, node)) << graph->lastError();
        ASSERT_EQ(node.count, 1);
        const LinkRecord& link = node.links[0].link;
        const RoadAttributes& at = *roadGraph.codec.attributes;
        SCOPED_TRACE(c.minor);
        EXPECT_EQ(at.classCode(link), 5u);
        EXPECT_EQ(at.subclassCode(link), 2u);
        EXPECT_EQ(at.sideCode(link), 1u);
        EXPECT_EQ(at.routingValue(link), 200u);
        EXPECT_EQ(at.roadType(link), 100u);
        EXPECT_EQ(at.pairCode(link), 3u);
        EXPECT_EQ(at.speedLimitIndex(link), 17u);
        EXPECT_EQ(at.auxCode(link), 2u);
        EXPECT_TRUE(at.bitB(link));
        // The node has a single link, which is thus also its last one.
        EXPECT_EQ(at.roadFlag(link), 0u) << "the last link of a node";
        ASSERT_EQ(at.valueCount(link), c.values.size());
        for (uint32_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(at.value(link, i), c.values[i]);
        if (c.minor == 14) {
            // This version does not give back the link kind as written: 4 is read as 1, while
            // version 18 returns 4.
            EXPECT_EQ(at.linkKind(link), 1u);  // kind 4 coded
        }
        if (c.minor == 15) {
            EXPECT_TRUE(at.flagBit4(link));
        }
        if (c.minor == 18) {
            EXPECT_EQ(at.linkKind(link), 4u);
            EXPECT_TRUE(at.isBaseKind3(link));
            EXPECT_EQ(at.extA(link), 11u);
            EXPECT_EQ(at.extB(link), 12u);
        }
    }
}

TEST_F(MapContentTest, ElementGeometry) {
    Junction j;
    open(j.content);
    const uint32_t west = j.content.elementOffset(j.west);
    PointBuffer points;
    // The return value is the start node and the points come through the argument. Node 0 is a
    // valid result, so a failure has to be told by kBadElement and not by zero.
    EXPECT_EQ(map->readElementPolyline(west, points), j.a);
    EXPECT_EQ(points, (PointBuffer{{kX, 0}, {kX + 1000, 0}}));
    EXPECT_EQ(map->readElementStartNode(west), j.a);
    // The node argument chooses the end: a gives the first point and b the last.
    EXPECT_EQ(map->readElementEndPoint(west, j.a), (MapPoint{kX, 0}));
    EXPECT_EQ(map->readElementEndPoint(west, j.b), (MapPoint{kX + 1000, 0}));
    EXPECT_EQ(map->elementPointAtPercent(west, 50), (MapPoint{kX + 500, 0}));
    EXPECT_EQ(map->elementPointAtPercent(west, 0), (MapPoint{kX, 0}));
    EXPECT_EQ(map->elementPointAtPercent(west, 100), (MapPoint{kX + 1000, 0}));
    // Percent runs along the length of the line. Both halves of the east road are about 583 long,
    // so 50 percent falls on the bend at (1500, 300) from kX; the tolerance allows for rounding.
    const MapPoint bend = map->elementPointAtPercent(j.content.elementOffset(j.east), 50);
    EXPECT_NEAR(bend.x, kX + 1500, 2);
    EXPECT_NEAR(bend.y, 300, 2);
    // An offset beyond the end of the file must be refused, not read.
    EXPECT_EQ(map->readElementPolyline(map->fileSize() + 10, points), MapFile::kBadElement);
}

TEST_F(MapContentTest, NamesDecodeByMode) {
    MapContentWriter content;
    const uint32_t a = content.addNode({kX, 0});
    const uint32_t b = content.addNode({kX + 100, 0});
    const uint32_t c = content.addNode({kX + 200, 0});
    Road parts = road(a, b, {{kX, 0}, {kX + 100, 0}});
    // The separator token splits the name into two parts, which the modes below pick apart.
    parts.name = {content.wordToken("Alpha"), mapwriter::kPartSeparatorToken, content.wordToken("Beta")};
    const uint32_t partsRoad = content.addRoad(parts);
    Road plain = road(b, c, {{kX + 100, 0}, {kX + 200, 0}});
    // Token 3 has no word: it stands for itself and no blank follows it.
    plain.name = {content.wordToken("Gamma"), 3, content.wordToken("Delta")};
    const uint32_t plainRoad = content.addRoad(plain);
    const uint32_t main = content.addNameRecord(2, {kX + 50, 40}, content.nameTokens("Place Name"));
    const uint32_t variant = content.addVariantRecord(0, main, content.nameTokens("Other Name"));
    open(content);

    using Mode = MapFile::NameMode;
    struct Case {
        Mode mode;
        const char* text;
        int status;
    };
    // The status tells whether more of the name follows: the first part gives kNamePart, while the
    // last part and the joined text give kNameWhole.
    const Case withSeparator[] = {{Mode::PartBeforeSeparator, "Alpha", MapFile::kNamePart},
                                  {Mode::FirstPart, "Alpha", MapFile::kNamePart},
                                  {Mode::LastPart, "Beta", MapFile::kNameWhole},
                                  {Mode::AllParts, "Alpha Beta", MapFile::kNameWhole}};
    std::string text;
    for (const Case& c : withSeparator) {
        EXPECT_EQ(map->decodeName(content.elementOffset(partsRoad), text, c.mode, nullptr, nullptr, false), c.status)
            << static_cast<int>(c.mode);
        EXPECT_EQ(text, c.text) << static_cast<int>(c.mode);
    }
    const uint32_t plainAt = content.elementOffset(plainRoad);
    // Without a separator the two first-part modes differ: this one finds nothing before a
    // separator and returns an empty name, while FirstPart falls back to the whole name.
    EXPECT_EQ(map->decodeName(plainAt, text, MapFile::NameMode::PartBeforeSeparator, nullptr, nullptr, false),
              MapFile::kNameEmpty);
    EXPECT_EQ(text, "");
    EXPECT_EQ(map->decodeName(plainAt, text, MapFile::NameMode::FirstPart, nullptr, nullptr, false),
              MapFile::kNameWhole);
    // The literal is split because D and e are hexadecimal digits and would otherwise be taken
    // into the \x escape.
    EXPECT_EQ(text,
              "Gamma\x03"
              "Delta");

    // Search words match the beginning of a name word and ignore case: gam finds Gamma and delta
    // finds Delta, which makes two.
    const std::vector<std::string> search{"gam", "delta"};
    int matches = 0;
    map->decodeName(plainAt, text, MapFile::NameMode::FirstPart, &search, &matches, false);
    EXPECT_EQ(matches, 2);

    uint32_t mainOffset = 0;
    // The return value is the first argument the record was added with: 2 for the main name and 0
    // for the variant.
    EXPECT_EQ(map->readNameRecord(content.nameRecordOffset(main), text, mainOffset), 2);
    EXPECT_EQ(text, "Place Name");
    EXPECT_EQ(map->readNameRecord(content.nameRecordOffset(variant), text, mainOffset), 0);
    EXPECT_EQ(text, "Other Name");
    EXPECT_EQ(mainOffset, content.nameRecordOffset(main));
    // The variant was added without a position, so its point comes from the main record it refers
    // to.
    EXPECT_EQ(map->readNamePosition(content.nameRecordOffset(variant)), (MapPoint{kX + 50, 40}));
    // Offset 0 means no record: the position is unset here, and decoding it below gives an empty
    // name.
    EXPECT_TRUE(map->readNamePosition(0).isUnset());
    EXPECT_EQ(
        map->decodeName(content.nameRecordOffset(variant), text, MapFile::NameMode::FirstPart, nullptr, nullptr, false),
        MapFile::kNameVariant);
    EXPECT_EQ(text, "Other Name");
    EXPECT_EQ(map->decodeName(0, text, MapFile::NameMode::FirstPart, nullptr, nullptr, false), MapFile::kNameEmpty);
}

TEST_F(MapContentTest, StreetsNameTheirRoadsAndHoldHouseNumbers) {
    MapContentWriter content;
    const uint32_t a = content.addNode({kX, 0});
    const uint32_t b = content.addNode({kX + 1000, 0});
    const uint32_t c = content.addNode({kX + 2000, 0});
    // The street holds the name and the roads only refer to it, so both roads decode to the same
    // text without a name of their own.
    const int street = static_cast<int>(content.addStreet(content.nameTokens("Main Street")));
    Road first = road(a, b, {{kX, 0}, {kX + 1000, 0}});
    first.street = street;
    HouseNumbers numbers;
    numbers.sideAFirst = 1;
    numbers.sideALast = 9;
    numbers.sideBFirst = 2;
    numbers.sideBLast = 10;
    first.houseNumbers = {numbers};
    const uint32_t firstRoad = content.addRoad(first);
    Road second = road(b, c, {{kX + 1000, 0}, {kX + 2000, 0}});
    second.street = street;
    const uint32_t secondRoad = content.addRoad(second);
    const uint32_t unnamed = content.addRoad(road(a, c, {{kX, 0}, {kX + 1000, 500}, {kX + 2000, 0}}));
    open(content);

    const uint32_t at = content.elementOffset(firstRoad);
    std::string text;
    EXPECT_EQ(
        map->decodeName(content.elementOffset(secondRoad), text, MapFile::NameMode::FirstPart, nullptr, nullptr, false),
        MapFile::kNameWhole);
    EXPECT_EQ(text, "Main Street");
    EXPECT_EQ(map->readElementNameRef(at), content.streetOffset(street));
    std::vector<uint32_t> records;
    // The list starts with the street and goes on with each road that refers to it, whichever of
    // those roads is asked.
    EXPECT_EQ(map->readElementNames(at, records), 3u);
    EXPECT_EQ(records, (std::vector<uint32_t>{content.streetOffset(street), at, content.elementOffset(secondRoad)}));
    // The second road has no numbers itself; it answers true because its street has them on the
    // first road.
    EXPECT_TRUE(map->elementHasHouseNumbers(content.elementOffset(secondRoad)));
    EXPECT_FALSE(map->elementHasHouseNumbers(content.elementOffset(unnamed)));
    EXPECT_EQ(map->readElementNameRef(content.elementOffset(unnamed)), 0u);

    struct Case {
        uint32_t number, found;
        MapPoint point;
    };
    // Odd numbers run 1 to 9 on one side and even ones 2 to 10 on the other. Number 4 is (4 - 2) /
    // (10 - 2), a quarter of the road, so 250; 5 is (5 - 1) / 8, half, so 500. For 12, beyond both
    // ranges, the nearest number 10 is reported at the middle of the road.
    const Case cases[] = {{4, 4, {kX + 250, 0}}, {5, 5, {kX + 500, 0}}, {12, 10, {kX + 500, 0}}};
    for (const Case& c : cases) {
        uint32_t found = 0, record = 0;
        const MapPoint p = map->findHouseNumber(at, c.number, found, record);
        EXPECT_EQ(found, c.found) << c.number;
        EXPECT_EQ(record, at) << c.number;
        EXPECT_NEAR(p.x, c.point.x, 1) << c.number;
        EXPECT_EQ(p.y, c.point.y) << c.number;
    }
}

TEST_F(MapContentTest, AStreetsHousesStandAtTheirOwnPoints) {
    MapContentWriter content;
    const uint32_t a = content.addNode({kX, 0});
    const uint32_t b = content.addNode({kX + 1000, 0});
    const uint32_t street = content.addStreet(content.nameTokens("Main Street"));
    Road r = road(a, b, {{kX, 0}, {kX + 1000, 0}});
    r.street = static_cast<int>(street);
    HouseNumbers range;  // a range on the road too: the houses come first
    range.sideAFirst = 2;
    range.sideALast = 8;
    r.houseNumbers = {range};
    const uint32_t roadIndex = content.addRoad(r);
    content.addHouse(street, {kX + 800, 60}, 3);
    content.addHouse(street, {kX + 100, -60}, 4);
    open(content);

    const uint32_t at = content.elementOffset(roadIndex);
    std::vector<uint32_t> records;
    // The street, its two houses and the road make four records, with the road last.
    ASSERT_EQ(map->readElementNames(at, records), 4u);
    EXPECT_EQ(records.front(), content.streetOffset(street));
    EXPECT_EQ(records.back(), at);
    // A house is on no routing node, so that no road search walks from it.
    EXPECT_EQ(map->readElementStartNode(records[1]), MapFile::kBadElement);
    // Houses 3 and 4 are found at their own points, off the road line. Number 6 falls back to the
    // range: (6 - 2) / (8 - 2) is 66 whole percent, so 660 and not 667. Number 9 is outside the
    // range, so 8 is reported at the middle of the road.
    const struct {
        uint32_t number, found;
        MapPoint point;
    } cases[] = {{3, 3, {kX + 800, 60}}, {4, 4, {kX + 100, -60}}, {6, 6, {kX + 660, 0}}, {9, 8, {kX + 500, 0}}};
    for (const auto& c : cases) {
        uint32_t found = 0, record = 0;
        const MapPoint p = map->findHouseNumber(at, c.number, found, record);
        EXPECT_EQ(found, c.found) << c.number;
        EXPECT_NEAR(p.x, c.point.x, 1) << c.number;
        EXPECT_EQ(p.y, c.point.y) << c.number;
    }
    EXPECT_TRUE(map->elementHasHouseNumbers(at));
}

TEST_F(MapContentTest, NameTableWordsReplaceTheDictionary) {
    MapContentWriter content;
    const uint32_t a = content.addNode({kX, 0});
    const uint32_t b = content.addNode({kX + 100, 0});
    Road r = road(a, b, {{kX, 0}, {kX + 100, 0}});
    const uint32_t abbreviation = content.wordToken("St");
    r.name = {content.wordToken("Main"), abbreviation};
    const uint32_t roadIndex = content.addRoad(r);
    // Maps the one token St to two words; the token stored in the road's name stays as it is.
    content.addNameTableEntry(abbreviation, {content.wordToken("Saint"), content.wordToken("Street")});
    open(content);
    std::string text;
    map->decodeName(content.elementOffset(roadIndex), text, MapFile::NameMode::FirstPart, nullptr, nullptr, false);
    EXPECT_EQ(text, "Main St");
    // The last argument turns the replacement on; the call above left it off and kept the short
    // form.
    map->decodeName(content.elementOffset(roadIndex), text, MapFile::NameMode::FirstPart, nullptr, nullptr, true);
    EXPECT_EQ(text, "Main Saint Street");

    NameTable* table = map->nameTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count(), 1u);
    EXPECT_TRUE(table->contains(abbreviation));
    EXPECT_FALSE(table->contains(abbreviation + 1));
    std::string words;
    bool raw = true;
    // A token without an entry yields no words, and the count of 0 tells the caller so.
    EXPECT_EQ(table->decodeWords(map->nameDictionary(), 9999, words, raw), 0u);
    // The longest name covers replacements too: 5 + 1 + 6 characters, where the longest single
    // word, Street, has 6.
    EXPECT_EQ(map->nameDictionary()->longestName(), 12u);  // "Saint Street"
}

TEST_F(MapContentTest, NodeMatrixRows) {
    Junction j;
    // The values are given row by row in the order of the nodes: row a is 0, 5 and row c is 6, 0.
    j.content.setNodeMatrix({j.a, j.c}, {0, 5, 6, 0});
    open(j.content);
    NodeMatrixSection matrix(*map, graph);
    ASSERT_TRUE(matrix.load()) << matrix.lastError();
    EXPECT_EQ(matrix.count(), 2u);
    // Node b is in the road graph but not in the matrix, so it has no row.
    EXPECT_EQ(matrix.readRow(j.b), nullptr);
    const auto* row = matrix.readRow(j.c);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->size(), 2u);
    EXPECT_EQ((*row)[0].node, j.a);
    EXPECT_EQ((*row)[0].value, 6u);
    EXPECT_EQ((*row)[1].value, 0u);
    EXPECT_EQ((*row)[0].firstElement, j.content.elementOffset(j.west));
    EXPECT_EQ((*row)[0].lowestClassForward, 2);  // the link A-B, usable both ways
    EXPECT_EQ((*row)[0].lowestClassBackward, 2);
    // With no link to take a class from, the column reads 10.
    EXPECT_EQ((*row)[1].lowestClassForward, 10) << "C's link has no direction";
}

// The node cache answers for the nodes it holds and learns the others from
// the road graph: rows read through it equal the rows read without it, and a
// node it holds is not read from the graph again.
TEST_F(MapContentTest, NodeMatrixRowsThroughTheNodeCache) {
    Junction j;
    j.content.setNodeMatrix({j.a, j.c}, {0, 5, 6, 0});
    open(j.content);
    NodeMatrixSection matrix(*map, graph);
    ASSERT_TRUE(matrix.load()) << matrix.lastError();
    // Copied by value, because readRow returns a pointer and the rows read later must be compared
    // with this one.
    const std::vector<NodeMatrixSection::Row> plain = *matrix.readRow(j.c);
    SlotTable<> cache(matrix.count());
    matrix.setNodeCache(&cache);
    // The first pass fills the cache from the graph and the second is answered from it; both must
    // equal the plain row.
    for (int pass = 0; pass < 2; ++pass) {
        const auto* row = matrix.readRow(j.c);
        ASSERT_NE(row, nullptr);
        for (size_t k = 0; k < plain.size(); ++k) {
            EXPECT_EQ((*row)[k].firstElement, plain[k].firstElement);
            EXPECT_EQ((*row)[k].lowestClassForward, plain[k].lowestClassForward);
            EXPECT_EQ((*row)[k].lowestClassBackward, plain[k].lowestClassBackward);
            EXPECT_EQ((*row)[k].extraByte, plain[k].extraByte);
        }
    }
    // Reading one row is enough to store both nodes, since a row has a column for each node of the
    // matrix.
    EXPECT_EQ(cache.count(), 2u);
    *cache.find(j.a) = {1, 4, 7, 1234};
    // The entry for a was overwritten with made-up values. Getting back 1234 and class 4 proves
    // that the row uses the cache, as the graph would give the west road's offset and class 2.
    const auto* row = matrix.readRow(j.a);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ((*row)[0].firstElement, 1234u);
    EXPECT_EQ((*row)[0].lowestClassForward, 4);
    EXPECT_EQ((*row)[0].value, 0u) << "values still come from the matrix";
    EXPECT_EQ((*row)[1].value, 5u);
}

TEST_F(MapContentTest, BinarySearchOverNoRecords) {
    MapReader reader;
    const uint8_t bytes[8] = {0};
    reader.initOnMemory(bytes, sizeof bytes);
    // With a count of 0 there is nothing to search, whatever the buffer holds.
    EXPECT_FALSE(findRecord(reader, 5, 0, 8, 0));
    // Two records of eight bytes, each a little-endian key followed by its value, in ascending key
    // order: 3 and 7.
    const uint8_t table[16] = {3, 0, 0, 0, 9, 9, 9, 9, 7, 0, 0, 0, 8, 8, 8, 8};
    reader.initOnMemory(table, sizeof table);
    EXPECT_TRUE(findRecord(reader, 7, 2, 8, 0));
    // A hit leaves the reader just past the key, so the next read gives the value of record 7.
    EXPECT_EQ(reader.readUint32(), 0x08080808u);
    // Key 5 lies between the two stored keys, so the search has to end without a match and not
    // settle on a neighbour.
    EXPECT_FALSE(findRecord(reader, 5, 2, 8, 0));
}

}  // namespace
}  // namespace korvel
