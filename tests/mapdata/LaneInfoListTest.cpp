/*
 * Writes lane sections with the test writer and reads them back through the lane list reader. The
 * helpers build sign records, and write() turns lane sets into section bytes plus the offset at
 * which the sets begin; that offset is what lookup() needs. A lookup returns the number of sets
 * and fills the caller's list, or returns 0 with an empty list and, for malformed data, an error
 * text. Table entries supply the position and shield of records that refer to them by index.
 */
#include "map/JunctionLaneWriter.h"
#include "mapdata/LaneInfoList.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

using mapwriter::JunctionLaneSet;
using mapwriter::JunctionLaneWriter;

// Puts the names in lists[4], which the reader's accessor calls list(5): the array counts from 0
// and list() from 1. The value count follows the number of names.
LaneSignRecord record(uint8_t kind, std::vector<uint32_t> names, uint8_t compass = 0, bool wide = false) {
    LaneSignRecord r;
    r.kind = kind;
    r.valueCount = static_cast<uint32_t>(names.size());
    r.lists[4] = std::move(names);
    r.compass = compass;
    r.wide = wide;
    return r;
}

// Unlike record(), the count is given apart from the lists, because a list ended by a zero may be
// longer or shorter than the count.
LaneSignRecord shield(uint32_t tableIndex, uint8_t listFlags, std::array<std::vector<uint32_t>, 4> lists,
                      uint32_t count = 1) {
    LaneSignRecord r;
    r.kind = kSignShield;
    r.valueCount = count;
    r.tableIndex = tableIndex;
    r.listFlags = listFlags;
    for (size_t i = 0; i < 4; ++i) r.lists[i] = lists[i];
    return r;
}

struct Section {
    std::vector<uint8_t> bytes;
    uint32_t offset = 0;
};

// Every section gets the same two table entries, so table index 0 gives position 7, index 1 has no
// shield, and an index of 2 or more is missing.
Section write(const std::vector<JunctionLaneSet>& sets) {
    JunctionLaneWriter writer({{7, 0x12345}, {9, LaneSignRecord::kNoShield}}, 11, 22, 3, 4);
    Section s;
    s.offset = writer.addLaneData(sets);
    s.bytes = writer.build();
    return s;
}

TEST(LaneInfoListTest, HeaderAndTableAreRead) {
    const Section s = write({});
    LaneInfoList lanes(s.bytes.data(), s.bytes.size());
    EXPECT_EQ(lanes.firstHeaderValue(), 11u);
    EXPECT_EQ(lanes.secondHeaderValue(), 22u);
    EXPECT_EQ(lanes.byteA(), 3);
    EXPECT_EQ(lanes.byteB(), 4);
    ASSERT_EQ(lanes.table().size(), 2u);
    EXPECT_EQ(lanes.table()[0].position, 7u);
    EXPECT_EQ(lanes.table()[0].shieldId, 0x2345u);  // the low 16 bits
    EXPECT_EQ(lanes.table()[1].shieldId, LaneSignRecord::kNoShield);
    LaneSetRecords list;
    // Offset 0 stands for no lane data and gives an empty result.
    EXPECT_EQ(lanes.lookup(0, list), 0u);
    EXPECT_TRUE(list.empty());
}

TEST(LaneInfoListTest, LaneSetsAndSignRecordsRoundTrip) {
    JunctionLaneSet left{{2, 2}, {record(0, {100, 101}, 3), record(3, {200}), record(1, {}), record(6, {})}};
    // Replaces the third record, which was only a filler, with one that refers to table entry 0.
    left.records[2] = shield(0, 1, {{{5}, {}, {}, {}}});
    JunctionLaneSet right{{1, 3, 12}, {record(2, {300}, 0, true), shield(5, 1 | 2 | 8, {{{6, 7}, {}, {}, {}}}, 2)}};
    const Section s = write({left, right});
    LaneInfoList lanes(s.bytes.data(), s.bytes.size());
    LaneSetRecords list;
    ASSERT_EQ(lanes.lookup(s.offset, list), 2u) << lanes.lastError();
    ASSERT_EQ(list.size(), 2u);

    const LaneSetRecord& a = *list[0];
    EXPECT_EQ(a.arrows, (std::vector<uint8_t>{2, 2}));
    ASSERT_EQ(a.records.size(), 4u);
    EXPECT_EQ(a.records[0]->list(5), (std::vector<uint32_t>{100, 101}));
    EXPECT_EQ(a.records[0]->compass, 3);
    EXPECT_EQ(a.records[0]->type, kSignTypeText);
    EXPECT_EQ(a.records[0]->position, 0u + 20);
    EXPECT_EQ(a.records[1]->type, kSignTypeShield);
    EXPECT_EQ(a.records[1]->position, 0u);  // exits sort first
    EXPECT_EQ(a.records[2]->position, 7u);  // from the table
    EXPECT_EQ(a.records[2]->shieldId, 0x2345u);
    EXPECT_EQ(a.records[2]->list(1), (std::vector<uint32_t>{5}));
    EXPECT_EQ(a.records[3]->type, kSignTypeOther);
    EXPECT_EQ(a.records[3]->valueCount, 0u);
    // The plain record of kind 3 and the one resolved through the table both count as shields.
    EXPECT_EQ(a.shieldRecords, 2u);
    EXPECT_EQ(a.textRecords, 1u);
    EXPECT_EQ(a.list1Records, 1u);

    const LaneSetRecord& b = *list[1];
    EXPECT_EQ(b.arrows, (std::vector<uint8_t>{1, 3, 12}));
    EXPECT_EQ(b.records[0]->position, 0u + 60 + 40);  // wide, kind 2
    // Table index 5 is missing: no position, no shield.
    const LaneSignRecord& copy = *b.records[1];
    EXPECT_EQ(copy.position, 0u);
    EXPECT_EQ(copy.shieldId, LaneSignRecord::kNoShield);
    // Bits 1 and 3: list 2 is a copy of list 1, which is 0-terminated.
    EXPECT_TRUE(copy.list2IsCopy);
    EXPECT_EQ(copy.list(1), (std::vector<uint32_t>{6, 7}));
    EXPECT_EQ(copy.list(2), copy.list(1));
    EXPECT_EQ(b.copyFreeList2Records, 0u);
}

