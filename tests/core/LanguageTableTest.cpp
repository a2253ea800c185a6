#include "core/text/LanguageTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/io/File.h"
#include "core/text/Base64.h"
#include "language/LanguageTableWriter.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace korvel {
namespace {

std::string tableBytes(int table, const std::map<int, std::string>& texts, uint32_t version = 3) {
    std::string bytes;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(langc::writeLanguageTable(table, texts, version, bytes, error)) << error;
    return bytes;
}

// Overwrites four bytes in place, lowest byte first: 205 becomes CD 00 00 00. The string must
// already reach to at + 4, as nothing is appended.
void putWord(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

TEST(LanguageTableTest, NumberBasesAndRanges) {
    LanguageTable tables;
    ASSERT_TRUE(tables.loadTable(tableBytes(1, {{1, "Yes"}, {2, "No"}}), 1));
    ASSERT_TRUE(tables.loadTable(tableBytes(4, {{608, "Left"}, {609, "Right"}}), 4));
    ASSERT_TRUE(tables.loadTable(tableBytes(2, {{0, "Zero"}}), 2));
    // The count covers the two texts and the end mark that number 3 reaches.
    EXPECT_EQ(tables.table(1).count, 3u);
    EXPECT_EQ(tables.table(1).version, 3u);

    struct Case {
        int number;
        int table;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, "?????"},  {1, 1, "Yes"},    {2, 1, "No"},      {3, 1, "?????"},  // 3 reaches the end mark
        {-5, 1, "?????"}, {608, 4, "Left"}, {609, 4, "Right"}, {607, 4, "?????"}, {610, 4, "?????"},
        {0, 2, "Zero"},   {1, 2, "?????"},  {1, 3, "?????"},   {0, 7, "?????"},  // never loaded
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(tables.getString(c.number, c.table), c.text) << c.number << "/" << c.table;
    }
    tables.clear();
    EXPECT_STREQ(tables.getString(1, 1), "?????");
}

TEST(LanguageTableTest, RefusesMalformedTables) {
    LanguageTable tables;
    const std::string good = tableBytes(1, {{1, "Yes"}, {2, "No"}});
    // Loaded once before the loop, so the first bad case shows that a refused table also drops the
    // one loaded earlier.
    ASSERT_TRUE(tables.loadTable(good, 1));

    std::string wrongTag = good;
    // The words patched here are the format tag at byte 8, the count at 12 and the first offset at
    // 16, right behind the 16-byte header.
    putWord(wrongTag, 8, 205);
    std::string hugeCount = good;
    // Four bytes for each of 0x40000000 offsets make 2^32, which wraps to 0 in 32 bits, so a size
    // check in 32-bit arithmetic would let this count pass.
    putWord(hugeCount, 12, 0x40000000);
    std::string offsetOutside = good;
    // Close enough to 2^32 that adding 16 or more in 32 bits would wrap back into the data.
    putWord(offsetOutside, 16, 0xFFFFFFF0);
    std::string unterminated = good;
    unterminated.pop_back();  // the last text loses its zero byte
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {wrongTag, "format tag 205"},
        {hugeCount, "announces more offsets than it holds"},
        {offsetOutside, "lies outside the table"},
        {unterminated, "lies outside the table"},
        {good.substr(0, 15), "shorter than its header"},
    };
    for (const auto& c : cases) {
        const std::string& bad = c.bytes;
        EXPECT_FALSE(tables.loadTable(bad, 1));
        EXPECT_THAT(tables.lastError(), ::testing::HasSubstr(c.reason));
        EXPECT_EQ(tables.table(1).count, 0u);
        EXPECT_STREQ(tables.getString(1, 1), "?????");
    }
    EXPECT_FALSE(tables.loadTable("", 1));
    // The bytes are good, so here it is the table number, 0 or 8, that is refused.
    EXPECT_FALSE(tables.loadTable(good, 0));
    EXPECT_FALSE(tables.loadTable(good, 8));
}

