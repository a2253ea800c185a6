/*
 * Tests case and accent folding of UTF-8 text, driven by tables indexed by code point. Single
 * table rows are checked first, then the comparisons, equality tests and conversions whose results
 * should agree with them. Further tests cover malformed input, character counting and encoding,
 * quote escaping and a binary search.
 */
#include "core/text/TextFold.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

// caseUpperTable is not the plain inverse of caseLowerTable. ASCII, Greek and Cyrillic small
// letters are raised, but 0xE0 stays as it is and the capital 0xC0 even goes to 0xE0.
TEST(TextFold, TableRows) {
    struct Row {
        const uint16_t* table;
        uint16_t from;
        uint16_t to;
    } rows[] = {
        {caseLowerTable, 0, 0},          {caseLowerTable, 'A', 'a'},      {caseLowerTable, 0xC0, 0xE0},
        {caseLowerTable, 0xDF, 's'},     {caseLowerTable, 0x100, 0x101},  {caseLowerTable, 0x141, 0x142},
        {caseLowerTable, 0x152, 0x153},  {caseLowerTable, 0x386, 0x3AC},  {caseLowerTable, 0x391, 0x3B1},
        {caseLowerTable, 0x401, 0x451},  {caseLowerTable, 0x410, 0x430},  {caseLowerTable, 0x23A, 0x2C65},
        {caseUpperTable, 'a', 'A'},      {caseUpperTable, 'A', 'A'},      {caseUpperTable, 0x3B1, 0x391},
        {caseUpperTable, 0x430, 0x410},  {caseUpperTable, 0xE0, 0xE0},    {caseUpperTable, 0xC0, 0xE0},
        {caseUpperTable, 0x401, 0x451},  {caseUpperTable, 0x3C2, 0x3C2},  {caseUpperTable, 0x23E, 0x2C66},
        {accentFoldTable, 'A', 'a'},     {accentFoldTable, 0xC0, 'a'},    {accentFoldTable, 0xE0, 'a'},
        {accentFoldTable, 0x100, 'a'},   {accentFoldTable, 0xC7, 'c'},    {accentFoldTable, 0xF1, 'n'},
        {accentFoldTable, 0xFF, 'y'},    {accentFoldTable, 0x141, 'l'},   {accentFoldTable, 0x152, 'o'},
        {accentFoldTable, 0x153, 'o'},   {accentFoldTable, 0xDF, 's'},    {accentFoldTable, 0xC6, 'a'},
        {accentFoldTable, 0xF8, 'o'},    {accentFoldTable, 0x386, 0x3B1}, {accentFoldTable, 0x3AC, 0x3B1},
        {accentFoldTable, 0x391, 0x3B1}, {accentFoldTable, 0x401, 0x435}, {accentFoldTable, 0x451, 0x435},
        {accentFoldTable, 0x410, 0x430}, {accentFoldTable, 0x419, 0x439}, {accentFoldTable, 0x621, 0x627},
        {accentFoldTable, 0x622, 0x627}, {accentFoldTable, 0x5DA, 0x5DB}, {accentFoldTable, 0x663, '3'},
        {accentFoldTable, 0x23A, 'a'},   {accentFoldTable, '1', '1'},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.table[row.from], row.to) << std::hex << row.from;
    }
    for (size_t cp = 1; cp < kFoldTableSize; ++cp) {
        // Code points below 0x800 take at most two UTF-8 bytes, so no entry yields a three-byte
        // character.
        ASSERT_LT(accentFoldTable[cp], 0x800) << "folding must never lengthen a text";
        // A zero entry would put a zero byte into the folded text.
        ASSERT_NE(accentFoldTable[cp], 0);
    }
    EXPECT_EQ(toLowerChar(0x1E9E), 0x1E9E);  // beyond the tables: unchanged
    EXPECT_EQ(toUpperChar('q'), 'Q');
}

