/*
 * Tests small text helpers: URL escaping, replacement, reading and printing numbers, UTF-8
 * decoding and byte sizes. Most run through tables of inputs and expected results. replaceAll gets
 * the closest check, since a replacement can create a new occurrence; its answers are compared
 * with a simple restarting loop on random texts.
 */
#include "core/text/TextUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvel {
namespace {

TEST(TextUtil, UrlEscapeOnlySpaceAndHash) {
    EXPECT_EQ(urlEscape("maps x#y"), "maps%20x%23y");
    // A percent sign is left alone, so a text that is already escaped is not escaped twice.
    EXPECT_EQ(urlEscape("a/b?c=d&e%f"), "a/b?c=d&e%f");
    EXPECT_EQ(urlEscape(""), "");
}

TEST(TextUtil, ReplaceFirst) {
    EXPECT_EQ(replaceFirst("a-b-c", "-", "+"), "a+b-c");
    EXPECT_EQ(replaceFirst("abc", "x", "y"), "abc");
    EXPECT_EQ(replaceFirst("abc", "", "y"), "abc");
    // Takes the quotes off a placeholder and leaves the placeholder itself.
    EXPECT_EQ(replaceFirst("'%s' km", "'%s'", "%s"), "%s km");
}

TEST(TextUtil, ReplaceAll) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"a.b.c.d", ".", "::", "a::b::c::d"},
        {"abc", "x", "y", "abc"},
        {"", "x", "y", ""},
        // A replacement that forms a new occurrence with what precedes it.
        {"aabb", "ab", "", ""},
        {"xaaabb", "aab", "a", "xa"},
        {"a  b   c", "  ", " ", "a b c"},
        // The replacement contains the pattern: one pass, no endless loop.
        {"a-b", "-", "--", "a--b"},
        {"abc", "", "x", "abc"},
        // Replacements that would form new occurrences forever stop after a bound.
        {"ab", "ab", "bbaa", "bbaa"},
    };
    // In the row "xaaabb", the first "aab" starts at index 2 and its replacement gives "xaab";
    // this holds "aab" again, and the second replacement leaves "xa".
    for (const Case& c : cases) {
        EXPECT_EQ(replaceAll(c.text, c.pattern, c.replacement), c.expected) << c.text << " / " << c.pattern;
    }
}

// Restarting the search at the start of the text after every replacement is
// the defining behaviour; the routine must give the same answers where that
// search ends.
TEST(TextUtil, ReplaceAllEndsOnEndlessRewriting) {
    // "aabb" first becomes "abbaab", which holds "ab" twice, so the bound on replacements is what
    // ends the work.
    std::string result = replaceAll("aabb", "ab", "bbaa");
    EXPECT_EQ(result.size(), 4u + 2 * 32);  // 32 replacements of two bytes growth each
}

TEST(TextUtil, ReplaceAllMatchesSearchFromStart) {
    auto restarting = [](std::string text, const std::string& pattern, const std::string& replacement) {
        // Ends for the pairs compared below: a shorter replacement shrinks the text, and a
        // different one of equal length shifts it in the same direction of byte order each time.
        for (size_t at; (at = text.find(pattern)) != std::string::npos;) {
            text.replace(at, pattern.size(), replacement);
        }
        return text;
    };
    unsigned seed = 12345;
    auto randomText = [&](size_t maxLength) {
        std::string text;
        // The length is n % (maxLength + 1), from 0 to maxLength. The shift binds before the &, so
        // the upper half of the seed is used.
        for (size_t n = (seed = seed * 1103515245 + 12345) >> 16 & 0xFFFF; text.size() < n % (maxLength + 1);) {
            // With just two letters, matches and overlaps are frequent.
            text += char('a' + ((seed = seed * 1103515245 + 12345) >> 16) % 2);
        }
        return text;
    };
    for (int i = 0; i < 2000; ++i) {
        std::string pattern = randomText(4);
        std::string replacement = randomText(3);
        std::string text = randomText(14);
        // Longer replacements may grow the text without end (bounded above).
        if (pattern.empty() || replacement.size() > pattern.size() || replacement == pattern) continue;
        EXPECT_EQ(replaceAll(text, pattern, replacement), restarting(text, pattern, replacement))
            << text << " / " << pattern << " / " << replacement;
    }
}

