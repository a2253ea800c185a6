// The list, information and setting dialog bases over the base dialog.
#include "ListFixture.h"
#include "fakes/FakeToolkitEnvironment.h"
#include "support/hosts/TestHosts.h"
#include "ui/DialogId.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/dialogs/BaseInfoDialog.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/dialogs/BaseSettingDialog.h"

namespace korvel {
namespace {

using test::ListTest;

// The OEM configuration's hold threshold of the places list.
struct PlacesEnvironment : test::FakeToolkitEnvironment {
    // Answers for one name only, the class name PlacesList returns. The value is text and reaches
    // the list's container as the number 350.
    bool namedConfigValue(const std::string& name, std::string& value) override {
        if (name != "PlacesList") return false;
        value = "350";
        return true;
    }
};

class PlacesList : public BaseListDialog {
public:
    const char* getClassName() const override { return "PlacesList"; }
    UIPoint getFocusedPosition() const override { return position; }
    // While this default stands, the right soft key returns to the map. The test sets a real
    // position to reach the other outcomes.
    UIPoint position{0x7FFFFFFF, 0x7FFFFFFF};
};

// Puts its own environment in place for each test. The destructor removes the dialogs while that
// environment is still installed, then puts the shared one back, because host is a member and dies
// with the fixture.
struct DialogTest : ListTest {
    DialogTest() { setToolkitEnvironment(&host); }
    ~DialogTest() override {
        screen.destroyAll();
        setToolkitEnvironment(&test::testHosts().environment);
    }
    PlacesList* showPlaces(int n) {
        auto* dialog = new PlacesList;
        // rows appends to the fixture's one item vector, so a second call within a test shows a
        // longer list: five calls with 5 end at 25 items.
        dialog->listPane.container().setItems(rows(n), 0);
        screen.show(dialog);
        return dialog;
    }
    PlacesEnvironment host;
};

TEST_F(DialogTest, TheListFillsTheAreaBetweenTheBarsAndTakesItsHoldThreshold) {
    PlacesList* places = showPlaces(40);
    const Rect& list = places->listPane.bounds();
    // Both edges are inclusive, so areas that touch without a gap differ by one.
    EXPECT_EQ(list.top, places->headerBar.bounds().bottom + 1);
    EXPECT_EQ(list.bottom, places->bottomBar.bounds().top - 1);
    EXPECT_EQ(places->listPane.container().holdThreshold, 350u);
}

TEST_F(DialogTest, ScrollToItemReachesTheFirstItemAndIgnoresOthersOutOfRange) {
    PlacesList* places = showPlaces(40);
    ContainerPane& list = places->listPane.container();
    places->scrollToItem(10);
    EXPECT_EQ(list.scrollOffset(), 10 * rowHeight);  // the item at the top
    EXPECT_EQ(list.firstIndex(), 10);
    ASSERT_NE(places->selectedItem(), nullptr);
    EXPECT_EQ(places->selectedItem(), items[10]);
    places->scrollToItem(0);
    EXPECT_EQ(list.scrollOffset(), 0);
    EXPECT_EQ(places->selectedItem(), items[0]);
    // Index 40 is one past the end. The selection must stay where the previous call left it.
    places->scrollToItem(40);  // the item count: nothing
    EXPECT_EQ(places->selectedItem(), items[0]);
    // Bringing item 39 to the top would need 39 row heights, beyond the end of the list, so the
    // offset stops at maxScroll while the selection still reaches the item.
    places->scrollToItem(39);  // the last one: as far as the list goes
    EXPECT_EQ(list.scrollOffset(), list.maxScroll());
    EXPECT_EQ(places->selectedItem(), items[39]);
}

TEST_F(DialogTest, TheRightSoftKeyShowsTheFocusedPlaceOrReturnsToTheMap) {
    auto* root = new test::ProbeDialog("MapDialog");
    // Shown first so that it is the bottom dialog, the one left on top after the return to the
    // map.
    screen.show(root);
    PlacesList* places = showPlaces(5);
    screen.onKeyDown(ENKey_Soft2, true, -1);
    screen.onKeyUp(ENKey_Soft2, true, -1);
    EXPECT_EQ(test::testHosts().stack.returnsToMap, 1);
    EXPECT_EQ(screen.top(), root);

    struct Case {
        int mode;
        size_t navigations, centred;
    } cases[] = {{4, 1, 0}, {8, 1, 0}, {10, 0, 0}, {0, 0, 1}};
    // With a position set, the input mode decides: 4 and 8 start a navigation, 10 does nothing and
    // 0 centres the map.
    for (const Case& c : cases) {
        // The recording stack is shared by the cases, so its lists are emptied to count one
        // command at a time.
        test::testHosts().stack.navigations.clear();
        test::testHosts().stack.centred.clear();
        places = showPlaces(5);
        places->position = {100, 200};
        places->inputMode = c.mode;
        places->handleCommand(ENKey_Soft2);
        EXPECT_EQ(test::testHosts().stack.navigations.size(), c.navigations) << c.mode;
        EXPECT_EQ(test::testHosts().stack.centred.size(), c.centred) << c.mode;
        // Drops this case's dialog so the next one opens directly over the root again.
        screen.closeToRoot();
    }
    // Only the last case, mode 0, centres the map, so this is the scale it used.
    EXPECT_FLOAT_EQ(test::testHosts().stack.lastScale, 2.7f);
}

class NoticeDialog : public BaseInfoCheckBox {
public:
    const char* getClassName() const override { return "NoticeDialog"; }
};

// The strip follows the shorter side: 240 / 10 = 24 is already even, while 272 / 10 = 27 is raised
// to 28.
TEST_F(DialogTest, TheCheckStripIsATenthMadeEvenAndTogglesOncePerTap) {
    struct Case {
        int width, height, strip;
    } cases[] = {{240, 320, 24}, {480, 272, 28}};
    for (const Case& c : cases) {
        // Resized before the dialog is shown, so its first layout already uses the new size.
        screen.onScreenResized(c.width, c.height);
        auto* notice = new NoticeDialog;
        screen.show(notice);
        const Rect& strip = notice->checkPanel.bounds();
        EXPECT_EQ(strip.bottom - strip.top + 1, c.strip + 1) << c.width;  // inclusive: bottom - s to bottom
        EXPECT_EQ(notice->listPane.bounds().bottom, strip.top - 1);
        screen.close(notice, false);
        screen.purgePending();
    }
    auto* notice = new NoticeDialog;
    screen.show(notice);
    const Rect strip = notice->checkPanel.bounds();
    const UIPoint tap{(strip.left + strip.right) / 2, (strip.top + strip.bottom) / 2};
    // A tap on the strip maps to the Enter command, the same one the key sends, so both ways of
    // ticking are covered.
    EXPECT_EQ(notice->commandAt(tap), ENKey_Enter);
    // Press and release together must toggle once. Acting on both would leave the box unticked
    // again.
    screen.onPointerDown(tap, true);
    screen.onPointerRelease(tap, true);
    EXPECT_TRUE(notice->checkPanel.hasFlag(CheckBoxElement::kFlagTicked));
    screen.onKeyDown(ENKey_Enter, true, -1);
    screen.onKeyUp(ENKey_Enter, true, -1);
    EXPECT_FALSE(notice->checkPanel.hasFlag(CheckBoxElement::kFlagTicked));
    // The box is unticked at this point, so a toggle that slipped through would show as ticked.
    notice->checkPanel.setEnabled(false);
    screen.onKeyUp(ENKey_Enter, true, -1);
    EXPECT_FALSE(notice->checkPanel.hasFlag(CheckBoxElement::kFlagTicked));

    // Hidden, the strip leaves the whole area to the text.
    notice->checkPanel.setShown(false);
    // Hiding the strip does not move the text by itself here: the layout runs again before the
    // bounds are read.
    screen.relayoutAll();
    EXPECT_EQ(notice->listPane.bounds().bottom, notice->bottomBar.bounds().top - 1);
}

class VolumeScreen : public BaseSettingDialog {
public:
    VolumeScreen() : BaseSettingDialog(&kDefaultListDescriptor, 1, 0) { buttons = {&decreaseButton, &increaseButton}; }
    // Records the code before passing it on, so a command that closes the dialog is noted while
    // the object is still there.
    void handleCommand(int code) override {
        commands.push_back(code);
        BaseSettingDialog::handleCommand(code);
    }
    std::vector<int> commands;
};

// The margin of 3 applies on all four sides: x 13 to 106, y 50 to 67. Level 50 fills 94 * 50 / 100
// = 47 pixels, 13 to 59. A level of 150 stops at the full width, and 0 or less gives the rectangle
// of -1 values.
TEST_F(DialogTest, TheLevelFillsItsShareOfTheTrackInsideAMargin) {
    auto* volume = new VolumeScreen;
    screen.show(volume);
    struct Case {
        int level;
        Rect fill;
    } cases[] = {{50, {13, 50, 59, 67}}, {0, {-1, -1, -1, -1}}, {-5, {-1, -1, -1, -1}}, {150, {13, 50, 106, 67}}};
    for (const Case& c : cases) {
        volume->setTrack(10, 47, 109, 70, c.level);  // 100 px: margin 3, 94 usable
        EXPECT_EQ(volume->fillRect(), c.fill) << c.level;
    }
}

TEST_F(DialogTest, TapsBecomeLeftRightOrNothingAndYesLeavesWhenAsked) {
    auto* volume = new VolumeScreen;
    screen.show(volume);
    const Rect decrease = volume->decreaseButton.bounds();
    // Three pixels outside the button, which must still press it, so the touch area is larger than
    // the drawn one.
    const UIPoint justRight{decrease.right + 3, (decrease.top + decrease.bottom) / 2};
    screen.onPointerDown(justRight, true);
    EXPECT_TRUE(volume->decreaseButton.hasFlag(kFlagPressed));
    screen.onPointerRelease(justRight, true);
    EXPECT_FALSE(volume->decreaseButton.hasFlag(kFlagPressed));
    const Rect& middle = volume->middleArea();
    const UIPoint onBar{(middle.left + middle.right) / 2, (middle.top + middle.bottom) / 2};
    screen.onPointerDown(onBar, true);
    screen.onPointerRelease(onBar, true);
    // The decrease button arrives as Left, while a tap on the middle area arrives as 27, neither
    // left nor right.
    EXPECT_EQ(volume->commands, (std::vector<int>{ENKey_Left, 27}));

    volume->leaveQuestionPending = true;
    volume->handleCommand(ENKey_No);
    EXPECT_EQ(screen.top(), volume);
    // Set again so that the Yes step does not depend on what No did to the flag.
    volume->leaveQuestionPending = true;
    volume->handleCommand(ENKey_Yes);
    // Compares the pointer only. The dialog has left the screen, so nothing may be read through
    // it.
    EXPECT_NE(screen.top(), volume);
}

}  // namespace
}  // namespace korvel
