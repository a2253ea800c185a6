/*
 * Checks how MapFile opens, refuses and reads maps that MapWriter builds. A test typically edits
 * the fixture's writer, turns it into an image, writes that to a temporary file and opens it with
 * the fixture's map. Damage is applied to the finished image, so that the sizes and digests stored
 * in it no longer match. The information text and the category list are read by separate calls
 * after open. Several tests open the same MapFile again without closing it, so they also rely on
 * open replacing what the previous map left behind.
 */
#include "mapdata/MapFile.h"

#include "datafile/PageCache.h"
#include "map/ByteBuffer.h"
#include "map/MapWriter.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace korvel {
namespace {

using mapwriter::MapWriter;
using ::testing::HasSubstr;

constexpr uint32_t kDataSection = 0x4000;

// Copies the characters without a terminating zero, so a section body is exactly as long as its
// text.
std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The constructor fills one complete header, and a test changes only the fields it is about.
// Members are destroyed in reverse order, so map goes first, while the directory and the page
// cache still exist.
class MapFileTest : public ::testing::Test {
protected:
    MapFileTest() {
        auto& h = writer.header();
        h.description = "Liechtenstein";
        h.packageCode = "LI1";
        h.releaseText = "2026.12";
        h.isoCode = "LIE";
        h.reservedText = "five";
        h.countries = {423};
        h.neighbourCountries = {41, 43};
        // The arguments are the minimum x and y, the cell width and height, then rows before
        // columns. Both grids cover the same rectangle: 4 columns of 500 and 40 columns of 50 both
        // end at x = 3000, and 3 rows of 400 and 30 rows of 40 both end at y = -800.
        h.overviewGrid = GridDescriptor::make(1000, -2000, 500, 400, 3, 4, 0);
        h.detailGrid = GridDescriptor::make(1000, -2000, 50, 40, 30, 40, 0);
        h.trafficSide = true;
        h.speedsInMph = true;
        // The writer takes y before x: this entry is read back as x = 9 and y = -7.
        h.origins[1] = {-7, 9, 100};
    }

    // Uses EXPECT because ASSERT returns without a value and so does not compile in a function
    // that returns a string. Calls that give no name overwrite the same test.map.
    std::string write(const std::vector<uint8_t>& image, const char* name = "test.map") {
        std::string path = dir.file(name);
        EXPECT_TRUE(mapwriter::writeFileBytes(path, image));
        return path;
    }

    std::string writeMap() {
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_TRUE(writer.build(image, &error)) << error;
        return write(image);
    }

