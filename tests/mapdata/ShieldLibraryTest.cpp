/*
 * Writes small shield archives through the device fixture and queries them with ShieldLibrary. A
 * record is either a colour set or a drawn shield, and a query made for the wrong sort fails.
 * Queries take a record index and can follow each other in any order after a successful load,
 * while the drawing itself is read in sequence from the place that seekShieldData sets. The
 * remaining tests cover refused archives, damaged entries and loading a second library into the
 * same object.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "datafile/PageCache.h"
#include "mapdata/ShieldLibrary.h"
#include "support/DeviceFixture.h"

namespace korvel {
namespace {

using test::FixtureShield;

// Packs x into the upper and y into the lower 16 bits, so corner(4, 2) is 0x00040002. A y above
// 65535 would spill into x.
uint32_t corner(uint32_t x, uint32_t y) {
    return x << 16 | y;
}

// The parameters follow the stored order B, C, A, while getShieldColors returns A, B, C. The
// different order is what the colour test checks.
FixtureShield colourSet(uint32_t b, uint32_t c, uint32_t a) {
    FixtureShield s;
    s.kind = 1;
    s.words[0] = b;
    s.words[1] = c;
    s.words[2] = a;
    return s;
}

// Builds a drawn shield whose box runs from (4, 2) to (36, 18) in the drawing's own units. With
// the default size and data the record has a value but no drawing.
FixtureShield drawn(uint32_t value, uint32_t width = 0, uint32_t height = 0, std::vector<uint8_t> data = {}) {
    FixtureShield s;
    s.kind = 3;
    s.words[0] = value;
    s.words[2] = corner(4, 2);
    s.words[3] = corner(36, 18);
    s.width = width;
    s.height = height;
    s.data = std::move(data);
    return s;
}

// The page cache is declared first so that it outlives the library that reads through it.
class ShieldLibraryTest : public ::testing::Test {
protected:
    void load(const std::vector<FixtureShield>& shields) {
        ASSERT_TRUE(library.load(device.writeShieldLibrary(shields)));
    }

    ScopedPageCache pageCache;
    test::DeviceFixture device;
    ShieldLibrary library;
};

// The same library object goes through every failure and then loads a good archive, which must
// clear the last error. The two-byte entry is too short because the record count alone takes four.
TEST_F(ShieldLibraryTest, LoadSaysWhyItRefusesAnArchive) {
    const struct {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing archive", device.installedFolder() + "/absent.zbi", "cannot open the archive"},
        {"no library entry", device.writeArchive("other.zbi", {{"icons", {1, 2, 3, 4}}}), "no entry \"lib\""},
        {"entry without its count", device.writeArchive("short.zbi", {{"lib", {1, 2}}}),
         "shorter than its record count"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(library.load(c.path)) << c.what;
        EXPECT_FALSE(library.isLoaded()) << c.what;
        EXPECT_THAT(library.lastError(), ::testing::HasSubstr(c.reason)) << c.what;
    }
    load({drawn(5)});
    EXPECT_EQ(library.lastError(), "");
}

TEST_F(ShieldLibraryTest, ColourSetsAndDrawnShields) {
    load({colourSet(0xFF0000FF, 0xFF00FF00, 0xFFFF0000), drawn(17, 40, 20, {9, 8, 7}), drawn(23)});
    EXPECT_TRUE(library.isLoaded());
    EXPECT_EQ(library.lastIndex(), 2u);

    uint32_t colours[3] = {};
    ASSERT_TRUE(library.getShieldColors(0, colours));
    EXPECT_EQ(colours[0], 0xFFFF0000u);  // A
    EXPECT_EQ(colours[1], 0xFF0000FFu);  // B
    EXPECT_EQ(colours[2], 0xFF00FF00u);  // C
    // seekRecord accepts the colour set at index 0 but refuses the drawn shield at index 1,
    // although that index exists.
    EXPECT_TRUE(library.seekRecord(0));
    EXPECT_FALSE(library.seekRecord(1));
    uint32_t value = 0;
    EXPECT_FALSE(library.getShieldValue(0, value));
    EXPECT_FALSE(library.getShieldColors(1, colours));

    ASSERT_TRUE(library.getShieldValue(1, value));
    EXPECT_EQ(value, 17u);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(library.getShieldImageSize(1, width, height));
    EXPECT_EQ(width, 40u);
    EXPECT_EQ(height, 20u);
    uint32_t box[4] = {};
    // The box is scaled from the drawing's size to the requested one. From 40 x 20 to 80 x 40 the
    // factor is 2, so (4, 2) and (36, 18) become (8, 4) and (72, 36).
    ASSERT_TRUE(library.getShieldBox(1, 80, 40, box));
    EXPECT_EQ(box[0], 8u);
    EXPECT_EQ(box[1], 4u);
    EXPECT_EQ(box[2], 72u);
    EXPECT_EQ(box[3], 36u);
    // The canvas reads the drawing through the library's reader.
    ASSERT_TRUE(library.seekShieldData(1));
    // The drawing begins with its width and height, followed by the data bytes. Each read moves
    // the position on, so the order of these calls matters.
    EXPECT_EQ(library.readMbUint32(), 40u);
    EXPECT_EQ(library.readMbUint32(), 20u);
    EXPECT_EQ(library.readByte(), 9);
    EXPECT_EQ(library.readByte(), 8);

    // A drawn shield without drawing has a value and nothing else.
    ASSERT_TRUE(library.getShieldValue(2, value));
    EXPECT_EQ(value, 23u);
    EXPECT_FALSE(library.getShieldImageSize(2, width, height));
    EXPECT_FALSE(library.getShieldBox(2, 80, 40, box));
    EXPECT_FALSE(library.seekShieldData(2));
    EXPECT_FALSE(library.seekShieldData(0));
}

// Each record's value equals its index, so a read from a neighbouring record would show. The
// largest index is tried because adding 1 to it wraps to 0, which could slip past a careless range
// check.
TEST_F(ShieldLibraryTest, IndexBeyondTheLastFails) {
    load({drawn(0), drawn(1), drawn(2), drawn(3), drawn(4), drawn(5)});
    EXPECT_EQ(library.lastIndex(), 5u);
    uint32_t value = 0;
    ASSERT_TRUE(library.getShieldValue(5, value));
    EXPECT_EQ(value, 5u);
    EXPECT_FALSE(library.getShieldValue(6, value));
    EXPECT_FALSE(library.seekRecord(0xFFFFFFFF));
}

// The box is scaled by the drawing's width and height, so a zero in either leaves nothing to
// divide by.
TEST_F(ShieldLibraryTest, DrawingOfZeroSizeHasNoBox) {
    load({drawn(1, 0, 20, {1}), drawn(2, 40, 0, {1})});
    uint32_t box[4] = {};
    EXPECT_FALSE(library.getShieldBox(0, 80, 40, box));
    EXPECT_FALSE(library.getShieldBox(1, 80, 40, box));
}

TEST_F(ShieldLibraryTest, RecordsAndDrawingsOutsideTheEntryAreRefused) {
    // The entry claims more records than it holds, and a record points its
    // drawing past the entry's end.
    std::vector<uint8_t> lib = test::shieldLibraryBytes({drawn(1), drawn(2)});
    // Records of 17 bytes follow the four-byte count, so byte 4 + 17 + 5 belongs to record 1. Its
    // value stays readable since only the drawing is out of reach. Index 2 is within the claimed
    // 100 records but past the entry's bytes, and index 100 is past even the claim.
    lib[0] = 100;
    lib[4 + 17 + 5] = 0xFF;  // drawing offset of record 1
    ASSERT_TRUE(library.load(device.writeArchive("shields.zbi", {{"lib", lib}})));
    uint32_t value = 0, width = 0, height = 0;
    EXPECT_TRUE(library.getShieldValue(1, value));
    EXPECT_FALSE(library.getShieldImageSize(1, width, height));
    EXPECT_FALSE(library.getShieldValue(2, value));
    EXPECT_FALSE(library.getShieldValue(100, value));
    // A malformed drawing leaves later queries working.
    std::vector<uint8_t> bad = test::shieldLibraryBytes({drawn(1, 40, 20), drawn(2)});
    // Starts after the count and both records, so only the drawing bytes are overwritten and both
    // records stay intact.
    for (size_t i = 4 + 2 * 17; i < bad.size(); ++i) bad[i] = 0xFF;
    ASSERT_TRUE(library.load(device.writeArchive("bad.zbi", {{"lib", bad}})));
    EXPECT_FALSE(library.getShieldImageSize(0, width, height));
    EXPECT_TRUE(library.getShieldValue(1, value));
    EXPECT_EQ(value, 2u);
}

// No shield archive was written for this test, so the first load fails on a missing file. The
// reader must then have no base, and queries fail instead of reading from some offset.
TEST_F(ShieldLibraryTest, MissingLibraryLeavesTheReaderUnplaced) {
    EXPECT_FALSE(library.load(device.installedFolder() + "/shields.zbi"));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_EQ(library.base(), MapReader::kNoBase);
    uint32_t value = 0;
    EXPECT_FALSE(library.getShieldValue(0, value));
    // An archive without the entry, or with an entry too short for its header.
    EXPECT_FALSE(library.load(device.writeArchive("other.zbi", {{"notlib", {1, 2, 3, 4}}})));
    EXPECT_FALSE(library.load(device.writeArchive("short.zbi", {{"lib", {1, 2}}})));
    EXPECT_FALSE(library.isLoaded());
}

// The second load goes into the same object with no reset in between. The value lies at the same
// offset in both files, so an answer of 11 after it would come from the first.
TEST_F(ShieldLibraryTest, ReloadingReadsTheNewLibrary) {
    load({drawn(11)});
    uint32_t value = 0;
    ASSERT_TRUE(library.getShieldValue(0, value));
    EXPECT_EQ(value, 11u);
    // A library of the same layout in another file must not answer from the
    // first one's cached pages.
    ASSERT_TRUE(library.load(device.writeArchive("second.zbi", {{"lib", test::shieldLibraryBytes({drawn(22)})}})));
    ASSERT_TRUE(library.getShieldValue(0, value));
    EXPECT_EQ(value, 22u);
}

}  // namespace
}  // namespace korvel
