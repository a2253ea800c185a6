/*
 * Checks how markup text is split into word and tag tokens, and how a pane turns those tokens into
 * lines and paints them. The tokenizer cases call the free functions directly and compare token
 * texts, tags and colours. The pane cases share a fixture whose pane measures with a test screen's
 * canvas; they set a text, then read back lines, tokens or painted pixels. Two cases swap a
 * process-wide object, the toolkit environment or the image cache, and reset it before their local
 * object goes out of scope.
 */
#include "core/io/File.h"
#include "fakes/FakeToolkitEnvironment.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/image/Image.h"
#include "support/hosts/TestHosts.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/MarkupTextPane.h"
#include "ui/text/TextScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

// The words and the tags of a markup text, each tag in angle brackets.
std::vector<std::string> texts(const std::vector<MarkupToken>& tokens) {
    std::vector<std::string> out;
    for (const MarkupToken& t : tokens) out.push_back(t.text);
    return out;
}

// A space stays with the word before it and leads the next word when there is none, as after a tag
// or a first space. The zero-width space (E2 80 8B) also ends a word and stays with it. In these
// cases a '<' with no '>' after it is plain text, so "<b and more" splits into words.
TEST(MarkupTokenizer, WordsTagsAndAngleBracketsThatAreText) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"Hello <b>big</b> world", {"Hello ", "<b>", "big", "</b>", " world"}},
        {"a < b and a <3", {"a ", "< ", "b ", "and ", "a ", "<3"}},
        {"a <x> b", {"a ", "<x>", " b"}},
        {"unclosed <b and more", {"unclosed ", "<b ", "and ", "more"}},
        {"ends in <", {"ends ", "in ", "<"}},
        {"two  spaces", {"two ", " spaces"}},
        {"zero\xE2\x80\x8Bwidth", {"zero\xE2\x80\x8B", "width"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texts(tokenizeMarkup(c.text, false)), c.tokens) << c.text;
    }
    // An unknown tag still yields a token. The closing font tag carries 0xFF000000, which no
    // six-digit colour can equal because those leave the top byte zero.
    const std::vector<MarkupToken> tags = tokenizeMarkup("<x><br /><Tfax><font color=\"#12ab0F\"></font><i>", false);
    ASSERT_EQ(tags.size(), 6u);
    EXPECT_EQ(tags[0].tag, MarkupTag::kUnknown);
    EXPECT_EQ(tags[1].tag, MarkupTag::kLineBreak);
    EXPECT_EQ(tags[2].iconName, "fax");
    EXPECT_EQ(tags[3].tagColour, 0x12AB0Fu);
    EXPECT_EQ(tags[4].tagColour, 0xFF000000u);
    EXPECT_EQ(tags[5].tag, MarkupTag::kItalic);
}

// In right-to-left text the space after a word moves to its front, so "ab " becomes " ab". Inside
// the <irtl> run words keep the space behind them ("ef "), and the next tag, <b>, brings the
// leading space back (" ij").
TEST(MarkupTokenizer, RightToLeftWordsLeadWithTheirSpaceOutsideLeftToRightRuns) {
    EXPECT_EQ(texts(tokenizeMarkup("ab cd <irtl>ef gh<b>ij kl", true)),
              (std::vector<std::string>{" ab", " cd", "<irtl>", "ef ", "gh", "<b>", " ij", "kl"}));
}

TEST(MarkupTokenizer, FontTagColoursReadOnlyWhatIsThere) {
    EXPECT_EQ(fontTagColour("<font color=\"#FF8000\">"), 0xFF8000u);
    // The six places read z, z, 8, 0 and two that are absent, giving the bytes 00, 80, 00.
    EXPECT_EQ(fontTagColour("<font color=\"#zz80\">"), 0x008000u);  // non-digits and the missing end count 0
    EXPECT_EQ(fontTagColour("<font>"), 0u);
}