// The comparison ends with the first text, so the order of arguments matters: "Lis" against
// "Lisboa" gives 0, the reverse a positive number. Use foldedEquals where both texts must match in
// full.
TEST(TextFold, FoldedCompareTreatsPrefixAsEqual) {
    EXPECT_EQ(foldedCompare("Lisboa", "LISBOA"), 0);
    EXPECT_EQ(foldedCompare("Lis", "Lisboa"), 0);
    EXPECT_GT(foldedCompare("Lisboa", "Lis"), 0);
    EXPECT_LT(foldedCompare("Bern", "Zug"), 0);
    EXPECT_EQ(foldedCompare("", "anything"), 0);
    EXPECT_EQ(foldedCompare("ÉVORA", "évora"), 0);
    EXPECT_NE(foldedCompare("Evora", "Évora"), 0);  // case only, accents matter

    // Unlike foldedCompare, this one drops accents as well; -1 sets no limit on the characters
    // compared.
    EXPECT_EQ(foldedCompareN("São", "sao", -1), 0);
    // One character folds to one character: ü becomes u, not ue.
    EXPECT_NE(foldedCompareN("Zürich", "zuerich", -1), 0);
    EXPECT_EQ(foldedCompareN("Zürich", "zurich", -1), 0);
    EXPECT_EQ(foldedCompareN("Ærø", "aro", -1), 0);
    // The limit stops after "Va"; with 3, the d and the l are compared too and differ.
    EXPECT_EQ(foldedCompareN("Vaduz", "Valencia", 2), 0);
    EXPECT_NE(foldedCompareN("Vaduz", "Valencia", 3), 0);
    EXPECT_EQ(foldedCompareN("Vaduz", "Valencia", 0), 0);
}

TEST(TextFold, EqualityNeedsBothTextsToEnd) {
    EXPECT_TRUE(foldedEquals("Lisboa", "LISBOA"));
    EXPECT_FALSE(foldedEquals("Lis", "Lisboa"));
    EXPECT_FALSE(foldedEquals("Lisboa", "Lis"));
    EXPECT_TRUE(foldedEquals("", ""));
    EXPECT_FALSE(foldedEquals("", "a"));
    EXPECT_FALSE(foldedEquals("Évora", "Evora"));
    EXPECT_TRUE(accentFoldedEquals("Évora", "evora"));
    // The second text goes on with "-Nord" after the first has ended, so they are not equal.
    EXPECT_FALSE(accentFoldedEquals("Zürich", "Zurich-Nord"));
    EXPECT_TRUE(accentFoldedEquals("Zürich", "ZURICH"));
}

TEST(TextFold, FoldTranscodeNormalize) {
    EXPECT_EQ(foldText("Ærø"), "aro");
    EXPECT_EQ(foldText(""), "");
    // ß folds to a single s, which shortens "Straße" to "strase".
    EXPECT_EQ(foldText("Triesenberg Straße 12"), "triesenberg strase 12");
    EXPECT_EQ(foldText("Αθήνα"), "αθηνα");
    EXPECT_EQ(foldText("Ёлка"), "елка");
    // The results agree with the caseUpperTable rows: É goes to é, the small letters after it are
    // raised, and a capital B below stays.
    EXPECT_EQ(utf8Transcode("Évora"), "éVORA");
    EXPECT_EQ(utf8Transcode("ȺB"), "ⱥB");  // lengthens: two bytes become three
    EXPECT_EQ(utf8Normalize("new york city"), "New York City");
    // The first letter of each word is raised and the rest lowered, while the double space is
    // kept.
    EXPECT_EQ(utf8Normalize("NEW  YORK"), "New  York");
    EXPECT_EQ(utf8Normalize("малая земля"), "Малая Земля");
    EXPECT_EQ(utf8Normalize(""), "");
}

// Names keep the capitals they were given; only a lower-case first letter
// is raised, as the lists sort and index by it.
TEST(TextFold, CapitaliseFirstKeepsTheRestOfAName) {
    const std::pair<const char*, const char*> cases[] = {
        {"three stops", "Three stops"},
        {"Three stops", "Three stops"},
        {"St. Luzi-Strasse", "St. Luzi-Strasse"},
        {"McDonald's Schaan", "McDonald's Schaan"},
        {"malbun", "Malbun"},
        {"малая земля", "Малая земля"},
        {"\xF0\x9F\x8F\xA0 home", "\xF0\x9F\x8F\xA0 home"},
        {"", ""},
    };
    // Unlike utf8Normalize, later capitals and later words are untouched. A text that starts with
    // a four-byte character comes back unchanged.
    for (const auto& [given, kept] : cases) EXPECT_EQ(capitaliseFirst(given), kept) << given;
}