TEST(LaneInfoListTest, ListFormsFollowTheListFlags) {
    // Lists 2, 3, 4 each as the flags choose: 0-terminated or m values.
    const JunctionLaneSet set{{1}, {shield(1, 1 | 2 | 4 | 16, {{{1, 2, 3}, {4}, {5, 6}, {7, 8}}}, 2)}};
    const Section s = write({set});
    LaneInfoList lanes(s.bytes.data(), s.bytes.size());
    LaneSetRecords list;
    ASSERT_EQ(lanes.lookup(s.offset, list), 1u) << lanes.lastError();
    const LaneSignRecord& r = *list[0]->records[0];
    // The count is 2, so lists of three values and of one value come back whole only because a
    // zero ends them. Lists 3 and 4 hold exactly two values.
    EXPECT_EQ(r.list(1), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(r.list(2), (std::vector<uint32_t>{4}));
    EXPECT_EQ(r.list(3), (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(r.list(4), (std::vector<uint32_t>{7, 8}));
    // Bit 3, which made list 2 a copy in the test above, is clear here.
    EXPECT_FALSE(r.list2IsCopy);
    EXPECT_EQ(list[0]->copyFreeList2Records, 1u);
}

TEST(LaneInfoListTest, PackedWordBitsAreDecoded) {
    // count 5 = 1 (bits 0-1) | 1 << 2 (bits 13-14); kind 2; bits 5, 6, 12;
    // list flags 0b10101; South; wide.
    const uint32_t w = 1 | (2 << 2) | (1 << 5) | (1 << 6) | (21 << 7) | (1 << 12) | (1 << 13) | (3 << 15) | (1 << 18);
    const LaneSignRecord r = LaneSignRecord::unpack(w);
    // The word stores one less than the count, so 5 is read as 6; kind 6, checked below, stores
    // the count itself and can therefore be empty.
    EXPECT_EQ(r.valueCount, 6u);
    EXPECT_EQ(r.kind, 2);
    EXPECT_TRUE(r.storedFlag && r.countedFlag && r.storedHighFlag && r.wide);
    EXPECT_EQ(r.listFlags, 21);
    EXPECT_EQ(r.compass, 3);
    // Packing must give back the same word, so no bit that was read is lost.
    EXPECT_EQ(r.packedWord(), w);
    EXPECT_EQ(LaneSignRecord::unpack(6 << 2).valueCount, 0u);  // kind 6: m = r
}

TEST(LaneInfoListTest, MalformedDataIsRejectedAndLaterLookupsStillWork) {
    const JunctionLaneSet set{{1, 1}, {record(0, {10, 11, 12})}};
    const Section good = write({set});
    struct Case {
        const char* what;
        size_t cut;  // bytes kept
        uint32_t offset;
    };
    const Case cases[] = {
        {"offset past the section", good.bytes.size(), static_cast<uint32_t>(good.bytes.size()) + 4},
        {"record list cut", good.bytes.size() - 1, good.offset},
        {"set count cut", good.offset + 1, good.offset},
    };
    // Each case copies just the bytes it keeps, so the reader is given the shortened size and has
    // to stop there by itself.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(good.bytes.begin(), good.bytes.begin() + static_cast<long>(c.cut));
        LaneInfoList lanes(bytes.data(), bytes.size());
        LaneSetRecords list;
        EXPECT_EQ(lanes.lookup(c.offset, list), 0u) << c.what;
        EXPECT_TRUE(list.empty()) << c.what;
        EXPECT_FALSE(lanes.lastError().empty()) << c.what;
    }
    // A count of sets far beyond the data, then a good lookup on the same reader.
    std::vector<uint8_t> bytes = good.bytes;
    bytes.push_back(0x8F);
    bytes.push_back(0x7F);
    LaneInfoList lanes(bytes.data(), bytes.size());
    LaneSetRecords list;
    // The old size is the offset of the two added bytes, so the lookup starts on the oversized
    // count.
    EXPECT_EQ(lanes.lookup(static_cast<uint32_t>(good.bytes.size()), list), 0u);
    // The same list and reader are used again: a failed lookup must leave neither unusable.
    EXPECT_EQ(lanes.lookup(good.offset, list), 1u) << lanes.lastError();
    // A table longer than the section leaves the table empty.
    std::vector<uint8_t> shortTable(good.bytes.begin(), good.bytes.begin() + 14);
    EXPECT_TRUE(LaneInfoList(shortTable.data(), shortTable.size()).table().empty());
}

}  // namespace
}  // namespace korvel
