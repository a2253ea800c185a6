/*
 * Exercises a dialog both alone and on a test screen: merging and clipping of dirty rectangles,
 * stored properties, the key events that turn into commands, the input mode taken from a setting,
 * and the tick receivers that make it a periodic listener. Rectangle and property tests need no
 * screen, while the command and tick tests first show a probe on one. The input mode test swaps
 * the global toolkit environment and puts the shared one back at its end.
 */
#include "TestScreen.h"
#include "fakes/FakeToolkitEnvironment.h"
#include "support/hosts/TestHosts.h"
#include "ui/TickReceiver.h"
#include "ui/ToolkitEnvironment.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

struct DialogRoot : ::testing::Test {
    DialogRoot() { dialog.setBounds(0, 0, 319, 239); }
    UIDialog dialog;
};

TEST_F(DialogRoot, AThirdOverlapMergesIntoTheFirstEntryOnly) {
    dialog.invalidateRect(Rect{0, 0, 9, 9});
    dialog.invalidateRect(Rect{20, 0, 29, 9});
    dialog.invalidateRect(Rect{5, 5, 24, 14});  // meets both
    ASSERT_EQ(dialog.dirtyRects.count(), 2u);
    // The union with the first entry spans 0..24 by 0..14, which is 25 x 15 = 375 pixels. It now
    // overlaps the second entry, yet that one stays as it was, so dirtyArea is the plain sum 375 +
    // 100 = 475 and counts shared pixels twice.
    EXPECT_EQ(dialog.dirtyRects[0], (Rect{0, 0, 24, 14}));
    EXPECT_EQ(dialog.dirtyRects[1], (Rect{20, 0, 29, 9}));
    EXPECT_EQ(dialog.dirtyArea, uint32_t(25 * 15 + 100));
}

TEST_F(DialogRoot, RectanglesAreClippedToTheScreen) {
    struct Case {
        Rect in;
        Rect out;
    };
    const Case cases[] = {
        {{300, 200, 400, 300}, {300, 200, 319, 239}},  // beyond right and bottom
        {{320, 10, 330, 20}, {0, 10, 319, 20}},        // left past the width widens to the full width
        {{-5, -5, 10, 10}, {0, 0, 10, 10}},
    };
    // A new dialog for each case, so that no earlier rectangle can merge with the next.
    for (const Case& c : cases) {
        UIDialog d;
        d.setBounds(0, 0, 319, 239);
        d.invalidateRect(c.in);
        ASSERT_EQ(d.dirtyRects.count(), 1u);
        EXPECT_EQ(d.dirtyRects[0], c.out);
    }
    dialog.invalidateRect(Rect{});
    EXPECT_EQ(dialog.dirtyRects.count(), 0u);
}

TEST_F(DialogRoot, PropertiesKeepTheirFirstValue) {
    dialog.setProperty(7, 1);
    dialog.setProperty(7, 2);
    EXPECT_EQ(dialog.getProperty(7), 1);
    // Only removal makes room for a new value; a key that was never set reads as 0.
    dialog.removeProperty(7);
    dialog.setProperty(7, 2);
    EXPECT_EQ(dialog.getProperty(7), 2);
    EXPECT_EQ(dialog.getProperty(8), 0);
}

TEST_F(DialogRoot, OnlyTheCloseKeysAndGlobalCommandsBecomeCommands) {
    test::TestScreen screen{320, 240};
    auto* probe = new test::ProbeDialog;
    screen.show(probe);
    probe->handleEvent(kEventKindKeyDown, 6);
    probe->handleEvent(kEventKindKeyUp, 10);
    EXPECT_TRUE(probe->commands.empty());
    // The press of 6 gave no command above; its release does.
    probe->handleEvent(kEventKindKeyUp, 6);
    probe->handleEvent(kEventKindKeyUp, -29);
    EXPECT_EQ(probe->commands, (std::vector<int>{6, -29}));
    EXPECT_EQ(UIDialog::lastGlobalCommand, -29);
}

TEST_F(DialogRoot, TheFirstActivationRunsOnce) {
    test::ProbeDialog probe;
    probe.setActive(true);
    probe.setActive(false);
    probe.setActive(true);
    EXPECT_EQ(probe.firstActivations, 1);
    EXPECT_TRUE(probe.hasFlag(kFlagActive));
}

struct KeyboardHost : test::FakeToolkitEnvironment {
    bool softKeyboardStartsMinimized() override { return true; }
};

TEST(DialogInputMode, TheKeyboardSettingChoosesTheModeAndTheProfileTheState) {
    KeyboardHost host;
    setToolkitEnvironment(&host);
    const std::pair<const char*, int> cases[] = {{"abc", 0}, {"qwerty", 1}, {"azerty", 2}, {"", 2}};
    for (const auto& [setting, mode] : cases) {
        host.settings["Keyboard"] = setting;
        UIDialog d;
        EXPECT_EQ(d.inputMode, mode) << setting;
    }
    UIDialog d;
    d.setKeyboardState(kKeyboardShown, false);
    EXPECT_EQ(d.keyboardState, kKeyboardMinimised);
    d.setKeyboardState(kKeyboardShown, false);  // no longer hidden: taken as asked
    EXPECT_EQ(d.keyboardState, kKeyboardShown);
    // The host is a local, so the shared environment must be back before it goes out of scope.
    setToolkitEnvironment(&test::testHosts().environment);
}

struct CountingReceiver : TickReceiver {
    void onTick() override { ++ticks; }
    int ticks = 0;
};

TEST(DialogTicks, TheFirstReceiverMakesTheDialogAPeriodicListenerAndTheLastEndsIt) {
    test::TestScreen screen(320, 240);
    auto* dialog = new test::ProbeDialog;
    screen.show(dialog);
    EXPECT_TRUE(screen.periodicListeners().empty());
    CountingReceiver a, b;
    UIElement caret;
    dialog->addChild(&caret);
    caret.registerEvent(&a);  // travels up to the dialog
    dialog->registerEvent(&b);
    EXPECT_EQ(screen.periodicListeners().size(), 1u);
    dialog->unregisterEvent(&a);
    EXPECT_EQ(screen.periodicListeners().size(), 1u);
    dialog->unregisterEvent(&b);
    EXPECT_TRUE(screen.periodicListeners().empty());
    // Registered again so that the dialog is still a listener when destroyAll deletes it.
    dialog->registerEvent(&a);
    dialog->removeChild(&caret);
    screen.destroyAll();  // a deleted dialog leaves the list
    EXPECT_TRUE(screen.periodicListeners().empty());
}

}  // namespace
}  // namespace korvel