TEST(MarkupTokenizer, EntitiesInOrderAndEscapedDataTexts) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The result of one replacement must not be read as an entity again: "&amp;lt;" becomes "&lt;"
    // and stops there, it does not go on to "<".
    const Case cases[] = {
        {"&amp;lt;", "&lt;"},
        {"&amp;amp;", "&amp;"},
        {"a&nbsp;b", "a b"},
        {"&lt;b&gt;", "<b>"},
        {"5&euro; &copy;&trade;", "5\xE2\x82\xAC \xC2\xA9\xE2\x84\xA2"},
        {"&unknown; & &", "&unknown; & &"},
    };
    for (const Case& c : cases) EXPECT_EQ(replaceMarkupEntities(c.in), c.out) << c.in;

    // Round trip for data shown inside markup: escaping, splitting and replacing entities word by
    // word must give the data back. The data holds both a real tag and a ready-made "&lt;", so the
    // ampersand has to be escaped too, or the "&lt;" would come back as "<".
    const std::string data = "Tom & Jerry's <b>bar</b> &lt;";
    const std::vector<MarkupToken> tokens = tokenizeMarkup(escapeMarkup(data), false);
    std::string shown;
    for (const MarkupToken& t : tokens) {
        EXPECT_FALSE(t.isTag()) << t.text;
        shown += replaceMarkupEntities(t.text);
    }
    EXPECT_EQ(shown, data);
}

struct MarkupPane : ::testing::Test {
    MarkupPane() {
        pane.attachCanvas(&screen.canvas(), nullptr, 20);
        // Edges are inclusive, so the pane is 200 pixels wide and 140 high.
        pane.setBounds(10, 10, 209, 149);
    }
    // The texts of the words on each line.
    std::vector<std::string> lineTexts() {
        std::vector<std::string> out;
        for (const MarkupLine& line : pane.lines()) {
            std::string text;
            // Both token indexes are inclusive. Tags are skipped, so a line that holds nothing but
            // tags gives an empty string.
            for (int i = line.firstToken; i <= line.lastToken; ++i) {
                if (!pane.tokens()[size_t(i)].isTag()) text += pane.tokens()[size_t(i)].text;
            }
            out.push_back(text);
        }
        return out;
    }
    // Declared before the pane, so the canvas whose address the pane was given outlives it.
    test::TextScreen screen;
    MarkupTextPane pane;
};

TEST_F(MarkupPane, LineBreakTagsAndIgnoredLineFeeds) {
    for (const char* br : {"<br>", "<BR>", "<br/>", "<br />", "<pbr>", "<p>"}) {
        pane.setText((std::string("Hello") + br + "World").c_str());
        EXPECT_EQ(lineTexts(), (std::vector<std::string>{"Hello", "World"})) << br;
    }
    // Line feeds, carriage returns and tabs drop out without leaving a space, which joins the two
    // words.
    pane.setText("Hello\nWorld\r\t");
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"HelloWorld"}));
    pane.setText("a<br><br>b");
    ASSERT_EQ(pane.lines().size(), 3u);
    EXPECT_GT(pane.lines()[1].ascent, 0);  // an empty line keeps its height
    // A line's height is its ascent minus its descent; the total is three times the first line's
    // only if the empty middle line counts in full.
    EXPECT_EQ(pane.contentHeight(), 3 * (pane.lines()[0].ascent - pane.lines()[0].descent));
}

TEST_F(MarkupPane, SmallBoldRunsAndUnmatchedEnds) {
    pane.setText("a<sb>small<br>b</sb>c");
    ASSERT_EQ(pane.lines().size(), 2u);
    // The size falls from 20 to 15 inside the run, and the line that closes the run reads 21, not
    // the initial 20.
    EXPECT_EQ(pane.lines()[0].fontSize, 15);
    EXPECT_TRUE(pane.lines()[0].bold);
    EXPECT_EQ(pane.lines()[1].fontSize, 21);
    EXPECT_FALSE(pane.lines()[1].bold);

    // End tags that have no start leave the size at 20.
    pane.setText("x</sb></sb></sb></b></sb>y");
    EXPECT_EQ(pane.currentFontSize(), 20);
    std::string nested;
    // Twice as many ends as starts: the size may neither shrink to zero on the way in nor grow
    // past 21 on the way out.
    for (int i = 0; i < 200; ++i) nested += "<sb>";
    nested += "deep";
    for (int i = 0; i < 400; ++i) nested += "</sb>";
    pane.setText(nested.c_str());
    EXPECT_GE(pane.currentFontSize(), 1);
    EXPECT_LE(pane.currentFontSize(), 21);
}

