/*
 * Tests the steps that prepare a line of text for display: UTF-8 to UTF-16 units ending in 0,
 * Arabic letter forms, local digits and the reordering of mixed-direction runs. lineOf and unitsOf
 * add and strip the final 0, so the tables can hold plain literals. A LineCase goes through
 * expectTransforms to apply, which picks the shaper and the call for its Transform; the line is
 * changed in place and then compared.
 */
#include "core/text/TextShaper.h"

#include <gtest/gtest.h>

#include <span>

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
    const struct {
        const char* name;
        std::string_view utf8;
        std::u16string_view units;
        bool arabic, hebrew;
    } cases[] = {
        {"latin", "A\xC3\xA9\xE2\x82\xAC", u"A\u00E9\u20AC", false, false},
        {"hebrew", "\xD7\x90", u"\u05D0", false, true},
        {"arabic", "\xD9\x85", u"\u0645", true, false},
        {"empty", "", u"", false, false},
        {"cut short", "ab\xE2\x82", u"ab", false, false},  // a sequence cut short ends the line
    };
    LatinTextShaper shaper;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShapedLine line = {1, 2, 3};  // replaced, not appended to
        // Both flags start false for each case, so one case cannot pass its result to the next.
        bool arabic = false, hebrew = false;
        shaper.toUtf16(c.utf8, line, arabic, hebrew);
        EXPECT_EQ(unitsOf(line), c.units);
        EXPECT_EQ(arabic, c.arabic);
        EXPECT_EQ(hebrew, c.hebrew);
    }
    EXPECT_EQ(shaper.toUtf8(lineOf(u"A\u00E9\u20AC")), "A\xC3\xA9\xE2\x82\xAC");
    // A unit that cannot be encoded makes the whole line fail; it is not just left out.
    EXPECT_EQ(shaper.toUtf8(lineOf(u"a\uFFFFb")), std::nullopt);
    EXPECT_EQ(shaper.encodeUtf8Char(0xFFFF), std::nullopt);
    EXPECT_EQ(shaper.encodeUtf8Char(0x20AC), "\xE2\x82\xAC");
}

TEST(TextShaper, CharacterClasses) {
    using Predicate = bool (TextShaper::*)(uint16_t) const;
    // Each row asks both shapers the same question through one member pointer, because their
    // answers differ. For example, '?' delimits words for the Latin shaper and U+060C for the
    // right-to-left one.
    const struct {
        const char* name;
        Predicate predicate;
        uint16_t ch;
        bool latin, rtl;
    } cases[] = {
        {"isWordDelimiter ?", &TextShaper::isWordDelimiter, '?', true, false},
        {"isWordDelimiter arabic comma", &TextShaper::isWordDelimiter, 0x060C, false, true},
        {"isDigit arabic three", &TextShaper::isDigit, 0x0663, false, true},
        {"isBreakChar arabic three", &TextShaper::isBreakChar, 0x0663, true, false},
        {"isBreakChar soft hyphen", &TextShaper::isBreakChar, 0x00AD, true, true},
        {"isBreakChar alef", &TextShaper::isBreakChar, 0x05D0, true, true},
        {"isBreakChar a", &TextShaper::isBreakChar, 'a', false, false},
    };
    const LatinTextShaper latin;
    const RightToLeftTextShaper rtl;
    for (const auto& c : cases) {
        EXPECT_EQ((latin.*c.predicate)(c.ch), c.latin) << "latin " << c.name;
        EXPECT_EQ((rtl.*c.predicate)(c.ch), c.rtl) << "rtl " << c.name;
    }

    // Alef and digits do not join the next letter, beh does. Latin 'a' counts as joining too, so
    // the answer does not show that a character is Arabic.
    const struct {
        uint16_t ch;
        bool joins;
    } joining[] = {{0x0627, false}, {'7', false}, {0x0628, true}, {'a', true}};
    for (const auto& c : joining) {
        EXPECT_EQ(rtl.joinsNext(c.ch), c.joins) << std::hex << c.ch;
    }
}

// The operations on a line the tables below check.
enum class Transform {
    // Runs on the Latin shaper; the other operations run on the right-to-left one.
    Collapse,
    LocalDigitsAndCommas,
    LocalDigits,
    LocalCommas,
    Shape,
    ShapeLocalDigits,
    Reorder,
    ReorderMarkup
};

// One operation, the line it is given and the line it must give.
struct LineCase {
    const char* name;
    Transform transform;
    // Views of literals, which live as long as the program, so the tables own no text.
    std::u16string_view input, expected;
};