    ScopedPageCache pageCache;
    test::TempDir dir;
    MapWriter writer;
    MapFile map;
};

TEST_F(MapFileTest, ReadsTheHeaderTheWriterWrote) {
    ASSERT_TRUE(map.open(writeMap())) << map.lastError();
    EXPECT_EQ(map.versionMajor(), 2);
    EXPECT_EQ(map.versionMinor(), 18);
    EXPECT_EQ(map.description(), "Liechtenstein");
    EXPECT_EQ(map.packageCode(), "LI1");
    EXPECT_EQ(map.releaseText(), "2026.12");
    EXPECT_EQ(map.isoCode(), "LIE");
    EXPECT_EQ(map.reservedText(), "five");
    EXPECT_EQ(map.countries(), std::vector<uint16_t>{423});
    EXPECT_EQ(map.neighbourCountries(), (std::vector<uint16_t>{41, 43}));
    EXPECT_EQ(map.getFirstCountry(), 423);
    EXPECT_EQ(map.countryCodeText(), "423");
    EXPECT_EQ(map.detailGrid().maxX, 1000 + 40 * 50);
    EXPECT_EQ(map.overviewGrid().maxY, -2000 + 3 * 400);
    EXPECT_TRUE(map.trafficSide());
    EXPECT_EQ(map.addressFlags(), 0);
    EXPECT_TRUE(map.speedsInMph());
    EXPECT_EQ(map.origin(1).x, 9);
    EXPECT_EQ(map.origin(1).y, -7);
    // The sections start at the fixed header limit, not directly after the last header field.
    EXPECT_EQ(map.directoryOffset(), kMapHeaderLimit);
    EXPECT_EQ(map.getFileName(), "test.map");
    EXPECT_TRUE(map.drawGridIsOverview());
}

// The country lists end with a 0, so a 0 in first place could be taken for an empty list. It has
// to be kept as an entry, while the country text stays empty.
TEST_F(MapFileTest, BaseMapKeepsItsLeadingZeroCountry) {
    writer.header().countries = {0};
    writer.header().neighbourCountries = {};
    ASSERT_TRUE(map.open(writeMap())) << map.lastError();
    EXPECT_EQ(map.countries(), std::vector<uint16_t>{0});
    EXPECT_TRUE(map.neighbourCountries().empty());
    EXPECT_EQ(map.countryCodeText(), "");
}

TEST_F(MapFileTest, FindsSectionsInTheAlignedChain) {
    writer.addSection(0x10, {1, 2});
    writer.addSection(kSectionMapInfo, bytesOf("<info/>"));
    writer.addSection(kDataSection, {7, 7, 7});
    writer.addSection(kDataSection, {8});
    writer.addSection(0x10102, {9, 9, 9, 9, 9});
    ASSERT_TRUE(map.open(writeMap())) << map.lastError();

    // 0x10 at 512: one id byte, five length bytes, body at 520. The next
    // header starts right after the body, at 522, and ends at 529 (4k + 1);
    // its body is at 532.
    uint32_t length = 0;
    EXPECT_EQ(map.findSection(0x10, &length), 520u);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(map.findSection(kSectionMapInfo, &length), 532u);
    EXPECT_EQ(length, 7u);
    // Two sections share this id. findSection returns the first one, with length 3; the second can
    // be reached through listSections.
    EXPECT_EQ(map.findSection(kDataSection, &length), writer.sectionBodyOffset(2));
    EXPECT_EQ(length, 3u);
    // A missing id gives offset 0 and also sets the length to 0, so the 3 from the call before
    // does not survive.
    EXPECT_EQ(map.findSection(0x9999, &length), 0u);
    EXPECT_EQ(length, 0u);

    std::vector<MapSection> sections = map.listSections();
    ASSERT_EQ(sections.size(), 5u);
    for (size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].offset, writer.sectionBodyOffset(i));
        EXPECT_EQ(sections[i].offset % 4, 0u);
    }
    EXPECT_EQ(sections[3].id, kDataSection);
    EXPECT_EQ(sections[3].length, 1u);
    // Here absence is reported as 0xFFFFFFFF, unlike the 0 of findSection, so callers must not mix
    // the two checks.
    EXPECT_EQ(map.findPoiPhotoSection(), 0xFFFFFFFFu);

    File stream;
    // The numbers 1 and 2 lead to section 0x10102, whose body is all nines. For 1 and 3 there is
    // no such section, and the call fails.
    ASSERT_TRUE(map.openSectionStreamAt(1, 2, stream));
    uint8_t first = 0;
    EXPECT_EQ(stream.read(&first, 1), 1);
    EXPECT_EQ(first, 9);
    EXPECT_FALSE(map.openSectionStreamAt(1, 3, stream));
}

// One way to spoil a map. change edits the writer, so the image is built from the changed header;
// damage edits the finished bytes. Either may be null. reason is a part of the expected error
// text, which shows that the intended check refused the map and not an earlier one.
struct RejectCase {
    const char* name;
    std::function<void(MapWriter&)> change;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* reason;
};

