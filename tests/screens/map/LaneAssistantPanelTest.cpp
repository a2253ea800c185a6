/*
 * Checks how the lane assistant turns lane sets into sign columns, texts and colours, and that it
 * paints them. The helpers build records, put them into sets and hand those to the fixture's list,
 * which the LaneInfo points to. After changing the list a test calls setLaneInfo(), which chooses
 * the detailed or simplified form, lays out the columns and reports whether there is anything to
 * show. The columns refer back to the sets and records, so these must outlive their use by the
 * panel.
 */
#include "fakes/FakeToolkitEnvironment.h"
#include "screens/map/LaneAssistantPanel.h"
#include "support/hosts/TestHosts.h"

#include "datafile/PageCache.h"
#include "graphics/text/Font.h"
#include "mapdata/ShieldLibrary.h"
#include "support/DeviceFixture.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/TextScreen.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>

namespace korvel {
namespace {

// The ids the signs carry, with the names they resolve to; the tests refer to them by number.
const std::map<uint32_t, std::string> kNames = {{1, "A 13"}, {2, "Vaduz"}, {3, "12"}, {4, "Feldkirch"}, {5, "Chur"}};

// Builds one sign with its name ids in the list that fits its kind: list 0 with its flag for a
// shield, list 4 for the rest.
std::unique_ptr<LaneSignRecord> sign(uint8_t kind, std::vector<uint32_t> ids, uint8_t compass = 0) {
    // The kind sits above the two lowest bits of the packed word, so kind 3 would be packed as 12.
    // The braces widen it to 32 bits before the shift.
    auto r = std::make_unique<LaneSignRecord>(LaneSignRecord::unpack(uint32_t{kind} << 2));
    r->compass = compass;
    if (kind == kSignShield) {
        r->lists[0] = std::move(ids);
        r->listFlags = 1;
    } else {
        r->lists[4] = std::move(ids);
    }
    r->valueCount = 1;
    return r;
}

// Builds a set whose shield and text counts agree with its records. One flag sets both usedByRoute
// and highlighted.
std::unique_ptr<LaneSetRecord> laneSet(std::vector<uint8_t> arrows,
                                       std::vector<std::unique_ptr<LaneSignRecord>> records, bool used = false) {
    auto set = std::make_unique<LaneSetRecord>();
    set->arrows = std::move(arrows);
    for (auto& r : records) {
        // Each comparison adds 0 or 1. The type has to be read before the move below, which leaves
        // r null.
        set->shieldRecords += r->type == kSignTypeShield;
        set->textRecords += r->type == kSignTypeText;
        set->records.push_back(std::move(r));
    }
    set->usedByRoute = used;
    set->highlighted = used;
    return set;
}

// Collects one or two records by moving them. A braced vector would not compile here, because
// initializer lists copy their elements and unique_ptr cannot be copied.
std::vector<std::unique_ptr<LaneSignRecord>> records(std::unique_ptr<LaneSignRecord> a,
                                                     std::unique_ptr<LaneSignRecord> b = nullptr) {
    std::vector<std::unique_ptr<LaneSignRecord>> list;
    list.push_back(std::move(a));
    if (b) list.push_back(std::move(b));
    return list;
}

struct LaneAssistantPanelTest : ::testing::Test {
    LaneAssistantPanelTest() {
        setToolkitEnvironment(&host);
        // A pointer to the fixture's list, so sets added later are visible through info without
        // assigning it again.
        info.sets = &sets;
        info.nameOf = [](uint32_t id) {
            const auto at = kNames.find(id);
            // An unknown id gives an empty name instead of failing.
            return at == kNames.end() ? std::string() : at->second;
        };
        // Box edges are inclusive: 10 to 309 is 300 pixels wide. The first box holds the detailed
        // columns, the second lies below it.
        panel.setLayoutBoxes({10, 10, 309, 129}, {10, 140, 309, 169});
        screen.dialog->addChild(&panel);  // the panel draws with its stack's canvas
    }
    // Takes host out of use before it is destroyed along with the fixture.
    ~LaneAssistantPanelTest() override { setToolkitEnvironment(&test::testHosts().environment); }

    // Appends to what is already there. Each set has two lanes, the shield "A 13" and the text
    // "Vaduz", and the first one added by a call is the set on the route.
    void addSets(int count) {
        for (int i = 0; i < count; ++i)
            sets.push_back(laneSet({1, 2}, records(sign(kSignShield, {1}), sign(0, {2})), i == 0));
    }