TEST(TextFold, InvalidUtf8IsReadSafely) {
    // A cut sequence ends the text; a stray continuation byte starts a three-byte character.
    EXPECT_EQ(foldText("ab\xC3"), "ab");
    EXPECT_EQ(foldText("ab\xE2\x82"), "ab");
    // The explicit length keeps the zero byte inside the view. The lead byte before it counts as
    // cut short, so the b behind it is not read.
    EXPECT_EQ(foldText(std::string_view("a\xC3\0b", 4)), "a");
    // Three bytes are combined as (0x80 & 15) << 12, (0x81 & 63) << 6 and 0x82 & 63, that is 0 +
    // 64 + 2 = 0x42, the letter B.
    EXPECT_EQ(foldText("\x80\x81\x82z"), "bz") << "read as U+0042, then folded";
    EXPECT_EQ(foldedCompare("ab\xE2", "ab"), 0);
    EXPECT_EQ(utf8CharCount("\xC3"), 0);
    EXPECT_EQ(utf8CharCount("a\xC3"), 2);
}

TEST(TextFold, CharCountAndEncoding) {
    EXPECT_EQ(utf8CharCount(""), 0);
    EXPECT_EQ(utf8CharCount("Zürich"), 6);
    EXPECT_EQ(utf8CharCount("€5"), 2);
    // The literal is split because c and d are hexadecimal digits and would otherwise be taken
    // into the \x80 escape.
    EXPECT_EQ(utf8CharCount("ab\xF0\x9F\x98\x80"
                            "cd"),
              2);  // stops at a four-byte character
    EXPECT_EQ(utf8CharCount("\xF0\x9F\x98\x80"), 0);

    EXPECT_EQ(utf8FromCodePoint('A'), "A");
    // 0x7FF is the last code point that fits in two bytes, 0x800 the first that needs three.
    EXPECT_EQ(utf8FromCodePoint(0x7FF), "\xDF\xBF");
    EXPECT_EQ(utf8FromCodePoint(0x800), "\xE0\xA0\x80");
    EXPECT_EQ(utf8FromCodePoint(0xFFFE), "\xEF\xBF\xBE");
    // 0xFFFF would fit in three bytes but is refused, as is a code point that needs four.
    EXPECT_EQ(utf8FromCodePoint(0xFFFF), std::nullopt);
    EXPECT_EQ(utf8FromCodePoint(0x1F600), std::nullopt);
}

TEST(TextFold, EscapeSqlQuotes) {
    // Each apostrophe becomes U+02BC, a letter that looks like one but does not end an SQL string.
    // It takes two bytes, so the text grows.
    EXPECT_EQ(escapeSqlQuotes("O'Neil"), "O\xCA\xBCNeil");
    EXPECT_EQ(escapeSqlQuotes("''"), "\xCA\xBC\xCA\xBC");
    EXPECT_EQ(escapeSqlQuotes("say \"hi\""), "say \"hi\"");
    EXPECT_EQ(escapeSqlQuotes("Balzers"), "Balzers");
}

TEST(TextFold, BinarySearch) {
    // The keys must be in ascending order for the search to work.
    std::vector<uint32_t> keys = {2, 3, 5, 7, 11, 13, 17, 19, 23};
    for (uint32_t key : keys) {
        const uint32_t* found = binarySearchU32(key, keys);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, key);
    }
    // Misses below, between and above the keys. 0x80000000 would be negative as a signed number
    // and so shows that the comparison is unsigned.
    for (uint32_t key : {0u, 1u, 4u, 18u, 24u, 0x80000000u}) {
        EXPECT_EQ(binarySearchU32(key, keys), nullptr) << key;
    }
    EXPECT_EQ(binarySearchU32(5, {}), nullptr);
    std::vector<uint32_t> one = {9};
    // The result points into the caller's own array, so it is valid just as long as that array is.
    EXPECT_EQ(binarySearchU32(9, one), one.data());
}

}  // namespace
}  // namespace korvel
