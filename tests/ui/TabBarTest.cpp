/*
 * Checks how a tab bar places, paints and selects its tabs. The fixture fills a vector of entries,
 * the bar points at that vector, and rebuild makes the buttons from it; setBounds then places
 * them. Tests read back rectangles, flags, paint order and the selected index. Pointer and key
 * events go straight to the bar, not through the screen, whose canvas is used for painting. After
 * a change to the entries the tests call rebuild before looking at the buttons.
 */
#include "UiFixtures.h"
#include "ui/KeyCodes.h"
#include "ui/elements/TabBar.h"

namespace korvel::test {
namespace {

class TabBarTest : public UiTest {
protected:
    // Clearing frees the entries of an earlier call while the bar still points at the vector, so
    // rebuild has to follow before the bar is used again.
    void makeTabs(int n) {
        entries.clear();
        for (int i = 0; i < n; ++i) {
            auto entry = std::make_unique<TabEntry>();
            entry->key = "tab" + std::to_string(i);
            entry->textId = 900 + i;
            entries.push_back(std::move(entry));
        }
        bar.tabList = &entries;
        bar.rebuild();
    }
    std::vector<Rect> tabRects() const {
        std::vector<Rect> out;
        for (int i = 0; i < bar.buttonCount(); ++i) out.push_back(bar.button(i)->bounds());
        return out;
    }
    void pointer(int kind, int x, int y) {
        PointerEvent event;
        event.x = x;
        event.y = y;
        bar.handlePointer(kind, event);
    }