    test::TextScreen screen{320, 240};
    test::FakeToolkitEnvironment host;
    LaneSetRecords sets;
    LaneInfo info;
    LaneAssistantPanel panel;
};

// Exactly two sets give the detailed form with a column for each. One set, three sets, the user's
// choice or a forced update give the simplified form with one column.
TEST_F(LaneAssistantPanelTest, ModeFollowsTheLaneSetsAndTheSetting) {
    struct Case {
        const char* what;
        int sets;
        bool chosen;
        bool force;
        int mode;
        size_t columns;
    };
    const Case cases[] = {
        {"one set", 1, false, false, LaneAssistantPanel::kSimplified, 1},
        {"two sets", 2, false, false, LaneAssistantPanel::kDetailed, 2},
        {"three sets", 3, false, false, LaneAssistantPanel::kSimplified, 1},
        {"two sets, simplified chosen", 2, true, false, LaneAssistantPanel::kSimplified, 1},
        {"two sets, forced", 2, false, true, LaneAssistantPanel::kSimplified, 1},
    };
    for (const Case& c : cases) {
        // This destroys the records the panel's columns still refer to, so the panel must not be
        // read again until setLaneInfo() has rebuilt them.
        sets.clear();
        addSets(c.sets);
        panel.simplifiedChosen = c.chosen;
        panel.setLaneInfo(&info);
        // Forcing comes after the normal build, so it has to turn a detailed panel into a
        // simplified one.
        if (c.force) panel.update(true);
        EXPECT_EQ(panel.mode(), c.mode) << c.what;
        EXPECT_EQ(panel.columns().size(), c.columns) << c.what;
    }
}

TEST_F(LaneAssistantPanelTest, OneDetailedColumnFallsBackToTheSimplifiedForm) {
    addSets(1);
    // The second set has no lane arrows: its column is dropped.
    sets.push_back(laneSet({}, records(sign(0, {4}))));
    EXPECT_TRUE(panel.setLaneInfo(&info));
    EXPECT_EQ(panel.mode(), LaneAssistantPanel::kSimplified);
    ASSERT_EQ(panel.columns().size(), 1u);
    // The remaining column points to the route's own set, not to a copy.
    EXPECT_EQ(panel.columns()[0].set, sets[0].get());
}

TEST_F(LaneAssistantPanelTest, NothingIsShownWithoutLanesOrBoxes) {
    EXPECT_FALSE(panel.setLaneInfo(nullptr));
    EXPECT_FALSE(panel.setLaneInfo(&info));  // no lane sets
    addSets(2);
    // With inclusive edges, 0 to -1 is a width and height of zero, so there is no room for either
    // form.
    panel.setLayoutBoxes({0, -1, 0, -1}, {0, -1, 0, -1});
    EXPECT_FALSE(panel.setLaneInfo(&info));
    // The simplified form needs the set the route uses.
    panel.setLayoutBoxes({10, 10, 309, 129}, {10, 140, 309, 169});
    sets[0]->usedByRoute = false;
    // One set remains and it is off the route. A single set calls for the simplified form, which
    // then has nothing to show.
    sets.pop_back();
    EXPECT_FALSE(panel.setLaneInfo(&info));
}

TEST_F(LaneAssistantPanelTest, SignpostTextsComeFromTheRouteSet) {
    // Road text from the exit, sign text from the destination; the compass
    // word of the third record is all that is left for it.
    std::vector<std::unique_ptr<LaneSignRecord>> list;
    list.push_back(sign(kSignExit, {3}));
    list.push_back(sign(0, {2}));
    list.push_back(sign(4, {5}, 3));
    list.push_back(sign(kSignShield, {1}));
    // The set on the route, and the source of all four texts. "Chur" from the third record stays
    // unused because "Vaduz" already fills the sign text.
    sets.push_back(laneSet({1, 1}, std::move(list), true));
    // Off the route: neither "Feldkirch" nor its compass value may turn up in the texts.
    sets.push_back(laneSet({3}, records(sign(0, {4}, 1))));
    ASSERT_TRUE(panel.setLaneInfo(&info));
    EXPECT_EQ(panel.mode(), LaneAssistantPanel::kDetailed);
    EXPECT_EQ(panel.roadText(), "12");
    EXPECT_EQ(panel.signText(), "Vaduz");
    EXPECT_EQ(panel.compassText(), "South");
    EXPECT_EQ(panel.shieldText(), "A 13");
    panel.clear();
    // Each text is empty as an optional after clear(), not merely an empty string.
    EXPECT_FALSE(panel.roadText() || panel.signText() || panel.compassText() || panel.shieldText());
}

// Several columns or the 0x20 bit mark the exit at 270 degrees, and no maneuver bits mark it at
// 315. With another maneuver, such as 0x4, the exit is unmarked and moves behind the shield.
TEST_F(LaneAssistantPanelTest, ExitMarkFollowsColumnsAndManeuver) {
    struct Case {
        const char* what;
        int sets;
        uint32_t flags;
        bool marked;
        int angle;
        bool last;
    };
    const Case cases[] = {
        {"several columns", 2, 0, true, 270, false},
        {"one column, exit maneuver", 1, 0x20, true, 270, false},
        {"one column, no maneuver bits", 1, 0, true, 315, false},
        {"one column, a turn maneuver", 1, 0x4, false, 0, true},
    };
    for (const Case& c : cases) {
        sets.clear();
        for (int i = 0; i < c.sets; ++i)
            sets.push_back(laneSet({1}, records(sign(kSignExit, {3}), sign(kSignShield, {1})), i == 0));
        // Set before setLaneInfo(), since the marks are worked out while the columns are built.
        info.maneuverFlags = c.flags;
        ASSERT_TRUE(panel.setLaneInfo(&info)) << c.what;
        const auto& elements = panel.columns()[0].elements;
        ASSERT_EQ(elements.size(), 2u) << c.what;
        // A marked exit leads the column and an unmarked one ends it, so the case says at which
        // end to look.
        const auto& exit = c.last ? elements.back() : elements.front();
        EXPECT_EQ(exit.record->kind, kSignExit) << c.what;
        EXPECT_EQ(exit.marked, c.marked) << c.what;
        EXPECT_EQ(exit.angle, c.angle) << c.what;
        if (c.last) {
            EXPECT_GT(exit.box.left, elements.front().box.left) << c.what;
        }
    }
}

TEST_F(LaneAssistantPanelTest, ExitMarkIsAnArrowTurnedToItsAngle) {
    // Marked at 270 degrees the arrow points left: its head stands well
    // above and below its shaft, where a bare stroke would be a thin line.
    for (int i = 0; i < 2; ++i)
        sets.push_back(laneSet({1}, records(sign(kSignExit, {3}), sign(kSignShield, {1})), i == 0));
    ASSERT_TRUE(panel.setLaneInfo(&info));
    const auto& exit = panel.columns()[0].elements.front();
    ASSERT_TRUE(exit.marked);
    ASSERT_GE(exit.imageSize, 6);
    // Clears the screen so that the white pixels counted below come from this paint alone.
    screen.wipe();
    panel.paint(screen.canvas());
    // Repeats the panel's spacing to find the image: at a size of 40 the margin is 12 and the
    // image starts 6 pixels inside the box; sizes up to 20 use the minimum of 6.
    const int margin = std::max(6, exit.imageSize * 30 / 100);
    const int left = exit.box.left + margin / 2, top = exit.fixedBottom - exit.imageSize;
    // Starting values the wrong way round: if no white pixel is found, highest stays above lowest
    // and the check after the loop fails.
    int highest = INT_MAX, lowest = INT_MIN;
    for (int y = top; y < top + exit.imageSize; ++y)
        for (int x = left; x < left + exit.imageSize; ++x)
            if (screen.pixel(x, y) == 0xFFFF) {
                highest = std::min(highest, y);
                lowest = std::max(lowest, y);
            }
    ASSERT_LE(highest, lowest) << "no exit mark drawn";
    // Rows are counted inclusively, so white from row 20 to row 39 is 20 rows.
    EXPECT_GE(lowest - highest + 1, exit.imageSize / 2);
}

TEST_F(LaneAssistantPanelTest, ColoursOfSetsOffTheRouteAreDimmed) {
    // The three weighted parts and a base of 51 give one grey for all channels: 202 is CA. Black
    // keeps the base alone, 51 or 33 in hex, and the alpha is unchanged.
    EXPECT_EQ(LaneAssistantPanel::dimColour(0xFFFFFFFF), 0xFFCACACAu);  // 45 + 91 + 15 + 51
    EXPECT_EQ(LaneAssistantPanel::dimColour(0xFF000000), 0xFF333333u);
    EXPECT_EQ(LaneAssistantPanel::dimColour(0xFF1C64B4), 0xFF666666u);  // 5 + 36 + 10 + 51 = 102
    addSets(2);
    ASSERT_TRUE(panel.setLaneInfo(&info));
    const auto& off = panel.columns()[1];
    EXPECT_EQ(off.fill, LaneAssistantPanel::dimColour(UIScheme::current().SignPostActiveBkgColor));
    for (const auto& e : off.elements) {
        EXPECT_TRUE(e.dim);
        EXPECT_EQ(e.cornerRadius, 0);
    }
    // The route's shield keeps the full blue whose dimmed value was checked above.
    EXPECT_EQ(panel.columns()[0].elements[0].fill, 0xFF1C64B4u);
}

TEST_F(LaneAssistantPanelTest, ShieldsAreMeasuredByTheirOwnText) {
    // Without a library shield a short number is not widened to a sample:
    // two shields differ by exactly the widths of their texts.
    sets.push_back(laneSet({1}, records(sign(kSignShield, {3}), sign(kSignShield, {1})), true));
    // A second set with lanes, so that the panel takes the detailed form.
    sets.push_back(laneSet({1}, records(sign(0, {2}))));
    ASSERT_TRUE(panel.setLaneInfo(&info));
    const auto& elements = panel.columns()[0].elements;
    ASSERT_EQ(elements.size(), 2u);
    Font* font = regularFace(&screen.canvas(), elements[0].pixelSize);
    ASSERT_NE(font, nullptr);
    // The size is set explicitly so that the widths below are measured as the panel measured them.
    font->setPixelSize(elements[0].pixelSize);
    // Taking the difference cancels the padding both shields share, leaving just the two text
    // widths.
    EXPECT_EQ(elements[1].width - elements[0].width,
              font->textWidth("A 13", false, true) - font->textWidth("12", false, true));
    EXPECT_EQ(elements[0].textOffset, 0);
    EXPECT_LT(elements[0].box.right, elements[1].box.left);
}

TEST_F(LaneAssistantPanelTest, LibraryShieldsAreMeasuredByASampleAndTakeTheLibrarysColours) {
    // Declared ahead of the library and so destroyed after it.
    ScopedPageCache pageCache;
    test::DeviceFixture device;
    test::FixtureShield colours;
    colours.kind = 1;
    test::FixtureShield drawn;
    drawn.words[0] = 0x00AA00;  // the value: the text colour
    drawn.width = 40;
    drawn.height = 20;
    ShieldLibrary library;
    // The position in this list is the shield id: 0 is the colour set, 1 the drawn shield.
    ASSERT_TRUE(library.load(device.writeShieldLibrary({colours, drawn})));
    panel.shieldLibrary = &library;
    auto shield = [](uint32_t nameId, uint32_t shieldId) {
        auto r = sign(kSignShield, {nameId});
        r->shieldId = shieldId;
        return r;
    };
    // Road numbers "12" (shield of the library), "A 13" (library) and "12"
    // (a colour set: no drawn shield) on the route's set; "A 13" off it.
    sets.push_back(laneSet({1}, records(shield(3, 1), shield(1, 1)), true));
    sets.back()->records.push_back(shield(3, 0));
    // The record was added past laneSet(), which does the counting, so the count is raised by hand
    // to match.
    sets.back()->shieldRecords += 1;
    sets.push_back(laneSet({1}, records(shield(1, 1))));
    ASSERT_TRUE(panel.setLaneInfo(&info));
    ASSERT_EQ(panel.columns().size(), 2u);
    const auto& elements = panel.columns()[0].elements;
    ASSERT_EQ(elements.size(), 3u);
    Font* font = regularFace(&screen.canvas(), elements[0].pixelSize);
    ASSERT_NE(font, nullptr);
    font->setPixelSize(elements[0].pixelSize);
    // What an element should be: drawn from the library or not, the text its width is measured by,
    // and how many gaps are added to that width.
    struct Expect {
        bool library;
        const char* measured;
        int gaps;
    };
    // The library shield for "12" is measured by the sample "444", while "A 13" is measured by its
    // own text. The plain "12" takes its own width plus a gap on either side.
    const Expect expected[] = {{true, "444", 0}, {true, "A 13", 0}, {false, "12", 2}};
    // The free pixels between two inclusive boxes: edges at 49 and 54 leave 4.
    const int gap = elements[1].box.left - elements[0].box.right - 1;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(elements[i].libraryShield, expected[i].library) << i;
        EXPECT_EQ(elements[i].width, font->textWidth(expected[i].measured, false, true) + expected[i].gaps * gap) << i;
        EXPECT_FALSE(elements[i].dim) << i;
    }
    // The library's colour 00AA00 comes back with full alpha added.
    EXPECT_EQ(elements[0].textColour, 0xFF00AA00u);
    EXPECT_EQ(elements[2].fill, 0xFF1C64B4u);
    const auto& offRoute = panel.columns()[1].elements;
    ASSERT_EQ(offRoute.size(), 1u);
    // Being off the route dims a library shield but does not replace it with a plain one.
    EXPECT_TRUE(offRoute[0].libraryShield);
    EXPECT_TRUE(offRoute[0].dim);
    screen.wipe();
    panel.paint(screen.canvas());
    EXPECT_TRUE(screen.ink().any());
    // The library is local to this test while the panel belongs to the fixture, so the pointer is
    // dropped before the library is destroyed.
    panel.shieldLibrary = nullptr;
}

TEST_F(LaneAssistantPanelTest, DetailedColumnsArePainted) {
    addSets(2);
    ASSERT_TRUE(panel.setLaneInfo(&info));
    screen.wipe();
    panel.paint(screen.canvas());
    const auto ink = screen.ink();
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 309);
    // The ink ends inside the upper box, so nothing is drawn in the lower one, which starts at row
    // 140.
    EXPECT_LE(ink.bottom, 129);
}

}  // namespace
}  // namespace korvel