TEST_F(MarkupPane, AWordWiderThanThePaneIsCutWithDots) {
    pane.setText("Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch next");
    ASSERT_EQ(pane.lines().size(), 2u);
    // Use this reference only up to the next setBounds with another width, which lays the text out
    // again; the last check fetches the token anew.
    const MarkupToken& cut = pane.tokens()[0];
    EXPECT_TRUE(cut.truncated);
    EXPECT_TRUE(cut.text.ends_with("...")) << cut.text;
    EXPECT_LE(pane.lines()[0].width, 200);
    EXPECT_EQ(lineTexts()[1], "next");

    pane.setBounds(10, 10, 12, 149);  // narrower than a glyph: one character still placed
    ASSERT_FALSE(pane.lines().empty());
    EXPECT_EQ(pane.tokens()[0].text, "L...");
}

TEST_F(MarkupPane, WordsWrapAndTheSameWidthIsNotLaidOutAgain) {
    pane.setText("one two three four five six seven eight nine ten eleven twelve");
    const size_t lines = pane.lines().size();
    EXPECT_GT(lines, 1u);
    // At a wrap the space stays at the end of the word before it, so it never indents the next
    // line.
    for (const std::string& line : lineTexts()) EXPECT_FALSE(line.starts_with(' ')) << line;
    // The address of the token storage serves as the sign that no new layout ran. Left and right
    // stay at 10 and 209 in the first move; the second makes the pane 400 wide, so fewer lines are
    // needed.
    const MarkupToken* before = pane.tokens().data();
    pane.setBounds(10, 50, 209, 189);  // moved down, same width
    EXPECT_EQ(pane.tokens().data(), before);
    pane.setBounds(10, 50, 409, 189);
    EXPECT_LT(pane.lines().size(), lines);
}

TEST_F(MarkupPane, ColoursAndAlignmentWhenPainted) {
    // White is the pane's own colour, so a white pixel (0xFFFF in RGB565) would mean the font tag
    // was ignored; pure red is 0xF800.
    pane.colour = 0xFFFFFFFF;
    pane.align = kAlignCentre;
    pane.setText("<font color=\"#FF0000\">Red</font>");
    screen.wipe();
    pane.paint(screen.canvas());
    const auto ink = screen.ink();
    ASSERT_TRUE(ink.any());
    EXPECT_NEAR((ink.left + ink.right) / 2, 109, 3);
    EXPECT_NE(std::find(screen.pixels.begin(), screen.pixels.end(), 0xF800), screen.pixels.end());
    EXPECT_EQ(std::find(screen.pixels.begin(), screen.pixels.end(), 0xFFFF), screen.pixels.end());

    pane.align = kAlignBottom;
    pane.setText("bottom");
    screen.wipe();
    pane.paint(screen.canvas());
    // The word has no descenders, so its ink ends on the baseline, a little above the bottom edge;
    // the tolerance leaves room for that.
    EXPECT_NEAR(screen.ink().bottom, 149, 6);
}

TEST_F(MarkupPane, HebrewAndArabicAreLaidOutFromTheRight) {
    test::FakeToolkitEnvironment rtl;
    rtl.rtl = true;
    setToolkitEnvironment(&rtl);
    // The pane takes its right alignment from the environment during this call, so it must run
    // while the right-to-left one is installed. The normal one returns straight after, because the
    // fake is a local object.
    pane.setBounds(10, 10, 209, 150);
    setToolkitEnvironment(&test::testHosts().environment);
    EXPECT_EQ(pane.align, uint32_t(kAlignRight));
    pane.colour = 0xFFFFFFFF;
    for (const char* text :
         {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D <b>\xD7\x98\xD7\x95\xD7\x91</b>",
          "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85<br>\xD9\x86\xD8\xB9\xD9\x85"}) {
        pane.setText(text);
        EXPECT_TRUE(pane.isRightToLeft()) << text;
        EXPECT_TRUE(pane.tokens()[0].text.starts_with(' ')) << pane.tokens()[0].text;
        screen.wipe();
        pane.paint(screen.canvas());
        const auto ink = screen.ink();
        ASSERT_TRUE(ink.any()) << text;
        EXPECT_NEAR(ink.right, 209, 4) << text;
        // Together with the right edge this shows that the text starts from the right and doesn't
        // stretch across the pane.
        EXPECT_GT(ink.left, 60) << text;
    }
}

