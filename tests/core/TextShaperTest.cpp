#include "core/text/TextShaper.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

ShapedLine lineOf(std::u16string_view units) {
    ShapedLine line(units.begin(), units.end());
    line.push_back(0);
    return line;
}

std::u16string unitsOf(const ShapedLine& line) {
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.back(), 0);
    return std::u16string(line.begin(), line.end() - 1);
}

TEST(TextShaper, Utf16RoundTripAndFlags) {
    LatinTextShaper shaper;
    ShapedLine line = {1, 2, 3};
    bool arabic = false, hebrew = false;
    shaper.toUtf16("A\xC3\xA9\xE2\x82\xAC", line, arabic, hebrew);
    EXPECT_EQ(unitsOf(line), u"A\u00E9\u20AC");
    EXPECT_FALSE(arabic);
    EXPECT_FALSE(hebrew);
    EXPECT_EQ(shaper.toUtf8(line), "A\xC3\xA9\xE2\x82\xAC");

    shaper.toUtf16("\xD7\x90", line, arabic, hebrew);
    EXPECT_TRUE(hebrew);
    EXPECT_FALSE(arabic);
    shaper.toUtf16("\xD9\x85", line, arabic, hebrew);
    EXPECT_TRUE(arabic);
    shaper.toUtf16("", line, arabic, hebrew);
    EXPECT_EQ(line, ShapedLine{0});
    // A sequence cut short ends the line.
    shaper.toUtf16("ab\xE2\x82", line, arabic, hebrew);
    EXPECT_EQ(unitsOf(line), u"ab");

    EXPECT_EQ(shaper.encodeUtf8Char(0xFFFF), std::nullopt);
    EXPECT_EQ(shaper.encodeUtf8Char(0x20AC), "\xE2\x82\xAC");
    EXPECT_EQ(shaper.toUtf8(lineOf(u"a\uFFFFb")), std::nullopt);
}

TEST(TextShaper, CharacterClasses) {
    LatinTextShaper latin;
    RightToLeftTextShaper rtl;
    EXPECT_TRUE(latin.isWordDelimiter('?'));
    EXPECT_FALSE(rtl.isWordDelimiter('?'));
    EXPECT_TRUE(rtl.isWordDelimiter(0x060C));
    EXPECT_FALSE(latin.isWordDelimiter(0x060C));
    EXPECT_TRUE(rtl.isDigit(0x0663));
    EXPECT_FALSE(latin.isDigit(0x0663));
    EXPECT_TRUE(latin.isBreakChar(0x0663));
    EXPECT_FALSE(rtl.isBreakChar(0x0663));
    EXPECT_TRUE(latin.isBreakChar(0x00AD));
    EXPECT_TRUE(latin.isBreakChar(0x05D0));
    EXPECT_FALSE(latin.isBreakChar('a'));
    EXPECT_FALSE(rtl.joinsNext(0x0627));
    EXPECT_FALSE(rtl.joinsNext('7'));
    EXPECT_TRUE(rtl.joinsNext(0x0628));
    EXPECT_TRUE(rtl.joinsNext('a'));
}

TEST(TextShaper, CollapseAndLocalise) {
    LatinTextShaper latin;
    ShapedLine line = lineOf(u"a   b  c");
    latin.collapseSpaces(line);
    EXPECT_EQ(unitsOf(line), u"a b c");

    RightToLeftTextShaper rtl;
    line = lineOf(u"12,5");
    rtl.localizeDigits(line, true);
    EXPECT_EQ(unitsOf(line), u"\u0661\u0662\u060C\u0665");
    line = lineOf(u"12,5");
    rtl.localizeDigits(line, false);
    EXPECT_EQ(unitsOf(line), u"\u0661\u0662,\u0665");
    line = lineOf(u"1,2");
    rtl.localizeCommas(line);
    EXPECT_EQ(unitsOf(line), u"1\u060C2");
}

TEST(TextShaper, ArabicContextualForms) {
    RightToLeftTextShaper rtl;
    // Lam-alef at the start of a word, and after a joining letter.
    ShapedLine line = lineOf(u"\u0644\u0627");
    rtl.shape(line, false, false);
    EXPECT_EQ(unitsOf(line), u"\uFEFB");
    line = lineOf(u"\u0628\u0644\u0627");
    rtl.shape(line, false, false);
    EXPECT_EQ(unitsOf(line), u"\uFE91\uFEFC");
    // Beh alone, then beh-beh-beh: initial, medial, final.
    line = lineOf(u"\u0628");
    rtl.shape(line, false, false);
    EXPECT_EQ(unitsOf(line), u"\uFE8F");
    line = lineOf(u"\u0628\u0628\u0628");
    rtl.shape(line, false, false);
    EXPECT_EQ(unitsOf(line), u"\uFE91\uFE92\uFE90");
    // Dal never joins the next letter: the beh after it starts afresh.
    line = lineOf(u"\u0628\u062F\u0628 \u0628");
    rtl.shape(line, false, false);
    EXPECT_EQ(unitsOf(line), u"\uFE91\uFEAA\uFE8F \uFE8F");
    // With local digits, digits and commas become Arabic ones.
    // A digit run is reversed; a lone digit after the comma stays.
    line = lineOf(u"\u0628\u0628 12,5");
    rtl.shape(line, false, true);
    EXPECT_EQ(unitsOf(line), u"\uFE91\uFE90 \u0662\u0661\u060C\u0665");
}

TEST(TextShaper, ReorderRunsAndMarkup) {
    RightToLeftTextShaper rtl;
    // Left-to-right words in a right-to-left line are reversed, parentheses mirrored.
    ShapedLine line = lineOf(u"\u05D0 abc def");
    rtl.reorder(line, false);
    EXPECT_EQ(unitsOf(line), u"\u05D0 cba fed");
    line = lineOf(u"\u05D0 (x)");
    rtl.reorder(line, false);
    EXPECT_EQ(unitsOf(line), u"\u05D0 )x(");

    // A distance text in its right-to-left form: the marked number is reversed
    // and the markup removed; "m " before the tag keeps its order.
    line = lineOf(u"m <mrac> 42</mrac>");
    rtl.reorder(line, true);
    EXPECT_EQ(unitsOf(line), u"m 24 ");
    line = lineOf(u"Km <mrac>12</mrac>");
    rtl.reorder(line, true);
    EXPECT_EQ(unitsOf(line), u"mK 21");
    // Without an end tag the markup stays.
    line = lineOf(u"\u05D0<mrac>abc");
    rtl.reorder(line, true);
    EXPECT_EQ(unitsOf(line), u"\u05D0<mrac>cba");
    // A "<" without ">" is text.
    line = lineOf(u"a<b");
    rtl.reorder(line, true);
    EXPECT_EQ(unitsOf(line), u"b<a");
    // A line without its terminating 0 is read to its end.
    line = ShapedLine{'a', 'b'};
    rtl.reorder(line, false);
    EXPECT_EQ(unitsOf(line), u"ba");
}

}  // namespace
}  // namespace korvel