TEST_F(MapFileTest, RejectsBrokenHeaders) {
    // Gives the two section chain cases something to break. Its header at 512 has two id bytes and
    // five length bytes, so byte 512 + 2 + 4 is the last length byte, and setting it makes the
    // body reach past the file end. The other case overwrites all seven bytes.
    writer.addSection(kDataSection, std::vector<uint8_t>(40, 1));
    const RejectCase cases[] = {
        {"size + 1", nullptr, [](auto& image) { mapwriter::setStoredFileSize(image, image.size() + 1); }, "differs"},
        {"size - 1", nullptr, [](auto& image) { mapwriter::setStoredFileSize(image, image.size() - 1); }, "differs"},
        {"version 2.2", [](MapWriter& w) { w.header().versionMinor = 2; }, nullptr, "older than 2.3"},
        {"version 1.9",
         [](MapWriter& w) {
             // Minor 9 is greater than 3, so a check of the minor number alone would accept 1.9.
             // The major number has to be compared first.
             w.header().versionMajor = 1;
             w.header().versionMinor = 9;
         },
         nullptr, "older than 2.3"},
        {"overview grid off by one", [](MapWriter& w) { w.header().overviewGrid.maxX += 1; }, nullptr, "overview grid"},
        {"detail grid off by one", [](MapWriter& w) { w.header().detailGrid.maxY -= 1; }, nullptr, "detail grid"},
        {"digest damaged", nullptr,
         [](auto& image) {
             // The digest follows the neighbour list 41, 43 and its 0.
             const uint8_t listEnd[] = {43, 0, 0, 0};
             // The pattern is 43 and the closing 0 as two little-endian 16-bit values. It is four
             // bytes long, so the byte 4 past the match is the first of the digest.
             auto at = std::search(image.begin(), image.end(), std::begin(listEnd), std::end(listEnd));
             mapwriter::flipByte(image, static_cast<size_t>(at - image.begin()) + 4);
         },
         "signature"},
        {"signed text damaged", nullptr,
         [](auto& image) {
             auto at = std::search(image.begin(), image.end(), std::begin("LI1"), std::end("LI1") - 1);
             mapwriter::flipByte(image, static_cast<size_t>(at - image.begin()));
         },
         "signature"},
        {"no magic", nullptr, [](auto& image) { mapwriter::flipByte(image, 1); }, "magic"},
        {"under 512 bytes", nullptr,
         [](auto& image) {
             mapwriter::truncateImage(image, 500);
             // The stored size is made to match the shortened image; otherwise the size comparison
             // could refuse the map before the minimum length is tested.
             mapwriter::setStoredFileSize(image, 500);
         },
         "shorter"},
        {"signed span over 183 bytes", [](MapWriter& w) { w.header().description = std::string(170, 'd'); }, nullptr,
         "exceeds 183"},
        {"section beyond the file end", nullptr, [](auto& image) { image[kMapHeaderLimit + 2 + 4] = 0x7F; },
         "section chain"},
        {"malformed section id", nullptr, [](auto& image) { std::fill_n(image.begin() + kMapHeaderLimit, 7, 0xFF); },
         "section chain"},
    };
    for (const RejectCase& c : cases) {
        // A fresh copy for each case keeps one case's changes out of the next.
        MapWriter damaged = writer;
        if (c.change) {
            c.change(damaged);
        }
        std::vector<uint8_t> image = damaged.buildUnchecked();
        if (c.damage) {
            c.damage(image);
        }
        EXPECT_FALSE(map.open(write(image))) << c.name;
        if (c.reason != nullptr) {
            EXPECT_THAT(map.lastError(), HasSubstr(c.reason)) << c.name;
        }
        // A refused map must leave the object closed and without a version, not half filled from
        // the fields read before the failure.
        EXPECT_EQ(map.versionMajor(), kNoVersion) << c.name;
        EXPECT_FALSE(map.isOpen()) << c.name;
    }
    EXPECT_FALSE(map.open(dir.file("missing.map")));
    EXPECT_THAT(map.lastError(), HasSubstr("cannot open"));
    EXPECT_FALSE(map.open(write({}, "empty.map")));
}

TEST_F(MapFileTest, FifthTextDependsOnTheVersion) {
    // The fifth text is expected from 2.4 on, but not in 3.0, although the writer's header holds
    // "five" throughout. The minor number counts as an integer, so 18 comes after 4.
    const struct {
        uint16_t major, minor;
        const char* reserved;
    } cases[] = {{2, 3, ""}, {2, 4, "five"}, {2, 18, "five"}, {3, 0, ""}};
    for (const auto& c : cases) {
        writer.header().versionMajor = c.major;
        writer.header().versionMinor = c.minor;
        ASSERT_TRUE(map.open(writeMap())) << c.major << "." << c.minor << ": " << map.lastError();
        EXPECT_EQ(map.versionMinor(), c.minor);
        EXPECT_EQ(map.reservedText(), c.reserved);
        // The text before the fifth one must stay intact whether or not a fifth is read.
        EXPECT_EQ(map.isoCode(), "LIE");
    }
}