TEST_F(MarkupPane, EntitiesInRightToLeftTextNeitherBreakNorBecomeTags) {
    pane.setText("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D &lt;b&gt; &amp;&nbsp;x<br>\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D");
    // No environment is swapped in here; the Hebrew letters in the text make the pane right to
    // left.
    ASSERT_TRUE(pane.isRightToLeft());
    EXPECT_EQ(pane.lines().size(), 2u);
    std::string shown;
    for (const MarkupToken& t : pane.tokens()) {
        if (t.tag == MarkupTag::kLineBreak) continue;
        EXPECT_FALSE(t.isTag()) << t.text;
        shown += t.text;
    }
    // Left-to-right runs are kept reversed, for drawing from the right.
    EXPECT_NE(shown.find(">b<"), std::string::npos) << shown;
    // "&amp;&nbsp;x" reads "& x", which reversed is "x &"; in the same way "<b>" turned into ">b<"
    // above.
    EXPECT_NE(shown.find("x &"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("lt"), std::string::npos) << shown;
    // 0xEE is the first UTF-8 byte of the code points U+E000 to U+EFFF.
    EXPECT_EQ(shown.find('\xEE'), std::string::npos) << shown;  // no placeholder left
}

TEST_F(MarkupPane, IconsHoldOneReferenceEachHoweverOftenPainted) {
    ImageCache cache;
    setGlobalImageCache(&cache);
    File png;
    ASSERT_TRUE(png.open(KORVEL_SOURCE_DIR "/data/images/speed_camera.png"));
    // The file only supplies picture data; what matters is the name it is cached under, which the
    // pane looks up for the <Temail> tag.
    Image* icon = cache.getFromStream("16/mail", png);
    ASSERT_NE(icon, nullptr);
    {
        MarkupTextPane icons;
        icons.attachCanvas(&screen.canvas(), nullptr, 20);
        icons.setBounds(0, 0, 199, 99);
        icons.setText("Mail <Temail> or fax <Tfax> me");
        // One reference belongs to the cache and one to the pane. Painting must add none, and the
        // end of this block, which destroys the pane, must give the pane's one back.
        EXPECT_EQ(icon->refCount, 2u);
        for (int i = 0; i < 3; ++i) icons.paint(screen.canvas());
        EXPECT_EQ(icon->refCount, 2u);
        const MarkupToken& mail = icons.tokens()[1];
        EXPECT_EQ(mail.iconName, "16/mail");
        EXPECT_EQ(mail.width, 16 + 10);
        EXPECT_EQ(icons.tokens()[4].width, 16 + 10);  // no fax picture: its place stays
    }
    EXPECT_EQ(icon->refCount, 1u);
    // The cache is a local object, so the global pointer has to be cleared before it is destroyed.
    setGlobalImageCache(nullptr);
}

TEST_F(MarkupPane, WithoutCanvasNothingIsLaidOut) {
    MarkupTextPane bare;
    bare.setBounds(0, 0, 99, 99);
    bare.setText("text <b>bold</b>");
    EXPECT_TRUE(bare.lines().empty());
    bare.paint(screen.canvas());
    bare.attachCanvas(&screen.canvas(), nullptr, 0);
    // The text set before there was a canvas is kept, so laying out now gives its one line, even
    // with a font size of 0 passed in.
    bare.relayout();
    EXPECT_EQ(bare.lines().size(), 1u);
    bare.resetStyle();
    EXPECT_TRUE(bare.lines().empty());
}

}  // namespace
}  // namespace korvel
