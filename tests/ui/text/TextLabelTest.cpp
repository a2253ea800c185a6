/*
 * Checks when a label's text turns into a marquee, how ticks scroll it and where painting puts it.
 * The fixture adds its label to the test dialog, which gives it a font to measure with and enters
 * it among the tick receivers. The tests then call onTick themselves, so scrolling advances only
 * as far as they drive it. Selecting the label starts the pause before the scroll, and a new text
 * or new bounds put it back to the start. A last case covers the caption that tells its members of
 * changes.
 */
#include "fakes/FakeToolkitEnvironment.h"
#include "graphics/text/Font.h"
#include "support/hosts/TestHosts.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIComponent.h"
#include "ui/text/CaptionLabel.h"
#include "ui/text/TextLabel.h"
#include "ui/text/TextScreen.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvel {
namespace {

struct TextLabelTest : ::testing::Test {
    TextLabelTest() {
        // Set before any bounds, because a label without a size takes one from its first height.
        label.fontSize = 16;
        screen.dialog->addChild(&label);
    }
    int widthOf(const char* text) {
        // The face measures at whatever size was last set on it, so the label's own size is set
        // first.
        label.font->setPixelSize(label.fontSize);
        return label.font->textWidth(text, false, true);
    }
    // Ticks until the marquee starts scrolling; the count of ticks.
    int ticksOfPause() {
        int ticks = 0;
        // The limit of 100 ends the loop for a label that never starts to scroll.
        while (!label.isScrolling() && ticks < 100) {
            label.onTick();
            ++ticks;
        }
        return ticks;
    }
    // Declared before the label, so the dialog still exists when the label leaves it on
    // destruction.
    test::TextScreen screen;
    TextLabel label;
};

TEST_F(TextLabelTest, AMarqueeOnlyWhenWiderThanTheLabel) {
    const int width = widthOf("Rotterdam");
    // Edges are inclusive, so this label is exactly as wide as its text and needs no marquee; one
    // pixel less below turns it on.
    label.setBounds(10, 10, 10 + width - 1, 40);
    label.setText("Rotterdam");
    EXPECT_FALSE(label.isMarquee());
    EXPECT_EQ(*label.displayText(), "Rotterdam");
    label.setBounds(10, 10, 10 + width - 2, 40);
    EXPECT_TRUE(label.isMarquee());
    // The text is shown twice with three spaces between, so the scroll runs from its end straight
    // into its beginning.
    EXPECT_EQ(*label.displayText(), "Rotterdam   Rotterdam");
}

TEST_F(TextLabelTest, TheMarqueePausesTwoSecondsThenRunsThroughTheTextOnce) {
    label.setBounds(0, 0, 30, 20);
    label.setText("Amsterdam!");  // 10 characters
    ASSERT_TRUE(label.isMarquee());
    for (int i = 0; i < 50; ++i) label.onTick();  // not selected: never moves
    EXPECT_EQ(label.scrollOffset(), 0);
    EXPECT_FALSE(label.isScrolling());

    label.select();
    // 90 ms per tick: the 22nd tick passes 2000 ms.
    EXPECT_EQ(ticksOfPause(), 22);
    std::vector<int> offsets{label.scrollOffset()};
    while (label.isScrolling()) {
        label.onTick();
        offsets.push_back(label.scrollOffset());
    }
    // 10 characters and 3 spaces make 13 steps, so the offsets run from 0 to 13. At 13 the second
    // copy stands where the first began, so going back to 0 shows no jump.
    std::vector<int> expected(14);
    for (int i = 0; i < 14; ++i) expected[size_t(i)] = i;
    expected.push_back(13);  // the step that ends the run keeps the offset
    EXPECT_EQ(offsets, expected);
    EXPECT_EQ(ticksOfPause(), 22);
    EXPECT_EQ(label.scrollOffset(), 0);

    label.onTick();
    // The label is one step into its run here; the tick after deselecting puts it back to the
    // start.
    label.deselect();
    label.onTick();
    EXPECT_EQ(label.scrollOffset(), 0);
    EXPECT_FALSE(label.isScrolling());
}

TEST_F(TextLabelTest, OnlyANewTextOrNewBoundsRestartTheMarquee) {
    label.setBounds(0, 0, 30, 20);
    label.setText("Amsterdam!");
    label.select();
    ticksOfPause();
    label.onTick();
    label.onTick();
    ASSERT_EQ(label.scrollOffset(), 2);
    // Setting the same text again must not disturb a running marquee.
    label.setText("Amsterdam!");
    label.setText(nullptr);  // an absent text keeps the one there is
    EXPECT_EQ(label.scrollOffset(), 2);
    label.setText("Rotterdam!");
    EXPECT_EQ(label.scrollOffset(), 0);
    EXPECT_FALSE(label.isScrolling());
    ticksOfPause();
    label.onTick();
    label.setBounds(0, 0, 31, 20);
    EXPECT_EQ(label.scrollOffset(), 0);

    TextLabel fresh;
    // With no earlier text to keep, an absent text reads as an empty one.
    fresh.setText(nullptr);
    EXPECT_EQ(fresh.text(), std::string());
}

TEST_F(TextLabelTest, FontSizeComesFromTheFirstHeightOnly) {
    TextLabel sized;
    // A height of 20 gives size 14, and the doubled height below no longer changes it.
    sized.setBounds(0, 0, 99, 19);
    EXPECT_EQ(sized.fontSize, 14);
    sized.setBounds(0, 0, 99, 39);
    EXPECT_EQ(sized.fontSize, 14);
}

TEST_F(TextLabelTest, TheLabelJoinsItsDialogsTicksAndLeavesThemWhenDestroyed) {
    // A reference to the dialog's live list, so the later counts see labels come and go.
    const auto& receivers = screen.dialog->tickReceivers();
    EXPECT_NE(std::find(receivers.begin(), receivers.end(), &label), receivers.end());
    {
        TextLabel passing;
        screen.dialog->addChild(&passing);
        EXPECT_EQ(receivers.size(), 2u);
    }
    EXPECT_EQ(receivers.size(), 1u);
    // A row that takes its labels out before it is deleted: they leave the
    // ticks as they leave the row, which still hangs in the dialog.
    {
        UIComponent row;
        TextLabel inRow;
        row.addChild(&inRow);
        screen.dialog->addChild(&row);
        EXPECT_EQ(receivers.size(), 2u);
        row.removeAllChildren();
        EXPECT_EQ(receivers.size(), 1u) << "a label out of its row is no longer ticked";
        // The row is a local object, so the dialog has to let go of it before the block ends.
        screen.dialog->removeChild(&row);
    }
    EXPECT_EQ(receivers.size(), 1u);
}

TEST_F(TextLabelTest, PlacementLeftRightToLeftAndCentred) {
    struct Case {
        const char* what;
        const char* text;
        bool rightToLeft;
        bool centred;
    };
    const Case cases[] = {
        {"left to right", "Bern", false, false},
        {"right to left", "Bern", true, false},
        {"centred ignores right to left", "Bern", true, true},
        {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", true, false},
        {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", true, false},
    };
    for (const Case& c : cases) {
        test::FakeToolkitEnvironment host;
        host.rtl = c.rightToLeft;
        setToolkitEnvironment(&host);
        TextLabel placed;
        screen.dialog->addChild(&placed);  // takes the face of the screen's canvas
        placed.fontSize = 16;
        placed.colour = 0xFFFFFFFF;
        placed.centred = c.centred;
        placed.setBounds(40, 50, 239, 79);
        placed.setText(c.text);
        // The normal environment returns before painting, so the label must have taken up its
        // direction by now. It also has to return before the fake goes out of scope.
        setToolkitEnvironment(&test::testHosts().environment);
        screen.wipe();
        placed.paint(screen.canvas());
        const auto ink = screen.ink();
        ASSERT_TRUE(ink.any()) << c.what;
        const int width = ink.right - ink.left + 1;
        if (c.centred) {
            // The middle of the columns 40 to 239, halves dropped.
            EXPECT_NEAR((ink.left + ink.right) / 2, 139, 2) << c.what;
        } else if (c.rightToLeft) {
            EXPECT_NEAR(ink.right, 239, 2) << c.what;
        } else {
            EXPECT_NEAR(ink.left, 41, 2) << c.what;
        }
        // The ink must be much narrower than the 200 pixel label, or the checks of one edge would
        // prove little.
        EXPECT_LT(width, 100) << c.what;
    }
}

TEST_F(TextLabelTest, PaintingStaysInTheColumnsButMayOverflowVertically) {
    label.fontSize = 40;
    label.colour = 0xFFFFFFFF;
    label.setBounds(50, 100, 90, 109);  // 10 px high for a 40 px font
    label.setText("Wagga Wagga");
    label.select();
    ticksOfPause();
    // One step of scrolling moves the start of the text out to the left, so clipping is tested on
    // both sides.
    label.onTick();
    screen.wipe();
    label.paint(screen.canvas());
    const auto ink = screen.ink();
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 90);
    // The ink may start above the label's top at 100; clipping it there would cut the tall
    // letters.
    EXPECT_LT(ink.top, 100);
}

TEST(CaptionLabel, AnAbsentTextIsEmptyAndMembersHearOfChanges) {
    struct Member : UIObject {
        void update() override { ++updates; }
        int updates = 0;
    };
    CaptionLabel caption;
    EXPECT_FALSE(caption.text().has_value());
    caption.setText(nullptr);
    EXPECT_EQ(caption.text(), std::string());
    Member a;
    caption.join(&a);
    caption.setText("Park");
    caption.notifyMembers();
    // Exactly one update: setText alone tells nobody, and notifyMembers does.
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(caption.text(), std::string("Park"));
}

}  // namespace
}  // namespace korvel