TEST_F(MapFileTest, ChecksumVerdicts) {
    writer.addSection(kDataSection, std::vector<uint8_t>(9000, 3));
    std::vector<uint8_t> image;
    ASSERT_TRUE(writer.build(image));
    const std::string path = write(image);
    ASSERT_TRUE(map.open(path));
    std::atomic<bool> cancel{false};
    {
        ChecksumProgress progress;
        EXPECT_TRUE(map.verifyChecksum(progress, cancel));
        EXPECT_STREQ(progress.status.load(), "Map file is ok!");
        EXPECT_EQ(progress.percent.load(), 100.0f);
        EXPECT_TRUE(progress.done.load());
    }
    // Every round starts from the intact image, so just one byte differs. The map is not opened
    // again: verifyChecksum itself has to notice that the file has changed, including in its first
    // bytes.
    for (size_t offset : {size_t{0}, size_t{11}, size_t{16}, image.size() - 1}) {
        std::vector<uint8_t> damaged = image;
        mapwriter::flipByte(damaged, offset);
        mapwriter::writeFileBytes(path, damaged);
        ChecksumProgress progress;
        EXPECT_FALSE(map.verifyChecksum(progress, cancel)) << offset;
        EXPECT_STREQ(progress.status.load(), "Map file may be damaged!") << offset;
    }
    // With the intact file back in place, a false result can only come from the cancel flag.
    mapwriter::writeFileBytes(path, image);
    cancel = true;
    ChecksumProgress progress;
    EXPECT_FALSE(map.verifyChecksum(progress, cancel));
    EXPECT_STREQ(progress.status.load(), "Interrupted!");
    // done is set after an interruption too, so a caller waiting for it does not wait forever; the
    // status text tells the outcomes apart.
    EXPECT_TRUE(progress.done.load());
}

TEST_F(MapFileTest, ReadsTheInformationSection) {
    writer.addSection(kSectionMapInfo, bytesOf("<?xml version=\"1.0\"?><mapinfo>"
                                               "<About><![CDATA[Roads of <LI>]]></About>"
                                               "<poiinfo><![CDATA[]]></poiinfo>"
                                               "<EmergencyPoi>1</EmergencyPoi><disclaimer>0</disclaimer>"
                                               "<logocolors>10,20,30</logocolors><logoname>kv.png</logoname>"
                                               "<abo>ignored</abo></mapinfo>"));
    ASSERT_TRUE(map.open(writeMap()));
    // open alone does not fill info, so this call has to follow it. Markup inside CDATA is kept as
    // text, and the unknown abo element is skipped.
    map.readInfoXml();
    const MapInfo& info = map.info();
    EXPECT_TRUE(info.present);
    EXPECT_EQ(info.aboutText, "Roads of <LI>");
    EXPECT_EQ(info.poiInfoText, "");
    EXPECT_TRUE(info.emergencyPois);
    EXPECT_FALSE(info.disclaimer);
    EXPECT_EQ(info.logoRed, 10);
    EXPECT_EQ(info.logoGreen, 20);
    EXPECT_EQ(info.logoBlue, 30);
    EXPECT_EQ(info.logoName, "kv.png");

    MapWriter broken = writer;
    // The closing tag is malformed and comes after a valid logoname, so the parser fails when it
    // has already read a value.
    broken.setSectionBody(0, bytesOf("<mapinfo><logoname>x</logoname></a b>"));
    std::vector<uint8_t> image;
    ASSERT_TRUE(broken.build(image));
    ASSERT_TRUE(map.open(write(image)));
    map.readInfoXml();
    EXPECT_FALSE(map.info().present);
    // The previous map set this to 30. Returning to 0xFF shows that a failed read falls back to
    // the default colour and keeps nothing from the earlier map.
    EXPECT_EQ(map.info().logoBlue, 0xFF);
}

