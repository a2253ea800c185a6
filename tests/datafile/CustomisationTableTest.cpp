/*
 * Checks how a CustomisationTable loads a .chc file of numbered text and number entries. The
 * fixture writes bytes to a temporary directory, clears the table and loads them; the getters then
 * show which slots were filled, and lastError tells why a load was refused. Byte streams come from
 * chcBytes, or are spelled out by hand where the layout itself must be wrong. The final test loads
 * the table in the build's bin directory instead.
 */
#include "datafile/CustomisationTable.h"

#include "customisation/CustomisationTableWriter.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using tools::ChcEntry;

ChcEntry text(uint16_t id, const std::string& value) {
    return ChcEntry::makeText(id, value);
}
ChcEntry number(uint16_t id, uint32_t value) {
    return ChcEntry::makeNumber(id, value);
}

class CustomisationTableTest : public ::testing::Test {
protected:
    // The base name carries no extension, since the table itself adds .chc. Clearing first keeps
    // slots filled by an earlier load in the same test from satisfying later checks.
    bool load(const std::vector<uint8_t>& bytes) {
        dir_.write("navigation.chc", std::string(bytes.begin(), bytes.end()));
        table_.setCustomBaseName(dir_.path().string() + "/navigation");
        table_.clearCustomisation();
        return table_.loadCustomisation();
    }

    test::TempDir dir_;
    CustomisationTable table_;
};

TEST_F(CustomisationTableTest, ReadsEntriesAndSkipsIdsOutsideTheRanges) {
    std::vector<ChcEntry> entries;
    for (uint16_t id : {32, 99, 101, 220, 302, 403, 1004}) entries.push_back(text(id, "skipped text"));
    entries.push_back(text(3, "First"));
    entries.push_back(number(22, 438));
    entries.push_back({5, ChcEntry::None, 0, {}});
    entries.push_back(text(219, "last of its range"));
    entries.push_back(text(3, "Korvel"));
    ASSERT_TRUE(load(tools::chcBytes(entries)));

    EXPECT_EQ(table_.getCustomText(3), "Korvel");  // the later entry wins
    uint32_t n = 0;
    EXPECT_TRUE(table_.getCustomNumber(22, n));
    EXPECT_EQ(n, 438u);
    EXPECT_FALSE(table_.getCustomNumber(3, n));  // a text is not a number
    EXPECT_EQ(table_.getCustomText(5), "????");  // type 0 leaves the slot absent
    std::string s = "kept";
    EXPECT_FALSE(table_.getCustomString(31, s));
    EXPECT_EQ(s, "kept");

    // The range is half open: 200 is its first id and 220 its end, so 219 has a slot while 220
    // answers null below.
    uint32_t first = 0, end = 0;
    const CustomisationTable::Slot* slot = table_.getCustomEntry(219, &first, &end);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->text, "last of its range");
    EXPECT_EQ(first, 200u);
    EXPECT_EQ(end, 220u);
    for (uint32_t id : {0u, 32u, 99u, 101u, 220u, 302u, 403u, 1004u}) {
        EXPECT_EQ(table_.getCustomEntry(id), nullptr) << id;
    }
}

TEST_F(CustomisationTableTest, LongTextsAreCutAndUnknownTypesSkipped) {
    std::vector<uint8_t> bytes = tools::chcBytes({text(10, std::string(80, 'x')), text(11, "after"), text(14, "")});
    // An entry of an unknown type 7 for a valid id, followed by a good one.
    const uint8_t unknown[] = {12, 0, 4, 0, 7, 0, 0xAA, 0xBB};
    // As little-endian 16-bit words the entry is id 12, length 4 and type 7, then two payload
    // bytes. The length counts the type word too (2 + 2 = 4), which lets a reader step over a type
    // it doesn't know.
    bytes.insert(bytes.end(), std::begin(unknown), std::end(unknown));
    std::vector<uint8_t> tail = tools::chcBytes({text(13, "end")});
    // Leaves out the two-byte format mark that chcBytes puts in front, because the joined stream
    // already starts with one.
    bytes.insert(bytes.end(), tail.begin() + 2, tail.end());
    ASSERT_TRUE(load(bytes));
    EXPECT_EQ(table_.getCustomText(10), std::string(63, 'x'));
    EXPECT_EQ(table_.getCustomText(11), "after");
    EXPECT_EQ(table_.getCustomEntry(12)->present, 0u);
    EXPECT_EQ(table_.getCustomText(13), "end");
    // An empty text reads as missing.
    EXPECT_EQ(table_.getCustomText(14), "????");
}

TEST_F(CustomisationTableTest, RefusesMissingMarkedOrMalformedFiles) {
    table_.setCustomBaseName(dir_.path().string() + "/absent");
    EXPECT_FALSE(table_.loadCustomisation());
    EXPECT_FALSE(load(tools::chcBytes({text(3, "Korvel")}, 1)));
    // Dropping two bytes leaves a number entry whose length reaches beyond the data. The hand-made
    // number has length 3, room for its type word and one byte, although its value takes four.
    std::vector<uint8_t> good = tools::chcBytes({text(3, "Korvel"), number(7, 5)});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "no format mark"},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 2), "entry 7 runs past the end"},
        {"text without its end", {2, 0, 3, 0, 4, 0, 3, 0, 0xB4, 0x90}, "entry 3 is cut short"},
        {"number longer than its entry", {2, 0, 7, 0, 3, 0, 2, 0, 5, 0, 0, 0}, "entry 7 is cut short"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(load(c.bytes)) << c.what;
        EXPECT_THAT(table_.lastError(), ::testing::HasSubstr(c.reason)) << c.what;
    }
}

TEST_F(CustomisationTableTest, ProgramTableNamesTheApplication) {
    // Needs navigation.chc to be in bin before the test runs.
    table_.setCustomBaseName(std::string(KORVEL_BINARY_DIR) + "/bin/navigation");
    ASSERT_TRUE(table_.loadCustomisation()) << table_.lastError();
    EXPECT_EQ(table_.getCustomText(3), "Korvel");
}

}  // namespace
}  // namespace korvel
