/*
 * Writes small map files with the map writers and reads them back through the section readers:
 * compressed pages, lane blocks, text records, the POI detail index and code records. Each test
 * builds a section body, stores it in a map file through openWith, and constructs a reader on the
 * opened map. Several tests damage the bytes first and expect the reader to refuse them instead of
 * returning partial data. Pages pass through one published page cache, where the owner id keeps
 * those of different sources apart.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "core/Publications.h"
#include "datafile/PageCache.h"
#include "map/MapWriter.h"
#include "map/SectionWriters.h"
#include "mapdata/CompressedSection.h"
#include "mapdata/LaneSection.h"
#include "mapdata/MapFile.h"
#include "mapdata/PoiDetailTable.h"
#include "mapdata/TextRecordSection.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

using namespace mapwriter;

constexpr uint32_t kTestSection = 0x7001;

// Holds the one map a test currently has open, together with the window that tells readers where
// its section lies. Each openWith replaces both, so a reader built earlier must not be used after
// the next call. The page cache is declared first and is therefore destroyed last, after the map
// that was read through it.
class SectionReadersTest : public ::testing::Test {
protected:
    // A map holding one section with the given body.
    void openWith(uint32_t id, std::vector<uint8_t> body) {
        MapWriter writer;
        writer.addSection(id, std::move(body));
        std::string error;
        // The counter gives each map its own name, s1.map, s2.map and so on, so a test may call
        // openWith repeatedly without overwriting an earlier file.
        const std::string path = dir.file("s" + std::to_string(++files) + ".map");
        ASSERT_TRUE(writer.finish(path, &error)) << error;
        map = std::make_unique<MapFile>();
        ASSERT_TRUE(map->open(path)) << map->lastError();
        window.file = map->file();
        window.fileId = map->fileId();
        // findSection returns the start of the section and fills in its length. A start of 0 means
        // the section was not found, which is why it is checked before a reader gets the window.
        window.base = map->findSection(id, &window.length);
        ASSERT_NE(window.base, 0u);
    }

    // The i * 7 part alone would repeat every 256 bytes, so the block number is mixed in to make
    // pages differ. Bytes 0, 4096 and 8192 become 0, 16 and 32, and a reader that returns the
    // wrong page is caught by the comparison.
    static std::vector<uint8_t> pattern(size_t n) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 7) ^ (i >> 8));
        return bytes;
    }

    ScopedPageCache pageCache;
    test::TempDir dir;
    int files = 0;
    std::unique_ptr<MapFile> map;
    SectionWindow window;
};

// 9000 bytes fill two pages of 4096 and leave 808 for the third.
TEST_F(SectionReadersTest, CompressedPagesReadAcrossTheirBoundaries) {
    const std::vector<uint8_t> content = pattern(9000);
    openWith(kTestSection, *compressSection(content));
    // The owner id is what the decompressed pages are cached under. The flag makes it differ from
    // the plain file id, so they do not mix with pages cached under that id.
    CompressedSection section(window, map->fileId() | kTextRecordOwnerFlag);
    ASSERT_TRUE(section.load(false)) << section.lastError();
    EXPECT_EQ(section.size(), 9000u);
    EXPECT_EQ(section.pageCount(), 3u);
    uint32_t valid = 0;
    // Any offset inside a page will do: 4101 yields the page that starts at 4096. The second
    // argument receives how many bytes of that page are content, which is less than a full page
    // only at the end.
    const uint8_t* page = section.getPage(4096 + 5, &valid);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(valid, 4096u);
    EXPECT_EQ(std::memcmp(page, content.data() + 4096, 4096), 0);
    ASSERT_NE(section.getPage(8999, &valid), nullptr);
    EXPECT_EQ(valid, 9000u - 8192);
    // 8999 is the last byte of content, so 9000 is the first offset that has no page.
    EXPECT_EQ(section.getPage(9000), nullptr);

    uint8_t bytes[20];
    // Twenty bytes from 4086 take ten from the first page and ten from the second, and the
    // position moves on to 4106.
    uint32_t position = 4086;
    ASSERT_EQ(section.readBytes(position, bytes, 20), 20u);
    EXPECT_EQ(position, 4106u);
    EXPECT_EQ(std::memcmp(bytes, content.data() + 4086, 20), 0);
    position = 8990;
    // Only ten bytes remain after 8990. The read is all or nothing, so it returns 0 and not a
    // short count.
    EXPECT_EQ(section.readBytes(position, bytes, 20), 0u) << "past the content";
}

// Each header case overwrites one 32-bit word of an otherwise good section, and load must fail
// with a message naming that word's problem. Damage inside a page is different: it comes to light
// only when that page is requested.
TEST_F(SectionReadersTest, BrokenCompressedSectionsAreRejected) {
    std::vector<uint8_t> good = *compressSection(pattern(9000));
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
        const char* reason;
    };
    const Case headers[] = {{"mark", 0, 0xCAFF, "without its mark"},
                            {"page parameter", 8, 3000, "page parameter 3000"},
                            {"page table", 12, 0xFFFFFF, "page table outside the section"}};
    for (const Case& c : headers) {
        // Every case starts from a fresh copy, so that one damaged word cannot hide behind the one
        // before it.
        std::vector<uint8_t> body = good;
        std::memcpy(body.data() + c.at, &c.value, 4);
        openWith(kTestSection, body);
        CompressedSection section(window, map->fileId() | kTextRecordOwnerFlag);
        EXPECT_FALSE(section.load(false)) << c.what;
        EXPECT_THAT(section.lastError(), ::testing::HasSubstr(c.reason)) << c.what;
    }

    // A damaged page fails to inflate and leaves nothing in the cache; the
    // section's decompressor, used again, still inflates the page after it.
    const std::vector<uint8_t> content = pattern(9000);
    // The word at offset 12 locates the page table, whose first entry is the end of the first
    // compressed page. Ten bytes past that end lies in the second page, so the flipped bits leave
    // the first and third intact.
    uint32_t pageTable = 0, firstEnd = 0;
    std::memcpy(&pageTable, good.data() + 12, 4);
    std::memcpy(&firstEnd, good.data() + pageTable, 4);
    good[firstEnd + 10] ^= 0x55;
    openWith(kTestSection, good);
    const int owner = map->fileId() | kTextRecordOwnerFlag;
    CompressedSection section(window, owner);
    ASSERT_TRUE(section.load(false));
    EXPECT_NE(section.getPage(0), nullptr);
    EXPECT_EQ(section.getPage(4096), nullptr);
    uint32_t valid = 0;
    const uint8_t* last = section.getPage(8192, &valid);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(valid, 9000u - 8192);
    EXPECT_EQ(std::memcmp(last, content.data() + 8192, valid), 0);
    uint8_t* data = nullptr;
    // The cache is shared, so it is searched under its lock. The key joins page offset and owner
    // in one word, which works because a page offset is a multiple of 4096 and leaves the low
    // twelve bits free. A result of -1 means no such page is cached.
    std::lock_guard<std::mutex> lock(PageCache::lock());
    EXPECT_EQ(published().pageCache->find(4096 | static_cast<uint32_t>(owner), &data), -1);
}

// Lane sets and lane records of one block are read in two steps: readLaneSets also yields
// recordListOffset, and readLaneRecords needs that offset to find the records. The value 300 makes
// sure valueB is not cut to a byte.
TEST_F(SectionReadersTest, LaneSetsAndRecords) {
    LaneSectionWriter lanes(1, 2, 3, 4);
    const uint32_t block = lanes.addBlock(
        {{{2, 3, 0}, {{1, 2}}}},
        {{.valueB = 1, .flags = 3, .valueA = 15}, {.valueB = 300, .valueA = 1, .valueC = 5, .valueD = 9}});
    const uint32_t twoSets = lanes.addBlock({{{1}, {{0, 1}, {2, 3}}}, {{4, 4}, {{5, 6}}}}, {});
    openWith(LaneSection::kSectionId, lanes.build());
    LaneSection section(map->file(), map->fileId(), window.base, window.length);
    LaneSetList list;
    ASSERT_TRUE(section.readLaneSets(block, list)) << section.lastError();
    ASSERT_EQ(list.sets.size(), 1u);
    EXPECT_EQ(list.sets[0].arrows, (std::vector<uint8_t>{2, 3, 0}));
    EXPECT_EQ(list.sets[0].pairs, (std::vector<std::pair<uint8_t, uint8_t>>{{1, 2}}));
    std::vector<LaneRecord> records;
    ASSERT_TRUE(section.readLaneRecords(list.recordListOffset, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].valueA, 15);
    EXPECT_EQ(records[0].flags, 3);
    EXPECT_EQ(records[0].valueB, 1);
    EXPECT_EQ(records[1].valueB, 300);
    EXPECT_EQ(records[1].valueC, 5);
    EXPECT_EQ(records[1].valueD, 9);
    // The packed forms of the first set and record.
    const LaneRecord raw = LaneRecord::decode(0x3F | (1u << 22));
    // The six low bits of 0x3F are divided between valueA, where 15 takes four, and flags, where 3
    // takes two. Bit 22 is the lowest bit of valueB.
    EXPECT_EQ(raw.valueA, 15);
    EXPECT_EQ(raw.flags, 3);
    EXPECT_EQ(raw.valueB, 1);

    // The same list is passed again, so the two sets found here also show that earlier contents
    // are replaced and not added to.
    ASSERT_TRUE(section.readLaneSets(twoSets, list));
    ASSERT_EQ(list.sets.size(), 2u);
    EXPECT_EQ(list.sets[0].pairs.size(), 2u);
    EXPECT_EQ(list.sets[1].arrows, (std::vector<uint8_t>{4, 4}));
    // Offset 0 stands for "no lane block" and succeeds with an empty list, whereas an offset
    // outside the section is an error.
    ASSERT_TRUE(section.readLaneSets(0, list));
    EXPECT_TRUE(list.sets.empty());
    EXPECT_FALSE(section.readLaneSets(window.length + 3, list));

    map->readExtraHeader();
    // These are the first and fourth arguments given to the lane writer above, fetched from the
    // map after readExtraHeader.
    EXPECT_EQ(map->laneHeaderValue1(), 1u);
    EXPECT_EQ(map->laneHeaderByte2(), 4);
}

TEST_F(SectionReadersTest, LaneBlockRunningPastTheSectionIsRejected) {
    // A set whose pairs never say "last".
    std::vector<uint8_t> body(10, 0);
    // The block starts at offset 10 and the section ends five bytes later, so the reader runs out
    // of data while still expecting pairs. The set begun so far must not be left in the list.
    body.insert(body.end(), {0x00, 0x13, 0x01, 0x01, 0x01});
    openWith(LaneSection::kSectionId, body);
    LaneSection section(map->file(), map->fileId(), window.base, window.length);
    LaneSetList list;
    EXPECT_FALSE(section.readLaneSets(10, list));
    EXPECT_TRUE(list.sets.empty());
}

// The language is applied when a record is read, so setLanguage comes first and the record is read
// again after each change. Language 7 exists in both texts and is picked; 9 exists in neither, and
// the first listed text is used instead.
TEST_F(SectionReadersTest, TextRecordsChooseTheirLanguage) {
    TextRecordWriter texts;
    TextRecord multi;
    multi.name.languages = {{5, "Ab"}, {7, "C"}};
    multi.phone = "one";
    multi.otherText = MultiText{"", {{1, "any"}, {7, "seven"}}};
    multi.list = std::vector<uint32_t>{4, 5};
    const uint32_t first = texts.add(multi);
    TextRecord numbered;
    numbered.name.plain = "Fuel";
    numbered.number = 42;
    const uint32_t second = texts.add(numbered);
    openWith(TextRecordSection::kSectionId, *texts.build());
    TextRecordSection section(window, map->fileId());
    ASSERT_TRUE(section.load(false)) << section.lastError();

    section.setLanguage(7);
    ASSERT_TRUE(section.readRecord(first));
    EXPECT_EQ(section.name(), "C");
    EXPECT_EQ(section.optionalText1(), "one");
    EXPECT_EQ(section.optionalText5(), "seven");
    EXPECT_EQ(section.list(), (std::vector<uint32_t>{4, 5}));
    section.setLanguage(9);
    ASSERT_TRUE(section.readRecord(first));
    EXPECT_EQ(section.name(), "Ab");
    EXPECT_EQ(section.optionalText5(), "any");
    EXPECT_EQ(section.readText(first), "Ab");

    ASSERT_TRUE(section.readRecord(second));
    // The number is the only optional field of this record, so a single flag bit is set.
    EXPECT_EQ(section.flags(), 8u);
    EXPECT_EQ(section.name(), "Fuel");
    EXPECT_EQ(section.number(), 42u);
    // A field that is absent gives a view with a null data pointer, which lets a caller tell it
    // from a text that is present but empty.
    EXPECT_EQ(section.optionalText1().data(), nullptr);
    EXPECT_EQ(section.optionalText7().data(), nullptr);
    EXPECT_FALSE(section.hasList());
    EXPECT_FALSE(section.readRecord(section.size()));
}

// Enough POIs for three index records, handed over out of order.
TEST_F(SectionReadersTest, PoiDetailsAreFoundThroughTheIndexChain) {
    std::vector<PoiDetailEntry> entries;
    // Counts from 3499 down to 0; testing before the decrement keeps the unsigned index from
    // wrapping. So entries[0] is POI 3499 and entries[2] is POI 3497, and the builder has to sort
    // by offset itself. Odd numbers get a fax, even ones an empty string.
    for (uint32_t i = 3500; i-- > 0;) {
        PoiContact contact{"+423 " + std::to_string(i), i % 2 ? "fax" : "", "m@x.li", "www.x.li",
                           "Street " + std::to_string(i)};
        entries.push_back({100 + 7 * i, "POI " + std::to_string(i), contact, {}});
    }
    // The literal is split so that the b is not taken as part of the hex escape. The reader is
    // expected to drop the control character and cut the text at 255 characters, so the result
    // begins with "abx".
    entries[0].contact.phone = std::string(
                                   "a\x01"
                                   "b",
                                   3) +
                               std::string(400, 'x');
    entries[2].pictures = {40, {0, 12, 900}};
    openWith(TextRecordSection::kSectionId, *buildPoiDetailRecords(entries).build());
    PoiDetailTable table(*map);
    struct Case {
        uint32_t poiOffset;
        const char* address;  // null: no details
    };
    // Offsets step by 7 from 100. A lookup must match exactly: 99 lies before the first entry, 101
    // between the first two, and 100 + 7 * 3500 one step past the last.
    for (const Case& c :
         {Case{100, "Street 0"}, Case{100 + 7 * 1499, "Street 1499"}, Case{100 + 7 * 1500, "Street 1500"},
          Case{100 + 7 * 3498, "Street 3498"}, Case{99, nullptr}, Case{101, nullptr}, Case{100 + 7 * 3500, nullptr}}) {
        const std::optional<PoiContact> found = table.find(c.poiOffset);
        ASSERT_EQ(found.has_value(), c.address != nullptr) << c.poiOffset;
        if (found) {
            EXPECT_EQ(found->address, c.address);
        }
    }
    const PoiContact last = *table.find(100 + 7 * 3499);
    EXPECT_EQ(last.phone.size(), 255u);
    EXPECT_EQ(last.phone.substr(0, 3), "abx");
    EXPECT_EQ(last.fax, "fax");
    EXPECT_EQ(last.email, "m@x.li");
    EXPECT_EQ(last.webpage, "www.x.li");
    EXPECT_TRUE(table.find(100)->fax.empty());
    // The picture and photos: none unless the details name them.
    EXPECT_FALSE(table.findPictures(100)->picture);
    EXPECT_TRUE(table.findPictures(100)->photos.empty());
    // An empty result means the POI has no details at all, unlike POI 100 above, which has details
    // but no pictures.
    EXPECT_FALSE(table.findPictures(99));
    const PoiPictures pictured = *table.findPictures(100 + 7 * 3497);
    EXPECT_EQ(pictured.picture, 40u);
    EXPECT_EQ(pictured.photos, (std::vector<uint32_t>{0, 12, 900}));
}

// A section without an index, or with a chain that runs backwards, has no
// details and does not loop.
TEST_F(SectionReadersTest, DamagedPoiDetailIndexFindsNothing) {
    TextRecordWriter plain;
    TextRecord record;
    record.name.plain = "Fuel";
    // The list has the shape of an index, but the record does not carry the index name, so its
    // entry for 10 must not be used.
    record.list = std::vector<uint32_t>{10, 0};
    plain.add(record);
    openWith(TextRecordSection::kSectionId, *plain.build());
    EXPECT_FALSE(PoiDetailTable(*map).find(10));

    TextRecordWriter looping;
    record.name.plain = std::string(PoiDetailTable::kIndexName);
    // Now the name is right, but the link to the next index record is 0. Key 20 is not in the
    // list, so the lookup has to consider that link and must stop there.
    record.number = 0;
    looping.add(record);
    openWith(TextRecordSection::kSectionId, *looping.build());
    EXPECT_FALSE(PoiDetailTable(*map).find(20));
}

// This reader parses in its constructor, so isValid is asked straight away and there is no load
// call. The string comparison reads up to a terminating zero, so the four-letter code needs one as
// well.
TEST_F(SectionReadersTest, CodeRecords) {
    openWith(CodeRecordSection::kSectionId,
             buildCodeRecordSection(7, 8, {{"AB", {1, 2, 3, 4}}, {"WXYZ", {5, 6, 7, 8}}}));
    CodeRecordSection section(map->file(), map->fileId(), window.base, window.length);
    ASSERT_TRUE(section.isValid()) << section.lastError();
    EXPECT_EQ(section.firstWord(), 7u);
    EXPECT_EQ(section.secondWord(), 8);
    ASSERT_EQ(section.records().size(), 2u);
    EXPECT_STREQ(section.records()[0].code, "AB");
    EXPECT_EQ(section.records()[0].values[3], 4u);
    EXPECT_STREQ(section.records()[1].code, "WXYZ");
    EXPECT_EQ(section.records()[1].values[0], 5u);

    std::vector<uint8_t> lying = buildCodeRecordSection(0, 0, {{"AB", {1, 2, 3, 4}}});
    // Only one record was written, so the raised byte makes the header disagree with the body. The
    // reader must then keep no records, not even the readable one.
    lying[6] = 200;
    openWith(CodeRecordSection::kSectionId, lying);
    CodeRecordSection bad(map->file(), map->fileId(), window.base, window.length);
    EXPECT_FALSE(bad.isValid());
    EXPECT_TRUE(bad.records().empty());
}

}  // namespace
}  // namespace korvel
