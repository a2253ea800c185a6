/*
 * Drives a whole dialog stack through a test screen and checks what reaches the dialogs, the
 * pixels and the copy list. Dialogs are linked from the root upwards through next; the top one is
 * active and receives keys and pointer input. A closed dialog first goes to a pending list and is
 * deleted later, which the probes record in a shared list of deaths. The tick tests add a fake
 * clock and an application timer, so time moves only when a test advances it. The last tests cover
 * the wait indicator drawn over the top dialog.
 */
#include "TestScreen.h"
#include "core/threading/WindowTimer.h"
#include "fakes/FakeStackHost.h"
#include "support/FakeClock.h"
#include "support/TestMessageLoop.h"
#include "support/hosts/TestHosts.h"
#include "ui/DialogId.h"
#include "ui/KeyCodes.h"
#include "ui/TickReceiver.h"
#include "ui/text/OnScreenKeyboard.h"
#include "ui/theme/UIScheme.h"

#include <gtest/gtest.h>

#include <functional>

namespace korvel {
namespace {

using test::ProbeDialog;
using test::TestScreen;

// The program's volume steps and its menus, as the global commands ask.
struct RecordingHost : test::FakeStackHost {
    // Adds the steps up, so a test reads the net change: one press of volume down leaves -1.
    void changeVolume(int step) override { volume += step; }
    // Each call makes a new dialog; the tests recognise it on the stack by the name given here.
    UIDialog* createMainMenu() override { return new ProbeDialog("MainMenuDialog"); }
    UIDialog* createNavigationMenu() override { return new ProbeDialog("NavigationMenuDialog"); }
    int volume = 0;
};

// The host is declared before the screen because the screen is built with it and has to be
// destroyed first.
struct Stack : ::testing::Test {
    std::vector<std::string> deaths;  // outlives the screen, whose dialogs record here
    RecordingHost host;
    TestScreen screen{host, 320, 240};
    // The dialog is handed over to the screen, so a test must not delete it, and the returned
    // pointer is good only until the dialog is purged after a close.
    ProbeDialog* push(const std::string& name) {
        auto* d = new ProbeDialog(name, &deaths);
        screen.show(d);
        return d;
    }
};

TEST_F(Stack, ShowLinksActivatesAndPaintsTheTop) {
    ProbeDialog* root = push("root");
    ProbeDialog* menu = push("menu");
    EXPECT_EQ(screen.root(), root);
    EXPECT_EQ(screen.top(), menu);
    EXPECT_FALSE(root->hasFlag(kFlagActive));
    EXPECT_TRUE(menu->hasFlag(kFlagActive));
    EXPECT_EQ(menu->shows, 1);
    EXPECT_EQ(menu->bounds(), screen.screenRect());
    EXPECT_EQ(screen.findByName("root"), root);
    EXPECT_EQ(screen.findByName(""), nullptr);
    EXPECT_EQ(screen.previousOf(menu), root);
    // The root has nothing beneath it and is its own predecessor, so a walk downwards must stop at
    // the root and not wait for null.
    EXPECT_EQ(screen.previousOf(root), root);

    menu->backgroundColour = 0xFFFF0000;
    menu->invalidate();
    screen.flush();
    EXPECT_EQ(screen.pixel(10, 10), test::rgb565(0xFFFF0000));
    ASSERT_EQ(screen.copies.size(), 1u);  // the whole screen, in one copy
    EXPECT_EQ(screen.copies[0], screen.screenRect());

    // Showing null leaves the stack as it was.
    screen.show(nullptr);
    EXPECT_EQ(screen.top(), menu);
}

TEST_F(Stack, ShowWhileLockedDoesNothing) {
    ProbeDialog* root = push("root");
    screen.locked = true;
    // A local object will do here, since a refused show neither links the dialog nor takes it
    // over.
    ProbeDialog refused("refused");
    screen.show(&refused);
    EXPECT_EQ(screen.top(), root);
    EXPECT_TRUE(root->hasFlag(kFlagActive));
    EXPECT_EQ(refused.shows, 0);
}

TEST_F(Stack, SmallDirtyAreasAreCopiedRectangleByRectangle) {
    ProbeDialog* root = push("root");
    root->setFlag(kFlagOpaque, false);  // an opaque dialog repaints all of itself
    screen.flush();
    screen.copies.clear();
    root->invalidateRect(Rect{0, 0, 9, 9});
    root->invalidateRect(Rect{100, 100, 109, 109});
    screen.flush();
    EXPECT_EQ(screen.copies, (std::vector<Rect>{{0, 0, 9, 9}, {100, 100, 109, 109}}));
    // A flush also empties the dirty list and its area, so the next one starts from nothing.
    EXPECT_EQ(root->dirtyArea, 0u);
    EXPECT_EQ(root->dirtyRects.count(), 0u);

    // Exactly 40 % of 320 x 240 is 30720 pixels: one full copy.
    screen.copies.clear();
    root->invalidateRect(Rect{0, 0, 319, 95});
    screen.flush();
    EXPECT_EQ(screen.copies, (std::vector<Rect>{screen.screenRect()}));
    screen.copies.clear();
    // One row less is 320 x 95 = 30400 pixels, below the limit, so just the rectangle itself is
    // copied.
    root->invalidateRect(Rect{0, 0, 319, 94});
    screen.flush();
    EXPECT_EQ(screen.copies, (std::vector<Rect>{{0, 0, 319, 94}}));

    // While the screen is suspended a flush copies nothing, even with the whole dialog invalid.
    screen.suspended = 1;
    screen.copies.clear();
    root->invalidate();
    screen.flush();
    EXPECT_TRUE(screen.copies.empty());
}

TEST_F(Stack, ClosingMovesDialogsToPendingAndReactivatesTheTop) {
    ProbeDialog* root = push("root");
    ProbeDialog* a = push("a");
    ProbeDialog* b = push("b");
    // With false as second argument the dialog is unlinked at once but deleted only by the purge:
    // root now links to b, while the list of deaths is still empty.
    screen.close(a, false);  // from the middle
    EXPECT_EQ(root->next, b);
    EXPECT_TRUE(deaths.empty());
    screen.purgePending();
    EXPECT_EQ(deaths, (std::vector<std::string>{"a"}));

    ProbeDialog stranger("stranger");
    // A stranger must not reach the pending list either, because the purge would then delete a
    // local object.
    screen.close(&stranger, false);  // not on the stack: only repaints the top
    EXPECT_EQ(screen.top(), b);
    EXPECT_TRUE(b->hasFlag(kFlagActive));

    screen.close(b, false);
    EXPECT_EQ(screen.top(), root);
    EXPECT_TRUE(root->hasFlag(kFlagActive));
    screen.purgePending();

    ProbeDialog* c = push("c");
    screen.popTo(&stranger);  // not on the stack: nothing happens
    EXPECT_EQ(screen.top(), c);
    // Removes c and keeps the root; c is then deleted by the purge like any other closed dialog.
    screen.closeToRoot();
    EXPECT_EQ(screen.top(), root);
    screen.purgePending();
    EXPECT_EQ(deaths, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Stack, ClosingTheRootEmptiesTheStackAndLosesNothing) {
    ProbeDialog* root = push("root");
    push("above");
    // Closing the root takes the dialogs above it along. No explicit purge follows, yet both
    // deaths are recorded by the end, and the flush and input calls in between must cope with an
    // empty stack.
    screen.close(root, false);
    EXPECT_EQ(screen.root(), nullptr);
    EXPECT_EQ(screen.top(), nullptr);
    screen.flush();  // nothing to paint, no crash
    screen.onKeyDown(ENKey_Enter, true, -1);
    screen.onPointerDown({5, 5}, true);
    screen.onPointerRelease({5, 5}, true);
    EXPECT_EQ(deaths.size(), 2u);
}

TEST_F(Stack, InsertAboveTheRootOrTheTopIsShow) {
    ProbeDialog* root = push("root");
    auto* first = new ProbeDialog("first");
    screen.insertAbove(first, root);
    EXPECT_EQ(screen.top(), first);
    auto* second = new ProbeDialog("second");
    screen.insertAbove(second, first);  // the anchor is the top
    EXPECT_EQ(screen.top(), second);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, nullptr);

    auto* middle = new ProbeDialog("middle");
    // The anchor is neither the root nor the top, so the new dialog is only linked in between: it
    // is shown once, as the counter says, but the top keeps the activation.
    screen.insertAbove(middle, first);
    EXPECT_EQ(screen.top(), second);  // not the top, not active
    EXPECT_EQ(first->next, middle);
    EXPECT_EQ(middle->next, second);
    EXPECT_FALSE(middle->hasFlag(kFlagActive));
    EXPECT_EQ(middle->shows, 1);
}

TEST_F(Stack, MakeRootReplacesTheSplashUnderTheDialogsAbove) {
    push("splash");
    ProbeDialog* above = push("above");
    auto* map = new ProbeDialog("map", &deaths);
    // Only the lowest link is exchanged. The new root takes over the old one's next pointer, and
    // the old root goes to pending until the purge.
    screen.makeRoot(map, false);
    EXPECT_EQ(screen.root(), map);
    EXPECT_EQ(map->next, above);
    EXPECT_EQ(screen.top(), above);
    screen.purgePending();
    EXPECT_EQ(deaths, (std::vector<std::string>{"splash"}));
}

TEST_F(Stack, ADialogClosingItselfLivesUntilItsEventIsHandled) {
    push("root");
    ProbeDialog* top = push("top");
    top->closeSelfOnKey = true;
    // The order of the two entries is the point: the probe notes the end of its handler first and
    // its deletion second. Deleting it inside close would leave the handler running on a dead
    // object. The test calls no purge, so the key dispatch does it before returning.
    screen.onKeyDown(ENKey_Enter, true, -1);
    EXPECT_EQ(deaths, (std::vector<std::string>{"top handled", "top"}));
}

TEST_F(Stack, KeysReachTheTopAsPressAndReleaseWithSoftKeysMirrored) {
    ProbeDialog* root = push("root");
    ProbeDialog* top = push("top");
    screen.onKeyDown(ENKey_Soft1, true, -1);
    screen.onKeyUp(ENKey_Soft1, true, -1);
    test::testHosts().environment.rtl = true;
    screen.onKeyDown(ENKey_Soft1, true, -1);
    screen.onKeyUp(ENKey_Soft2, true, -1);
    // Each pair is the event kind and the code: 2 for a press, 1 for a release. Left to right,
    // Soft1 gives 10 both times. With rtl set the two keys trade codes, so Soft1 gives 11 and
    // Soft2 gives 10.
    EXPECT_EQ(top->events, (std::vector<ProbeDialog::Event>{{2, 10}, {1, 10}, {2, 11}, {1, 10}}));
    EXPECT_TRUE(root->events.empty());

    top->events.clear();
    screen.onKeyUp(ENKey_VolumeUp, true, -1);  // ignored
    // On an ordinary dialog the press arrives as an event and the host's volume stays put. On the
    // map dialog below it is the other way round: the host gets the step and the dialog sees no
    // event.
    screen.onKeyDown(ENKey_VolumeUp, true, -1);
    EXPECT_EQ(top->events, (std::vector<ProbeDialog::Event>{{2, 6}}));
    EXPECT_EQ(host.volume, 0);
    auto* map = new ProbeDialog("MapDialog");
    screen.show(map);
    screen.onKeyDown(ENKey_VolumeDown, true, -1);
    EXPECT_EQ(host.volume, -1);
    EXPECT_TRUE(map->events.empty());
}

TEST_F(Stack, GlobalCommandsRebuildTheMenus) {
    ProbeDialog* root = push("root");
    push("settings");
    // The command comes from the root although another dialog covers it. The menu still ends up
    // directly on the root, so the settings dialog has been closed on the way.
    root->handleCommand(kCommandMainMenu);
    ASSERT_NE(screen.top(), nullptr);
    EXPECT_STREQ(screen.top()->getClassName(), "MainMenuDialog");
    EXPECT_EQ(screen.previousOf(screen.top()), root);

    // The second menu replaces the first and is not piled on it, which leaves a single close to
    // get back to the root.
    screen.top()->handleCommand(kCommandNavigationMenu);
    EXPECT_STREQ(screen.top()->getClassName(), "NavigationMenuDialog");
    EXPECT_EQ(screen.previousOf(screen.top()), root);
    screen.top()->handleCommand(kCommandCloseTop);
    EXPECT_EQ(screen.top(), root);
    root->handleCommand(kCommandCloseTop);  // only the root: nothing
    EXPECT_EQ(screen.top(), root);
}

TEST_F(Stack, PointerInputGoesThroughTheHitTestAndSwipesReplaceTheRelease) {
    ProbeDialog* top = push("top");
    screen.onPointerDown({10, 10}, true);
    screen.onPointerRelease({12, 10}, true);  // too short for a swipe
    EXPECT_EQ(top->pointers, (std::vector<ProbeDialog::Pointer>{{4, 10, 10}, {3, 12, 10}}));
    EXPECT_TRUE(top->swipes.empty());

    test::FakeClock clock;
    top->pointers.clear();
    screen.onPointerDown({10, 100}, true);
    // Moves to 40, 90, 140 and 190, 20 ms apart, and the release at 200 make 190 pixels in 100 ms
    // at constant height. The clock has to advance between them to give the gesture a speed.
    for (int x = 40; x <= 190; x += 50) {
        clock.advance(20);
        screen.onPointerMove({x, 100}, true);
    }
    clock.advance(20);
    screen.onPointerRelease({200, 100}, true);
    EXPECT_EQ(top->swipes, (std::vector<int>{kSwipeRight}));
    // The default swipe handling is a release at the end point.
    ASSERT_FALSE(top->pointers.empty());
    EXPECT_EQ(top->pointers.back(), (ProbeDialog::Pointer{3, 200, 100}));
}

TEST_F(Stack, ResizingLaysEveryDialogOutAgain) {
    ProbeDialog* root = push("root");
    screen.onScreenResized(240, 320);
    // Right and bottom are inclusive, so a width of 240 ends at 239.
    EXPECT_EQ(root->bounds(), (Rect{0, 0, 239, 319}));
    EXPECT_EQ(screen.canvas().width(), 240);
    EXPECT_EQ(screen.pixels.size(), 240u * 320u);
}

struct TickCounter : TickReceiver {
    explicit TickCounter(test::FakeClock& clock, int64_t costMs = 0) : clock(clock), costMs(costMs) {}
    void onTick() override {
        ++ticks;
        // Moving the clock inside the tick imitates a receiver that takes costMs to do its work.
        clock.advance(costMs);
    }
    test::FakeClock& clock;
    int64_t costMs;
    int ticks = 0;
};

struct Ticking : Stack {
    // The timer is installed for the whole application, not just handed to the screen, so the
    // destructor has to take it out again.
    Ticking() {
        setAppTimer(&timer);
        timer.start();
    }
    ~Ticking() override {
        // The timer is a member of this class and dies before the screen in the base. The dialogs
        // go first, while the timer is still there for them to sign off from.
        screen.destroyAll();
        setAppTimer(nullptr);
    }
    // Calls the timer just once, however long the step.
    void after(int64_t ms) {
        clock.advance(ms);
        timer.tick();
    }
    test::FakeClock clock;
    test::TestMessageLoop loop;
    WindowTimer timer{&loop};
};

TEST_F(Ticking, TheTickKeepsANinetyMillisecondRhythmAndServesOnlyTheTop) {
    ProbeDialog* root = push("root");
    TickCounter rootTicks(clock);
    root->registerEvent(&rootTicks);
    ProbeDialog* top = push("top");
    TickCounter slow(clock, 30);  // each tick takes 30 ms
    top->registerEvent(&slow);
    EXPECT_TRUE(screen.tickPending());

    after(91);
    EXPECT_EQ(slow.ticks, 1);
    // The first tick began at 91 and its receiver moved the clock to 121. This step leads to 180,
    // which is 89 ms after that beginning and too early; the next one leads to 182 and the tick
    // runs. The rhythm counts from the start of a tick, so slow receivers do not stretch it.
    after(59);  // 90 ms after the first tick began, less its 30 ms
    EXPECT_EQ(slow.ticks, 1);
    after(2);
    EXPECT_EQ(slow.ticks, 2);
    EXPECT_EQ(rootTicks.ticks, 0);  // covered, and not the map screen

    top->unregisterEvent(&slow);
    root->unregisterEvent(&rootTicks);
    EXPECT_FALSE(screen.tickPending());
    after(200);
    EXPECT_EQ(slow.ticks, 2);
}

struct MapScreen : ProbeDialog {
    MapScreen() : ProbeDialog("MapDialog") {}
    // The one receiver that is served while another dialog covers this one.
    TickReceiver* coveredTickReceiver() override { return receiver; }
    TickReceiver* receiver = nullptr;
};

TEST_F(Ticking, ACoveredMapScreenStillTicksItsOwnReceiver) {
    auto* map = new MapScreen;
    TickCounter own(clock), registered(clock);
    map->receiver = &own;
    screen.show(map);
    map->registerEvent(&registered);
    push("menu");
    after(91);
    EXPECT_EQ(own.ticks, 1);
    // Being covered still silences receivers registered in the usual way, on the map screen too.
    EXPECT_EQ(registered.ticks, 0);
}

TEST_F(Ticking, AClosedListenerIsNotTickedOnceDeleted) {
    push("root");
    ProbeDialog* top = push("top");
    TickCounter counter(clock);
    top->registerEvent(&counter);
    screen.close(top, false);
    screen.purgePending();
    EXPECT_FALSE(screen.tickPending());
    after(200);
    EXPECT_EQ(counter.ticks, 0);
}

// A dialog and the elements of its tree know the stack while the dialog is
// on it, covered too; what it registered before it was shown ticks once it
// is, and off the stack it takes no global command.
TEST_F(Ticking, ADialogKnowsItsStackOnlyWhileOnItAndHandsItsEarlyReceiversOver) {
    push("root");
    auto* dialog = new ProbeDialog("dialog", &deaths);
    UIElement leaf;
    dialog->addChild(&leaf);
    TickCounter early(clock);
    dialog->registerEvent(&early);
    EXPECT_EQ(leaf.dialogStack(), nullptr);
    EXPECT_FALSE(screen.tickPending());

    screen.show(dialog);
    EXPECT_EQ(dialog->dialogStack(), &screen);
    EXPECT_EQ(leaf.stackCanvas(), &screen.canvas());
    after(91);
    EXPECT_EQ(early.ticks, 1);

    ProbeDialog* menu = push("menu");
    EXPECT_EQ(leaf.dialogStack(), &screen);
    // With true the dialog is taken off the stack but kept alive, so it can be shown again below.
    // It loses its stack, and so does the leaf in its tree, but its receiver stays registered with
    // it and resumes ticking at the next show.
    screen.close(dialog, true);
    EXPECT_EQ(dialog->dialogStack(), nullptr);
    EXPECT_EQ(leaf.dialogStack(), nullptr);
    EXPECT_FALSE(screen.tickPending());
    // Off the stack the command finds nothing to act on, so the menu stays open.
    dialog->handleCommand(kCommandCloseTop);
    EXPECT_EQ(screen.top(), menu);

    screen.show(dialog);
    after(91);
    EXPECT_EQ(early.ticks, 2);
    screen.close(dialog, false);
    EXPECT_EQ(leaf.dialogStack(), nullptr);
}

// A receiver that acts on the stack when it is ticked.
struct Acting : TickReceiver {
    explicit Acting(std::function<void()> action) : action(std::move(action)) {}
    void onTick() override {
        ++ticks;
        action();
    }
    std::function<void()> action;
    int ticks = 0;
};

TEST_F(Ticking, AReceiverClosingItsDialogEndsThatDialogsTick) {
    push("root");
    ProbeDialog* top = push("top");
    TickCounter later(clock);
    Acting closer([&] { screen.close(top, false); });
    // Receivers are ticked in the order they were registered, so the closer runs before the other
    // one has had its turn.
    top->registerEvent(&closer);
    top->registerEvent(&later);
    after(91);
    EXPECT_EQ(closer.ticks, 1);
    EXPECT_EQ(later.ticks, 0);  // its dialog left the top before its turn
    screen.purgePending();
    after(200);
    EXPECT_EQ(later.ticks, 0);
}

TEST_F(Ticking, AReceiverTakenOffTheListDuringTheTickIsNotTicked) {
    ProbeDialog* top = push("top");
    TickCounter spared(clock);
    Acting remover([&] { top->unregisterEvent(&spared); });
    top->registerEvent(&remover);
    top->registerEvent(&spared);
    after(91);
    EXPECT_EQ(remover.ticks, 1);
    EXPECT_EQ(spared.ticks, 0);
    // In this second round the action unregisters a receiver that is already gone, which must do
    // no harm.
    after(91);
    EXPECT_EQ(remover.ticks, 2);
    EXPECT_EQ(spared.ticks, 0);
    top->unregisterEvent(&remover);
}

// The wait indicator stands over whichever dialog is on top, turns with the
// tick, follows content that changes beneath it and leaves no trace.
TEST_F(Ticking, TheWaitIndicatorTurnsOverTheTopAndLeavesNoTrace) {
    ProbeDialog* root = push("root");
    root->backgroundColour = 0xFF0000FF;
    TickCounter ticks(clock);
    root->registerEvent(&ticks);
    screen.flush();
    const Rect& mark = screen.waitIndicator().bounds();
    // Counts the pixels within the mark's inclusive bounds that are not the root's blue: above
    // zero while the mark is drawn, zero once the background is fully restored.
    auto markedPixels = [&] {
        int differing = 0;
        for (int y = mark.top; y <= mark.bottom; ++y) {
            for (int x = mark.left; x <= mark.right; ++x) differing += screen.pixel(x, y) != test::rgb565(0xFF0000FF);
        }
        return differing;
    };

    screen.showWaitIndicator();
    screen.flush();
    ASSERT_TRUE(screen.waitIndicatorShown());
    EXPECT_NEAR((mark.left + mark.right) / 2, 160, 1);  // centred
    EXPECT_NEAR((mark.top + mark.bottom) / 2, 120, 1);
    EXPECT_GT(markedPixels(), 0);
    after(91);
    EXPECT_EQ(screen.waitIndicator().frame, 1);

    // A dialog shown and closed again under it: the mark stays on top and
    // takes the new background, then the old one.
    ProbeDialog* pane = push("pane");
    pane->backgroundColour = 0xFF00FF00;
    pane->invalidate();
    screen.flush();
    // The corner of the bounds is not covered by the mark itself, so the new background shows
    // through there.
    EXPECT_EQ(screen.pixel(mark.left, mark.top), test::rgb565(0xFF00FF00));
    screen.close(pane, false);
    screen.purgePending();
    after(91);
    EXPECT_EQ(screen.waitIndicator().frame, 2);

    // The dialog beneath changes its colour while the mark turns.
    root->backgroundColour = 0xFFFF0000;
    root->invalidate();
    screen.flush();
    root->backgroundColour = 0xFF0000FF;
    root->invalidate();
    screen.flush();
    screen.hideWaitIndicator();
    screen.hideWaitIndicator();  // a second hide is harmless
    screen.flush();
    EXPECT_FALSE(screen.waitIndicatorShown());
    EXPECT_EQ(markedPixels(), 0);
    after(91);
    // Hiding sets the frame back to 0, and a later tick no longer turns it.
    EXPECT_EQ(screen.waitIndicator().frame, 0);
}

// With the on-screen keyboard open the indicator is centred in the space
// above the keys, never over them.
TEST_F(Stack, TheWaitIndicatorStandsAboveAnOpenKeyboard) {
    ProbeDialog* entry = push("entry");
    entry->keyboardState = kKeyboardShown;
    screen.showWaitIndicator();
    screen.flush();
    const Rect& keys = screen.keyboard().bounds();
    const Rect& mark = screen.waitIndicator().bounds();
    ASSERT_GT(keys.top, 0);
    EXPECT_LT(mark.bottom, keys.top);
    EXPECT_NEAR((mark.left + mark.right) / 2, 160, 1);
    // The free rows run from 0 to keys.top - 1, so their middle is half of that; the tolerance of
    // 1 absorbs rounding.
    EXPECT_NEAR((mark.top + mark.bottom) / 2, (keys.top - 1) / 2, 1);
    screen.hideWaitIndicator();
}

}  // namespace
}  // namespace korvel