TEST(TextUtil, StringToDouble) {
    // count is the number of characters read. A semicolon, space, newline or second separator ends
    // the number, so "12,34,56" gives 12.34 and 5. Other characters, as in "7x" or "1e5", void it:
    // the value and the count are both 0.
    struct Case {
        const char* text;
        double value;
        int count;
    } cases[] = {
        {"-2.25;", -2.25, 5},
        {"7", 7, 1},
        {"7x", 0, 0},
        {"1,5", 1.5, 3},
        {"12,34,56", 12.34, 5},
        {"3 4", 3, 1},
        {"8\n", 8, 1},
        {"-", -0.0, 1},
        {"", 0, 0},
        {"+1", 0, 0},
        {" 1", 0, 0},
        {"1e5", 0, 0},
        {"0.5", 0.5, 3},
        {"1.", 1, 2},
        {"46.1234567", 46.1234567, 10},
        {"123456789012345678901234567890", 1.2345678901234568e29, 30},
        {"0.1234567890123456789012345", 0.12345678901234568, 27},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows up a call that leaves count unwritten, even where 0 is expected.
        int count = -1;
        EXPECT_DOUBLE_EQ(stringToDouble(c.text, &count), c.value) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    // -0.0 compares equal to 0.0, so the table cannot see the sign.
    EXPECT_TRUE(std::signbit(stringToDouble("-")));
    EXPECT_EQ(stringToDouble("42"), 42);
}

TEST(TextUtil, FormatDoubleUsesPointAndSixDecimals) {
    EXPECT_EQ(formatDouble(1.5), "1.500000");
    EXPECT_EQ(formatDouble(-0.25), "-0.250000");
    // The value is just under one millionth and is rounded up at the sixth decimal, not cut.
    EXPECT_EQ(formatDouble(9.5367431640625e-07), "0.000001");
}

TEST(TextUtil, DecodeUtf8Char) {
    // Length 0 means that nothing was decoded, as for a four-byte character or a cut sequence. The
    // stray byte 0xA9 is read as a two-byte lead: (9 << 6) + 56 = 632.
    struct Case {
        std::string bytes;
        uint16_t value;
        uint16_t length;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0, 0},
        {"\xA9x", ((0xA9 & 31) << 6) + ('x' & 63), 2},  // stray continuation byte
        {"\xC3", 0, 0},                                 // cut short by the end
        {std::string("\xE2\x82\0", 3), 0, 0},           // cut short by a zero byte
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        uint16_t length = 99;
        EXPECT_EQ(decodeUtf8Char(c.bytes, &length), c.value);
        EXPECT_EQ(length, c.length);
    }
}

TEST(TextUtil, FormatByteSize) {
    // Digits beyond the decimals asked for are cut, not rounded: 1536 is 1.5 KB but prints as "1
    // KB" with none. Decimals do not apply below 1024, and MB is the largest unit, even for
    // UINT64_MAX.
    struct Case {
        uint64_t size;
        uint16_t decimals;
        const char* text;
    } cases[] = {
        {0, 0, "0 bytes"},
        {1023, 2, "1023 bytes"},
        {1024, 0, "1 KB"},
        {1536, 1, "1.5 KB"},
        {1536, 0, "1 KB"},
        {1048575, 0, "1023 KB"},
        {5 * 1048576, 0, "5 MB"},
        {5 * 1048576 + 524288, 2, "5.50 MB"},
        {UINT64_MAX, 0, "17592186044415 MB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatByteSize(c.size, c.decimals), c.text);
    }
}

}  // namespace
}  // namespace korvel