    TestScreen screen{320, 240};
    std::vector<std::unique_ptr<TabEntry>> entries;
    // Declared after entries so that it is destroyed first, as its tabList points there.
    TabBar bar;
};

// The expected widths follow t = (w + n * o) / n in whole numbers, with neighbours sharing o
// pixels, so the step is t - o. Five tabs in 240 px with o 5 give 265 / 5 = 53 and a step of 48.
// In the last case 4 * 50 leaves 3 of 203 px, and half of that puts the first tab at x 1.
TEST_F(TabBarTest, TabsOverlapAndCentreWhenTheyFit) {
    struct Case {
        int tabs;
        Rect bar;
        Rect first;
        int step;
    };
    for (const Case& c : {
             Case{1, {0, 0, 199, 29}, {0, 0, 205, 29}, 0},   // o 5, t 205: past the right edge
             Case{5, {0, 0, 239, 29}, {0, 0, 53, 29}, 48},   // t 53, 265 wide: not centred
             Case{10, {0, 0, 299, 29}, {0, 0, 48, 29}, 43},  // t raised to 48
             Case{4, {0, 0, 202, 4}, {1, 0, 51, 4}, 50},     // o 0, t 50: centred from x 1
         }) {
        makeTabs(c.tabs);
        bar.setBounds(c.bar);
        const std::vector<Rect> rects = tabRects();
        ASSERT_EQ(int(rects.size()), c.tabs);
        EXPECT_EQ(rects[0], c.first) << c.tabs << " tabs";
        // A single tab has no neighbour to measure, so its step of 0 is not checked.
        if (c.tabs > 1) {
            EXPECT_EQ(rects[1].left - rects[0].left, c.step) << c.tabs << " tabs";
        }
    }
}

TEST_F(TabBarTest, RebuildNumbersTheEntriesAndKeepsAValidSelection) {
    makeTabs(3);
    EXPECT_EQ(entries[2]->index, 2);
    bar.selectedIndex = 2;
    bar.rebuild();
    EXPECT_EQ(bar.selectedIndex, 2);
    // An index outside the three tabs falls back to the first one.
    bar.selectedIndex = 7;
    bar.rebuild();
    EXPECT_EQ(bar.selectedIndex, 0);
    bar.tabList = nullptr;
    bar.rebuild();
    EXPECT_EQ(bar.buttonCount(), 0);
}

// Tabs overlap, so the one painted last lies over its neighbour's edge. With the first tab
// selected the order runs from right to left, with the last one from left to right.
TEST_F(TabBarTest, TheSelectedTabIsPaintedLast) {
    makeTabs(4);
    bar.setBounds(0, 200, 319, 229);
    bar.paint(screen.canvas());
    EXPECT_EQ(bar.paintOrder(), (std::vector<int>{3, 2, 1, 0}));
    // Only the field is set, with no rebuild: by the end of paint the flags must match it.
    bar.selectedIndex = 3;
    bar.paint(screen.canvas());
    EXPECT_EQ(bar.paintOrder(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(bar.button(3)->hasFlag(kFlagSelected));
    EXPECT_FALSE(bar.button(0)->hasFlag(kFlagSelected));
}

TEST_F(TabBarTest, PenSelectsAtPressAndDropsThePressedLookOffTheTab) {
    makeTabs(4);
    bar.setBounds(0, 200, 319, 229);
    const Rect tab2 = bar.button(2)->bounds();
    // With a bar 30 high, neighbours share 5 px, so 10 px in is clear of tab 1.
    pointer(kPointerPress, tab2.left + 10, 210);
    EXPECT_EQ(bar.selectedIndex, 2);
    EXPECT_TRUE(bar.button(2)->hasFlag(kFlagPressed));
    EXPECT_FALSE(bar.button(0)->hasFlag(kFlagSelected));
    // Far above the bar, whose top is 200: the pressed look goes but the selection made at the
    // press stays.
    pointer(kPointerMove, tab2.left + 10, 100);
    EXPECT_EQ(bar.selectedIndex, 2);
    EXPECT_FALSE(bar.button(2)->hasFlag(kFlagPressed));
    EXPECT_TRUE(bar.button(2)->hasFlag(kFlagSelected));
    // A release on another tab that was never pressed keeps the selection.
    pointer(kPointerRelease, bar.button(0)->bounds().left + 5, 210);
    EXPECT_EQ(bar.selectedIndex, 2);
}

TEST_F(TabBarTest, ArrowKeyPressesMoveTheSelectionWithinTheTabs) {
    makeTabs(3);
    bar.setBounds(0, 200, 319, 229);
    bar.handleEvent(kEventKindKeyDown, ENKey_Left);
    EXPECT_EQ(bar.selectedIndex, 0);
    // Sent while a tab to the right is free, so a release that moved the selection would show.
    bar.handleEvent(kEventKindKeyUp, ENKey_Right);
    EXPECT_EQ(bar.selectedIndex, 0);
    bar.handleEvent(kEventKindKeyDown, ENKey_Right);
    bar.handleEvent(kEventKindKeyDown, ENKey_Right);
    // One press more than there are tabs to move to: the selection stops at 2 and does not wrap.
    bar.handleEvent(kEventKindKeyDown, ENKey_Right);
    EXPECT_EQ(bar.selectedIndex, 2);
    EXPECT_TRUE(bar.button(2)->hasFlag(kFlagSelected));
    EXPECT_FALSE(bar.button(1)->hasFlag(kFlagSelected));
}

TEST_F(TabBarTest, TabsShowTheirCaptionOrTheirIcon) {
    loadTexts({{900, "Store"}});
    makeTabs(2);
    entries[1]->iconName = "cart";
    entries[1]->iconFolder = "shop";
    // makeTabs has already built the buttons, so the icon names set since need another rebuild.
    bar.rebuild();
    // The icon size is the canvas's of the stack the bar's dialog is shown on.
    auto* holder = new ProbeDialog("TabHolder");
    holder->addChild(&bar);
    screen.show(holder);
    screen.canvas().iconStep = 24;
    bar.setBounds(0, 200, 319, 239);  // 40 high: radius 13, icons up to 27
    EXPECT_TRUE(bar.button(0)->caption.isVisible());
    EXPECT_EQ(bar.button(0)->caption.text(), "Store");
    EXPECT_EQ(bar.button(0)->icon(), nullptr);
    EXPECT_FALSE(bar.button(1)->caption.isVisible());  // text 901 is not in the table
    ASSERT_NE(bar.button(1)->icon(), nullptr);
    EXPECT_EQ(bar.button(1)->iconSize(), 24);
    EXPECT_EQ(bar.button(1)->cornerRadius(), 13);
}

}  // namespace
}  // namespace korvel::test