void apply(Transform transform, ShapedLine& line) {
    const LatinTextShaper latin;
    const RightToLeftTextShaper rtl;
    // Every case returns, so none needs a break; a new Transform needs its own case here, or the
    // line stays unchanged.
    switch (transform) {
        case Transform::Collapse:
            return latin.collapseSpaces(line);
        case Transform::LocalDigitsAndCommas:
            // The flag decides whether commas are replaced along with the digits.
            return rtl.localizeDigits(line, true);
        case Transform::LocalDigits:
            return rtl.localizeDigits(line, false);
        case Transform::LocalCommas:
            return rtl.localizeCommas(line);
        case Transform::Shape:
            return rtl.shape(line, false, false);
        case Transform::ShapeLocalDigits:
            // The last flag turns on local digits during shaping.
            return rtl.shape(line, false, true);
        case Transform::Reorder:
            return rtl.reorder(line, false);
        case Transform::ReorderMarkup:
            // With true, the <mrac> tags are read as markup around a run; with false no markup is
            // handled.
            return rtl.reorder(line, true);
    }
}

void expectTransforms(std::span<const LineCase> cases) {
    for (const LineCase& c : cases) {
        ShapedLine line = lineOf(c.input);
        apply(c.transform, line);
        EXPECT_EQ(unitsOf(line), c.expected) << c.name;
    }
}

TEST(TextShaper, CollapseAndLocalise) {
    const LineCase cases[] = {
        {"collapse spaces", Transform::Collapse, u"a   b  c", u"a b c"},
        {"digits and commas", Transform::LocalDigitsAndCommas, u"12,5", u"\u0661\u0662\u060C\u0665"},
        {"digits only", Transform::LocalDigits, u"12,5", u"\u0661\u0662,\u0665"},
        {"commas only", Transform::LocalCommas, u"1,2", u"1\u060C2"},
    };
    expectTransforms(cases);
}

TEST(TextShaper, ArabicContextualForms) {
    // Beh has four forms: U+FE8F alone, U+FE91 at the start, U+FE92 in the middle and U+FE90 at
    // the end of a joined group. Lam and alef merge into one unit, U+FEFB or, after a joining
    // letter, U+FEFC, so shaping can shorten a line.
    const LineCase cases[] = {
        {"lam-alef starting a word", Transform::Shape, u"\u0644\u0627", u"\uFEFB"},
        {"lam-alef after a joining letter", Transform::Shape, u"\u0628\u0644\u0627", u"\uFE91\uFEFC"},
        {"beh alone", Transform::Shape, u"\u0628", u"\uFE8F"},
        {"beh initial, medial, final", Transform::Shape, u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"},
        // Dal never joins the next letter: the beh after it starts afresh.
        {"beh after dal", Transform::Shape, u"\u0628\u062F\u0628 \u0628", u"\uFE91\uFEAA\uFE8F \uFE8F"},
        // With local digits, digits and commas become Arabic ones.
        // A digit run is reversed; a lone digit after the comma stays.
        {"local digits", Transform::ShapeLocalDigits, u"\u0628\u0628 12,5", u"\uFE91\uFE90 \u0662\u0661\u060C\u0665"},
    };
    expectTransforms(cases);
}

TEST(TextShaper, ReorderRunsAndMarkup) {
    // Words are reversed one by one and keep their places: "abc def" gives "cba fed". In the
    // metres row the marked text " 42" reads backwards as "24 ", so its space moves to the end.
    // Without an end tag the tag itself stays and just the letters after it are reversed.
    const LineCase cases[] = {
        // Left-to-right words in a right-to-left line are reversed, parentheses mirrored.
        {"left-to-right words", Transform::Reorder, u"\u05D0 abc def", u"\u05D0 cba fed"},
        {"parentheses", Transform::Reorder, u"\u05D0 (x)", u"\u05D0 )x("},
        // A distance text in its right-to-left form: the marked number is
        // reversed and the markup removed; "m " before the tag keeps its order.
        {"metres", Transform::ReorderMarkup, u"m <mrac> 42</mrac>", u"m 24 "},
        {"kilometres", Transform::ReorderMarkup, u"Km <mrac>12</mrac>", u"mK 21"},
        {"no end tag keeps the markup", Transform::ReorderMarkup, u"\u05D0<mrac>abc", u"\u05D0<mrac>cba"},
        {"a < without > is text", Transform::ReorderMarkup, u"a<b", u"b<a"},
    };
    expectTransforms(cases);

    // A line without its terminating 0 is read to its end.
    ShapedLine line = {'a', 'b'};
    // reorder also adds the missing 0: unitsOf expects it and drops the last unit, so "ba" would
    // lose its a otherwise.
    RightToLeftTextShaper().reorder(line, false);
    EXPECT_EQ(unitsOf(line), u"ba");
}

}  // namespace
}  // namespace korvel
