/*
 * Exercises UIScheme, the set of colours and options that the toolkit reads from a small XML text.
 * Most cases build such a text, hand it to parseText on a fresh object and compare its public
 * fields; the file-size case goes through load and a temporary directory instead. The last case
 * works on the shared current scheme, so it has to put the defaults back and detach its own canvas
 * before it ends.
 */
#include "graphics/canvas/RasterCanvas.h"
#include "support/TempDir.h"
#include "ui/UIComponent.h"
#include "ui/theme/UIScheme.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace korvel {
namespace {

// The root element carries MenuButtonStyle="3", so each text built here sets that option as well
// as what the body says.
std::string scheme(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<KVScheme MenuButtonStyle=\"3\">\n" + body + "</KVScheme>\n";
}

TEST(UISchemeTest, DefaultsAreInPlaceFromTheStart) {
    const UIScheme s;
    EXPECT_EQ(s.DialogBackground, 0xFFFFFFFFu);
    EXPECT_EQ(s.ListRowSelectedColor, 0xFF63C740u);
    EXPECT_EQ(s.ButtonSelectedBackGroundColor, 0xFF63C740u);
    EXPECT_EQ(s.OptionPaneBackgroundColor, 0xD8000000u);
    EXPECT_EQ(s.MapButtonNavigationColor, 0x000C0C0Cu);
    EXPECT_EQ(s.NavigationBarButtonForeColor, s.NavigationBarButtonForeColor);  // the last of the table exists
    EXPECT_FLOAT_EQ(s.RowMinHeight, 6.0f);
}

TEST(UISchemeTest, ColourValuesAreRgbUpToSixDigitsAndArgbAbove) {
    struct Case {
        const char* value;
        uint32_t stored;
    };
    // Up to six digits are read as one number and made opaque: "#abc" is 0x000ABC, stored as
    // 0xFF000ABC, not doubled digit by digit as in CSS. With eight digits the first two are the
    // alpha, but a zero alpha also becomes FF, so "#00FF0000" ends as opaque red.
    const Case cases[] = {
        {"#FF0000", 0xFFFF0000}, {"#80FF0000", 0x80FF0000}, {"#00FF0000", 0xFFFF0000},
        {"#abc", 0xFF000ABC},    {"FF0000", 0xFFFFFFFF},  // no #: unchanged
    };
    for (const Case& c : cases) {
        // A fresh scheme for each case, so that the value without # is seen to leave the default
        // and not the colour of the case before. The parse still succeeds then.
        UIScheme s;
        const std::string text = scheme(std::string("<color DialogBackground=\"") + c.value + "\"/>\n");
        EXPECT_TRUE(s.parseText(text.data(), text.size()));
        EXPECT_EQ(s.DialogBackground, c.stored) << c.value;
    }
    UIScheme s;
    // Names match with their exact case, and an unknown name is reported by false without touching
    // a colour.
    EXPECT_FALSE(s.setColour("dialogbackground", 0x123456));
    EXPECT_FALSE(s.setColour("NoSuchColour", 0x123456));
    EXPECT_EQ(s.DialogBackground, 0xFFFFFFFFu);
}

TEST(UISchemeTest, ReadsColoursOptionsAndFontSizes) {
    const std::string text = scheme(
        "<color DialogBackground=\"#112233\" ListRowTextColor=\"#445566\"/>\n"
        "<color DialogBackground=\"#778899\" Unknown=\"#010101\"/>\n"
        "<AppearanceOptions>\n"
        " <NavigationBar><Style>2</Style></NavigationBar>\n"
        " <List><RowMinHeight>7.5</RowMinHeight></List>\n"
        " <DefaultZoomLevel>4</DefaultZoomLevel>\n"
        " <MapViewer>\n"
        "  <StreetNameFontSize><Motorway>14</Motorway><Minor>9</Minor></StreetNameFontSize>\n"
        "  <SettlementNameFontSize>12</SettlementNameFontSize>\n"
        " </MapViewer>\n"
        "</AppearanceOptions>\n");
    UIScheme s;
    EXPECT_TRUE(s.parseText(text.data(), text.size()));
    EXPECT_EQ(s.DialogBackground, 0xFF778899u);  // the later value wins
    EXPECT_EQ(s.ListRowTextColor, 0xFF445566u);
    // Comes from the root element's attribute, not from AppearanceOptions.
    EXPECT_EQ(s.MenuButtonStyle, 3);
    EXPECT_EQ(s.Style, 2);
    EXPECT_FLOAT_EQ(s.RowMinHeight, 7.5f);
    EXPECT_EQ(s.DefaultZoomLevel, 4u);
    // Both children of StreetNameFontSize and the plain SettlementNameFontSize go into one list in
    // document order.
    ASSERT_EQ(s.fontSizes.size(), 3u);
    EXPECT_EQ(s.fontSizes[0].name, "Motorway");
    EXPECT_EQ(s.fontSizes[0].size, 14);
    EXPECT_EQ(s.fontSizes[2].name, "SettlementNameFontSize");  // plain text: the map ignores it

    std::vector<std::pair<std::string, uint16_t>> handed;
    // Handing the sizes over also empties the list, so a second call would pass on nothing.
    s.applyFontSizes([&](const std::string& name, uint16_t size) { handed.emplace_back(name, size); });
    EXPECT_EQ(handed.size(), 3u);
    EXPECT_TRUE(s.fontSizes.empty());
}

TEST(UISchemeTest, ABrokenFileKeepsWhatWasReadBeforeTheFault) {
    // The text stops with AppearanceOptions and the root still open, which makes parseText return
    // false, yet the values read up to there remain.
    const std::string cut =
        "<KVScheme><color DialogBackground=\"#123456\"/>\n<AppearanceOptions><List>"
        "<RowMinHeight>wide</RowMinHeight></List>";
    UIScheme s;
    EXPECT_FALSE(s.parseText(cut.data(), cut.size()));
    EXPECT_EQ(s.DialogBackground, 0xFF123456u);
    EXPECT_FLOAT_EQ(s.RowMinHeight, 0.0f);  // not a number

    RasterCanvas canvas(""), sixMillimetres("");
    canvas.dpi = sixMillimetres.dpi = 96;
    s.readDpi(&canvas, "x");  // not a number: the DPI stays
    EXPECT_EQ(canvas.dpi, 96);
    EXPECT_EQ(canvas.minIconSizeMm, 0.0f);
    // This canvas gets 6 mm outright and serves as the reference for the size that a minimum of 0
    // must lead to.
    sixMillimetres.minIconSizeMm = 6.0f;
    sixMillimetres.computeIconSize();
    EXPECT_EQ(canvas.iconSize, sixMillimetres.iconSize);  // the canvas falls back to 6 mm
}

TEST(UISchemeTest, FilesOfFiftyBytesOrLessAreNotRead) {
    test::TempDir dir;
    const auto write = [&](size_t size) {
        // The fixed parts take 39 and 11 characters, 50 together, so write(50) pads with no space
        // and write(51) with one. Both files are well formed and differ only in length. A size
        // below 50 would wrap the unsigned subtraction.
        std::string text = "<KVScheme><color LedOnColor=\"#123456\"/>";
        text += std::string(size - text.size() - 11, ' ') + "</KVScheme>";
        std::ofstream(dir.path() / "uischeme.xml", std::ios::binary) << text;
        EXPECT_EQ(text.size(), size);
    };
    write(50);
    UIScheme small;
    EXPECT_FALSE(small.load(dir.path().string()));
    EXPECT_EQ(small.LedOnColor, UIScheme().LedOnColor);
    write(51);
    UIScheme enough;
    EXPECT_TRUE(enough.load(dir.path().string()));
    EXPECT_EQ(enough.LedOnColor, 0xFF123456u);
    EXPECT_FALSE(enough.load(""));
}

TEST(UISchemeTest, APublishedCopyReachesNewElementsAndKeepsTheCanvas) {
    RasterCanvas canvas("");
    UIScheme::current().readDpi(&canvas, "200");
    EXPECT_EQ(canvas.dpi, 200);
    UIScheme parsed;
    parsed.setColour("DialogBackground", 0x00FF00);
    parsed.setColour("ButtonSelectedBackGroundColor", 0x0000FF);
    parsed.RowMinHeight = 10.0f;
    // Publishing replaces the values but keeps the canvas attached by readDpi above, and passes
    // RowMinHeight on to it as the minimum icon size.
    UIScheme::publish(parsed);
    EXPECT_EQ(UIScheme::current().canvas, &canvas);
    EXPECT_FLOAT_EQ(canvas.minIconSizeMm, 10.0f);
    UIComponent element;
    EXPECT_EQ(element.backgroundColour, 0xFF00FF00u);
    EXPECT_EQ(element.selectionColour, 0xFF0000FFu);
    // The current scheme outlives this test while the canvas is a local, so the pointer must be
    // cleared or later users would follow a dangling one.
    UIScheme::publish(UIScheme());
    UIScheme::current().canvas = nullptr;
}

}  // namespace
}  // namespace korvel