TEST(LanguageTableTest, TableSixFallsBackToAdditionalTexts) {
    LanguageTable tables;
    ASSERT_TRUE(tables.loadTable(tableBytes(6, {{1, "One"}, {2, "Two"}}), 6));
    // Covers a number that table 6 has too, an empty text, a repeated number and a text full of
    // percent signs.
    const std::string extra = langc::writeAdditionalTexts(
        {{2, "Shadowed"}, {500, "Five hundred"}, {501, ""}, {500, "Newer"}, {77, "%s%n%s"}});
    ASSERT_TRUE(tables.loadBase64(base64Encode(extra.data(), extra.size())));
    struct Case {
        int number;
        int table;
        const char* text;
    };
    // Table 6's own "Two" wins over "Shadowed", and the later entry for 500 wins over the earlier.
    // The empty text 501 reads as missing, and 77 comes back with its percent signs unexpanded.
    // Table 9 also reaches the additional texts.
    const Case cases[] = {{0, 6, "?????"},   {1, 6, "One"},   {2, 6, "Two"},     {500, 6, "Newer"},
                          {501, 6, "?????"}, {3, 6, "?????"}, {500, 9, "Newer"}, {77, 6, "%s%n%s"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(tables.getString(c.number, c.table), c.text) << c.number;
    }

    std::string wrongTag = extra;
    putWord(wrongTag, 8, 207);
    EXPECT_FALSE(tables.loadBase64(base64Encode(wrongTag.data(), wrongTag.size())));
    // Valid Base64, but it decodes to just three bytes, too few for a header.
    EXPECT_FALSE(tables.loadBase64("AAAA"));
    // Offsets pointing past the data stop the reading without harm.
    std::string cut = extra.substr(0, extra.size() - 12);
    // Unlike loadTable, this accepts data that is cut short, so true does not promise that every
    // text was read.
    EXPECT_TRUE(tables.loadBase64(base64Encode(cut.data(), cut.size())));
}

TEST(LanguageTableTest, CompilerToolWritesLoadableTables) {
    test::TempDir dir;
    const std::string source = dir.write("texts.txt",
                                         "# interface texts\n"
                                         "1 1 Ja\n"
                                         "1 3 Zurück\\nweiter\n"
                                         "4 608 Links abbiegen\n");
    // The tool puts the table number in place of %d, so one source yields table1.bin and
    // table4.bin.
    const test::ToolResult compiled = test::runTool("langc", {dir.file("table%d.bin"), source});
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    LanguageTable tables;
    for (int t : {1, 4}) {
        File file;
        ASSERT_TRUE(file.open(dir.file("table" + std::to_string(t) + ".bin")));
        ASSERT_TRUE(tables.loadTable(file, file.size(), t)) << tables.lastError();
    }
    File shortFile;
    ASSERT_TRUE(shortFile.open(dir.file("table1.bin")));
    // Asking for one byte more than the file holds makes the read itself fail, before any contents
    // are judged; malformed contents would have emptied the table.
    EXPECT_FALSE(tables.loadTable(shortFile, shortFile.size() + 1, 1));
    EXPECT_STREQ(tables.getString(1, 1), "Ja");  // a read cut short leaves the loaded table
    EXPECT_STREQ(tables.getString(2, 1), "");
    // The source holds a backslash and an n as two characters; the tool turns them into a line
    // break.
    EXPECT_STREQ(tables.getString(3, 1), "Zurück\nweiter");
    EXPECT_STREQ(tables.getString(608, 4), "Links abbiegen");

    const std::string bad = dir.write("bad.txt", "1 x text\n");
    // The "x" stands where a number belongs. The message names the source path and counts lines
    // from 1.
    const test::ToolResult refused = test::runTool("langc", {dir.file("o.bin"), bad});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "langc: " + bad + ": line 1: expected TABLE NUMBER TEXT\n");
}

}  // namespace
}  // namespace korvel