TEST_F(MapFileTest, CollectsTheCategoryList) {
    mapwriter::ByteBuffer list;
    // Each entry is category, group, flags. Category 363 and group 40 are out of range and their
    // entries are dropped whole, while 362 and 33 are accepted. The last entry is good, so reading
    // must go on after a dropped one.
    const uint16_t entries[][3] = {{5, 3, 0x12}, {363, 1, 1}, {7, 40, 1}, {362, 33, 4}};
    list.mbUint16(4);
    for (const auto& entry : entries) {
        for (uint16_t value : entry) {
            list.mbUint16(value);
        }
    }
    writer.addSection(kSectionPoiCategories, list.take());
    ASSERT_TRUE(map.open(writeMap()));
    PoiCategoryTable table;
    table.categories[5].flags = 0x1F0;
    map.collectIdList(table);
    // The flags are merged into those already present: 0x1F0 | 0x12 = 0x1F2.
    EXPECT_EQ(table.categories[5].flags, 0x1F2);
    EXPECT_EQ(table.categories[5].group, 3);
    // The list gives 4 for this category, and collecting adds the bit 0x40, which makes 0x44. For
    // category 5 that bit was already set.
    EXPECT_EQ(table.categories[362].flags, 0x44);
    EXPECT_EQ(table.categories[7].flags, 0);
    EXPECT_EQ(table.groupUsed[3], 1);
    EXPECT_EQ(table.groupUsed[33], 1);
    EXPECT_EQ(table.groupUsed[1], 0);
}

TEST_F(MapFileTest, ReadsTheLaneHeaderFromVersion217) {
    mapwriter::ByteBuffer lanes;
    lanes.u32(0x11223344);
    lanes.u32(7);
    lanes.u8(1);
    lanes.u8(2);
    writer.addSection(kSectionLanes, lanes.take());
    ASSERT_TRUE(map.open(writeMap()));
    EXPECT_EQ(map.laneSectionOffset(), writer.sectionBodyOffset(0));
    // Two 32-bit values and two single bytes: 4 + 4 + 1 + 1 = 10.
    EXPECT_EQ(map.laneSectionLength(), 10u);
    EXPECT_EQ(map.laneHeaderValue1(), 0x11223344u);
    EXPECT_EQ(map.laneHeaderValue2(), 7u);
    EXPECT_EQ(map.laneHeaderByte1(), 1);
    EXPECT_EQ(map.laneHeaderByte2(), 2);

    // The section is still in the file, but at 2.16 it is not taken up, and the offset from the
    // first open must be cleared.
    writer.header().versionMinor = 16;
    ASSERT_TRUE(map.open(writeMap()));
    EXPECT_EQ(map.laneSectionOffset(), 0u);
}

TEST_F(MapFileTest, ReadInfoHeaderReportsTheFixedFields) {
    writer.header().headerWord = 0x1234;
    const std::string path = writeMap();
    MapInfoHeader header;
    ASSERT_TRUE(MapFile::readInfoHeader(path, header));
    EXPECT_EQ(header.headerWord, 0x1234);
    EXPECT_EQ(header.versionMajor, 2);
    EXPECT_EQ(header.versionMinor, 18);
    // Without sections the file ends at the header limit.
    EXPECT_EQ(header.fileSize, kMapHeaderLimit);
    EXPECT_FALSE(MapFile::readInfoHeader(write({0xCA, 0xFE, 0, 0}, "short.map"), header));
}

TEST_F(MapFileTest, CloseForgetsThePagesAndTheFileId) {
    ASSERT_TRUE(map.open(writeMap()));
    // Saved before close, which resets the id to -1; the cache lookup below still needs the old
    // value.
    const int fileId = map.fileId();
    ASSERT_GE(fileId, 0);
    map.close();
    EXPECT_EQ(map.fileId(), -1);
    // The test reaches into the cache directly, so it takes the cache lock itself.
    std::lock_guard<std::mutex> guard(PageCache::lock());
    uint8_t* page = nullptr;
    EXPECT_EQ(pageCache.cache().find(static_cast<uint32_t>(fileId), &page), -1);
    EXPECT_EQ(pageCache.cache().refCount(0), 0u);
}

}  // namespace
}  // namespace korvel
