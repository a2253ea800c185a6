/*
 * Checks the built-in colours of a MapScheme, what an XML template changes in them, and how a
 * LodTable picks its base width. loadText writes colours straight into the scheme but leaves
 * appearance options in the scheme's own list. readAppearanceOptions then carries that list into a
 * table, and the table takes a new width into widthBase when setMode or setDemo is called. A test
 * that follows an option through to widthBase therefore has to load, read and change a flag, in
 * that order. Each test builds its own scheme or table, so none depends on another's changes.
 */
#include "render/LodTable.h"
#include "render/MapScheme.h"
#include "render/SchemeLoader.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel::test {
namespace {

// Pads a template beyond the 50 bytes below which files are not read.
std::string scheme(const std::string& body) {
    // The text before the root is 52 bytes long, so even an empty body passes the size limit.
    return "<?xml version=\"1.0\"?>\n<!-- map template, padded -->\n<KVScheme>" + body + "</KVScheme>";
}

TEST(SchemeTest, BuiltInColours) {
    MapScheme s;
    EXPECT_EQ(s.areaLayers[0].fill, 0xFFB3C6D4u);
    EXPECT_EQ(s.roadClasses[0].fill, 0xFFF2935Du);
    EXPECT_EQ(s.roadClasses[0].border, 0xFFBF6219u);
    EXPECT_EQ(s.roadLabels[1].border, 0xFFFCFCCCu);
    EXPECT_EQ(s.maneuver[1].fill, 0xFF00F800u);
    const uint32_t scalars[] = {0xFF21D2FF, 0xFF999999, 0xFF818181, 0xFF88919D,
                                0xFF818181, 0xFFFFFF32, 0xFF88919D, 0xFFFFFF32};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.scalars[i].fill, scalars[i]) << i;
    EXPECT_EQ(s.areaLayers[18].fill, 0u);  // no style names layer 18
}

TEST(SchemeTest, TemplateCases) {
    struct Case {
        const char* what;
        std::string text;
        bool loaded;
        uint32_t frc3Fill, frc3Border;
    };
    // Colours are applied while the text is being read and are not taken back on failure: the
    // unclosed root returns false, yet its fill has changed. A wrong root changes nothing. Values
    // with six digits get alpha FF, so #123456 becomes 0xFF123456.
    const Case cases[] = {
        {"fill only: border reset to 0, then opaque", scheme("<color Frc3=\"#123456\"/>"), true, 0xFF123456,
         0xFF000000},
        {"border after the fill", scheme("<color Frc3=\"#123456\" border=\"#654321\"/>"), true, 0xFF123456, 0xFF654321},
        {"border before the fill is lost", scheme("<color border=\"#654321\" Frc3=\"#123456\"/>"), true, 0xFF123456,
         0xFF000000},
        {"explicit alpha kept", scheme("<color Frc3=\"#80123456\"/>"), true, 0x80123456, 0xFF000000},
        {"malformed value ignored", scheme("<color Frc3=\"red\"/>"), true, 0xFFFEF483, 0xFFD6A35D},
        {"colour outside the root ignored",
         "<?xml version=\"1.0\"?><color Frc3=\"#123456\"/><KVScheme><!-- padding padding --></KVScheme>", true,
         0xFFFEF483, 0xFFD6A35D},
        {"wrong root", "<?xml version=\"1.0\"?><Scheme><color Frc3=\"#123456\"/><!-- pad --></Scheme>", false,
         0xFFFEF483, 0xFFD6A35D},
        {"unclosed root", "<?xml version=\"1.0\"?><KVScheme><color Frc3=\"#123456\"/><!-- padding -->", false,
         0xFF123456, 0xFF000000},
    };
    for (const Case& c : cases) {
        MapScheme s;
        EXPECT_EQ(SchemeLoader::loadText(s, c.text), c.loaded) << c.what;
        EXPECT_EQ(s.roadClasses[3].fill, c.frc3Fill) << c.what;
        EXPECT_EQ(s.roadClasses[3].border, c.frc3Border) << c.what;
    }
}

TEST(SchemeTest, ScalarVariableReachesOnlyTheFirstScalar) {
    MapScheme s;
    ASSERT_TRUE(SchemeLoader::loadText(s, scheme("<color ScalarVariable=\"#010203\"/>")));
    EXPECT_EQ(s.scalars[0].fill, 0xFF010203u);
    EXPECT_EQ(s.scalars[1].fill, 0xFF999999u);
}

TEST(SchemeTest, AppearanceOptionsLaterWins) {
    MapScheme s;
    ASSERT_TRUE(SchemeLoader::loadText(
        s, scheme("<AppearanceOptions map=\"7\" navigation=\"x\"/><AppearanceOptions map=\"9\" imagery=\"4\"/>")));
    // The value "x" is no number, so navigationWidth keeps its default of 20 while the other two
    // widths change.
    LodTable t = LodTable::normalDefaults();
    SchemeLoader::readAppearanceOptions(s, &t);
    EXPECT_EQ(t.mapWidth, 9u);
    EXPECT_EQ(t.navigationWidth, 20u);
    EXPECT_EQ(t.imageryWidth, 4u);
    EXPECT_EQ(t.widthBase, 15u);  // taken only at the next change of the flags
    t.setMode(false);
    EXPECT_EQ(t.widthBase, 9u);
    SchemeLoader::readAppearanceOptions(s, nullptr);  // ignored
}

TEST(SchemeTest, ShortTextIsNotReadAndClearsOptions) {
    MapScheme s;
    // An option left from before shows that a refused text still empties the list.
    s.options.push_back({"map", 3});
    const std::string fifty = "<KVScheme><color Frc3=\"#123456\"/></KVScheme>      ";
    ASSERT_EQ(fifty.size(), 50u);
    EXPECT_FALSE(SchemeLoader::loadText(s, fifty));
    EXPECT_TRUE(s.options.empty());
    EXPECT_EQ(s.roadClasses[3].fill, 0xFFFEF483u);
    // One space more makes 51 bytes, the shortest text that is read.
    EXPECT_TRUE(SchemeLoader::loadText(s, fifty + " "));
    EXPECT_EQ(s.roadClasses[3].fill, 0xFF123456u);
    EXPECT_FALSE(SchemeLoader::load(s, "/nonexistent/template.xml"));
}

TEST(LodTableTest, DefaultsAndModes) {
    const LodTable n = LodTable::normalDefaults();
    const LodTable q = LodTable::qualityDefaults();
    EXPECT_EQ(n.areaLayers[15].max, 331u);
    EXPECT_EQ(q.areaLayers[15].max, 20035u);
    EXPECT_EQ(n.roadClasses[8].max, 20u);
    EXPECT_EQ(q.roadClasses[8].max, 60u);
    EXPECT_EQ(n.placeClasses[13].max, 10u);
    EXPECT_EQ(q.placeClasses[13].max, 1u);
    EXPECT_EQ(q.roadValues[0], 0u);
    EXPECT_FALSE(n.areaLayers[16].contains(1));
    EXPECT_TRUE(n.areaLayers[16].contains(0));

    // Both flags together decide the base width: demo alone gives 20, demo with mode gives 10, and
    // mode alone gives 15.
    LodTable t = n;
    t.setDemo(true);
    EXPECT_EQ(t.widthBase, 20u);
    t.setMode(true);
    EXPECT_EQ(t.widthBase, 10u);
    t.setDemo(false);
    EXPECT_EQ(t.widthBase, 15u);
}

}  // namespace
}  // namespace korvel::test
