// The choice selector: cycling by taps and Enter, wrap-around, the first
// selection kept, its margins, and its icon.
#include "../UiFixtures.h"
#include "ui/KeyCodes.h"
#include "ui/PointerEvent.h"
#include "ui/UIDialog.h"
#include "ui/choice/ChoiceSelector.h"

namespace korvel {
namespace {

// The three options differ in what they lack: the second names no icon, the third has no text. The
// selector is given a list of pointers, so the options are members here and stay in place for the
// whole test.
struct ChoiceSelectorTest : test::UiTest {
    ChoiceSelectorTest() {
        for (auto& o : options) pointers.push_back(&o);
    }
    // The press has to come first, since a release on its own does not cycle.
    void tap(ChoiceSelector& selector) {
        PointerEvent event;
        selector.handlePointer(kPointerPress, event);
        selector.handlePointer(kPointerRelease, event);
    }

    ChoiceOption options[3] = {{"Fastest", "fast", "info"}, {"Shortest", "short", ""}, {std::nullopt, "eco", "photo"}};
    std::vector<ChoiceOption*> pointers;
};

TEST_F(ChoiceSelectorTest, TapsAndEnterCycleWithWrapAroundAndTheFirstSelectionIsKept) {
    ChoiceSelector selector(&pointers);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        tap(selector);
        seen.push_back(selector.currentIndex());
    }
    // Three options from index 0: four taps give 1, 2, then back to 0, then 1.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // Enter acts on release: key down only sets the pressed flag, and key up clears it and moves
    // from 1 to 2.
    selector.handleEvent(kEventKindKeyDown, ENKey_Enter);
    EXPECT_TRUE(selector.hasFlag(kFlagPressed));
    selector.handleEvent(kEventKindKeyUp, ENKey_Enter);
    EXPECT_FALSE(selector.hasFlag(kFlagPressed));
    EXPECT_EQ(selector.currentIndex(), 2);
    selector.handleEvent(kEventKindKeyUp, ENKey_Up);
    EXPECT_EQ(selector.currentIndex(), 2) << "other keys change nothing";
    EXPECT_EQ(selector.initialIndex(), 0);

    // The two ends differ: an index below the list is ignored, while 3, one past the last, goes to
    // the first option.
    selector.selectIndex(-1);
    EXPECT_EQ(selector.currentIndex(), 2);
    selector.selectIndex(3);
    EXPECT_EQ(selector.currentIndex(), 0);
    EXPECT_TRUE(selector.selectByName("eco"));
    EXPECT_EQ(selector.currentIndex(), 2);
    EXPECT_EQ(*selector.caption().text(), "Fastest") << "an option without text keeps the caption";
    EXPECT_FALSE(selector.selectByName("ECO"));
    EXPECT_EQ(selector.currentIndex(), 2);
}

TEST_F(ChoiceSelectorTest, AReleaseWithoutAPressOrWhileDisabledDoesNotCycle) {
    ChoiceSelector selector(&pointers);
    PointerEvent event;
    selector.handlePointer(kPointerRelease, event);
    EXPECT_EQ(selector.currentIndex(), 0);
    selector.setFlag(kFlagEnabled, false);
    tap(selector);
    EXPECT_EQ(selector.currentIndex(), 0);
    selector.setFlag(kFlagEnabled, true);
    // With cycling off a tap no longer moves on, but the selector still ends up selected.
    selector.cycling = false;
    tap(selector);
    EXPECT_EQ(selector.currentIndex(), 0);
    EXPECT_TRUE(selector.hasFlag(kFlagSelected));
}

TEST_F(ChoiceSelectorTest, MarginsFollowTheCornerRadiusAndTheIconPlacesTheCaption) {
    struct Case {
        int height;
        int radius, h, v;
    };
    // At radius 3 and 6 both margins equal the radius. At radius 1 they stop shrinking with it and
    // stay at 5 across and 3 down.
    for (const Case& c : {Case{50, 3, 3, 3}, Case{20, 1, 5, 3}, Case{100, 6, 6, 6}}) {
        ChoiceSelector selector(&pointers);
        selector.setBounds(0, 0, 199, c.height);
        EXPECT_EQ(selector.cornerRadius(), c.radius) << c.height;
        EXPECT_EQ(selector.horizontalMargin(), c.h) << c.height;
        EXPECT_EQ(selector.verticalMargin(), c.v) << c.height;
    }
    ChoiceSelector selector(&pointers);
    selector.setBounds(0, 0, 199, 50);
    ASSERT_TRUE(selector.icon()) << "24/info";
    EXPECT_EQ(selector.iconPosition().x, 3);
    // Margin 3, gap 6 and the 24 pixel icon put the caption at 33. With the icon above, the gap is
    // only 3, so the caption's top is 30.
    EXPECT_EQ(selector.caption().bounds().left, 3 + 6 + 24);
    selector.iconPlacement = ChoiceSelector::kIconAbove;
    // The placement takes effect when the bounds are set, hence the same bounds once more.
    selector.setBounds(0, 0, 199, 50);
    EXPECT_EQ(selector.iconPosition().y, 3);
    EXPECT_EQ(selector.caption().bounds().top, 3 + 3 + 24);

    // A selector without a list must accept selection and layout, and simply shows neither icon
    // nor caption.
    ChoiceSelector empty(nullptr);
    empty.selectIndex(2);
    empty.setBounds(0, 0, 99, 20);
    EXPECT_FALSE(empty.icon());
    EXPECT_FALSE(empty.caption().text().has_value());
}

}  // namespace
}  // namespace korvel
