/*
 * Checks a headless application's parts through their accessors: databases, locks, GPS, queued
 * dialogs, launch requests, received messages and the restart event. Each test makes its own
 * TestApplication, sets the state it needs directly on that object, calls one part and reads back
 * the state or the return value. Fakes stand at the edges: a GPS source with fixed answers, bare
 * addresses as dialogs, and callbacks that note what they were asked to show. Tests that show
 * dialogs put a TestScreen in place as the dialog stack first.
 */
#include <gtest/gtest.h>
#include "app/AppDialogQueue.h"
#include "app/AppEventHandler.h"
#include "app/AppGps.h"
#include "app/AppLaunchRequests.h"
#include "app/AppLocationMessages.h"
#include "app/AppStartUp.h"

#include "app/GpsSourceOpener.h"
#include "core/events/AppEvents.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "ui/TestScreen.h"

#include <array>

namespace korvel {
namespace {

// Dialogs are only handed around here, never shown or dereferenced, so
// distinct addresses stand for them.
struct DialogSlots {
    // The index is not checked, so it must stay below 8; each slot is one byte, which is enough to
    // make the pointers differ.
    std::array<char, 8> slots{};
    UIDialog* operator[](size_t i) { return reinterpret_cast<UIDialog*>(&slots[i]); }
};

// The two status words differ from each other and from the -3 and 0 reported without a source, so
// a test can tell that an answer came from here and from which method. The flag starts as true, so
// a test sees the switch to off without first switching it on.
struct FakeGpsSource : GpsSourceControl {
    int statusWord() const override { return 7; }
    int secondStatusWord() const override { return 9; }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override { enabled = on; }
    bool enabled = true;
};

TEST(ApplicationTest, TheHeadlessApplicationIsTheOneApplicationWhileItLives) {
    {
        // The inner scope ends the application's life before the last check, which expects the
        // global pointer to be null again.
        test::TestApplication app;
        EXPECT_EQ(theApplication(), &app);
        // No main window in a headless run: no timer service.
        EXPECT_EQ(app.createTimer(), nullptr);
    }
    EXPECT_EQ(theApplication(), nullptr);
}

TEST(ApplicationTest, TheDemonstrationUsesItsOwnUserDatabases) {
    test::TestApplication app;
    // The databases are never opened here; the test compares addresses to see which manager is
    // chosen.
    app.stores().mainDb = std::make_unique<DBManager>();
    EXPECT_EQ(app.stores().db(), app.stores().mainDb.get());
    // The flag is set before a demo database exists, so the first check covers the fallback to the
    // user's and the later one the switch.
    app.stores().demoActive = true;
    // Without a demo database the user's stays in use.
    EXPECT_EQ(app.stores().db(), app.stores().mainDb.get());
    app.stores().demoDb = std::make_unique<DBManager>();
    EXPECT_EQ(app.stores().db(), app.stores().demoDb.get());
}

TEST(ApplicationTest, LocksAreRecursive) {
    test::TestApplication app;
    app.applicationLock().enter();
    // The same thread asks again while it holds the lock; a lock that is not recursive would
    // refuse. Two successful entries need the two leaves below.
    EXPECT_TRUE(app.applicationLock().tryEnter());
    app.applicationLock().leave();
    app.applicationLock().leave();
    // The standard guard needs lock() and unlock(), so this line also checks that the lock offers
    // them. The guard is declared after the application and therefore releases before the lock is
    // destroyed.
    std::lock_guard<platform::RecursiveLock> shared(app.sharedDataLock());
}

TEST(ApplicationTest, GpsWithoutSource) {
    test::TestApplication app;
    // Without a source, -3 is the status and 0 the value, and GPS counts as off until it is
    // switched on.
    EXPECT_EQ(app.gps().sourceStatus(), -3);
    EXPECT_EQ(app.gps().sourceValue(), 0);
    EXPECT_FALSE(app.gps().isEnabled());
    app.gps().setEnabled(true);
    EXPECT_TRUE(app.gps().isEnabled());
    EXPECT_EQ(app.gpsOnCalls, 1);
    // Switching on leaves this flag alone; it is switching off that records that GPS had been on.
    EXPECT_FALSE(app.navigation().gpsWasEnabled);
    // A latitude other than the unset value is planted, so that the last check can show the
    // clearing.
    app.navigation().gpsFix->latitude = 1000;
    app.gps().setEnabled(false);
    EXPECT_TRUE(app.navigation().gpsWasEnabled);
    EXPECT_FALSE(app.gps().isEnabled());
    EXPECT_EQ(app.gpsOffCalls, 1);
    // Switched off, the fix is cleared: the map shows no position.
    EXPECT_EQ(app.navigation().gpsFix->latitude, kUnsetCoordinate);
}

TEST(ApplicationTest, GpsWithSource) {
    test::TestApplication app;
    app.navigation().gpsSource = std::make_unique<FakeGpsSource>();
    // The reference points into the object the application owns, so it holds as long as gpsSource
    // is not replaced.
    auto& source = static_cast<FakeGpsSource&>(*app.navigation().gpsSource);
    EXPECT_EQ(app.gps().sourceStatus(), 7);
    EXPECT_EQ(app.gps().sourceValue(), 9);
    EXPECT_TRUE(app.gps().isEnabled());
    app.gps().setEnabled(false);
    // Switching off reaches the source itself, and the application's own off call is still counted
    // once.
    EXPECT_FALSE(source.enabled);
    EXPECT_TRUE(app.navigation().gpsWasEnabled);
    EXPECT_EQ(app.gpsOffCalls, 1);
}

TEST(ApplicationTest, QueuedDialogsShowInAscendingPriorityTiesInQueuingOrder) {
    DialogSlots dialogs;
    UIDialog *d4 = dialogs[0], *d1 = dialogs[1], *d2a = dialogs[2], *d2b = dialogs[3], *anchor = dialogs[4];
    test::TestApplication app;
    AppDialogQueue& queue = app.dialogQueue();
    // Priorities go in as 4, 2, 1, 0, 2 and come out as 1, 2, 2, 4. The two of priority 2 keep the
    // order d2a, d2b, and the 0 is missing because its dialog is null.
    queue.queue(d4, nullptr, 4);
    queue.queue(d2a, nullptr, 2);
    queue.queue(d1, anchor, 1);
    queue.queue(nullptr, nullptr, 0);
    queue.queue(d2b, nullptr, 2);
    const std::vector<QueuedDialog> order = queue.takeInShowingOrder();
    ASSERT_EQ(order.size(), 4u) << "a record without a dialog is dropped";
    EXPECT_EQ(order[0].dialog, d1);
    EXPECT_EQ(order[0].anchor, anchor);
    EXPECT_EQ(order[1].dialog, d2a);
    EXPECT_EQ(order[2].dialog, d2b);
    // The highest priority goes last, so it ends on top.
    EXPECT_EQ(order[3].dialog, d4);
    EXPECT_TRUE(queue.empty());
}

TEST(ApplicationTest, AfterTheBootQueuedDialogsGoOntoTheStackHighestOnTop) {
    test::TestApplication app;
    // The stack has to exist, and the boot has to be marked as done, before showQueued() can put
    // dialogs on it.
    app.screens().dialogStack = std::make_unique<test::TestScreen>(app.stackHost(), 320, 240);
    app.screens().dialogStack->show(new test::ProbeDialog("MapDialog"));
    app.startUp().bootDone = true;
    // Legal is queued first but has the higher number, 3 against 2, so Privacy is shown before it
    // and lies directly beneath it.
    app.dialogQueue().queue(new test::ProbeDialog("Legal"), nullptr, 3);
    app.dialogQueue().queue(new test::ProbeDialog("Privacy"), nullptr, 2);
    app.dialogQueue().showQueued();
    DialogStack& stack = *app.dialogStack();
    ASSERT_NE(stack.top(), nullptr);
    EXPECT_STREQ(stack.top()->getClassName(), "Legal");
    EXPECT_STREQ(stack.previousOf(stack.top())->getClassName(), "Privacy");
}

TEST(ApplicationTest, AGpsRecordingReplacesTheSourceOnlyWhenItCanBeRead) {
    test::TempDir dir;
    test::TestApplication app;
    app.navigation().gpsSource = std::make_unique<FakeGpsSource>();
    // Kept for comparing addresses: a recording that cannot be read must leave the very same
    // source in place.
    const GpsSourceControl* before = app.navigation().gpsSource.get();
    std::string reason;
    for (const char* unreadable : {"missing.nmea", "missing.ntf"}) {
        EXPECT_FALSE(app.gps().playRecording(dir.file(unreadable), reason));
        EXPECT_NE(reason.find("missing"), std::string::npos);
        EXPECT_EQ(app.navigation().gpsSource.get(), before);
    }
    const std::string drive = KORVEL_SOURCE_DIR "/tests/fixtures/drives/nendeln-schaanwald.nmea";
    // From here on the application holds another source, so the earlier pointer must not be used
    // any more.
    ASSERT_TRUE(app.gps().playRecording(drive, reason)) << reason;
    auto* control = dynamic_cast<GpsNmeaControl*>(app.navigation().gpsSource.get());
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->source().className(), "NmeaFilePlayer");
    EXPECT_TRUE(app.gps().isEnabled());
}

TEST(ApplicationTest, LaunchRequestsBecomeLaunchActions) {
    test::TestApplication app;
    // The order of the pairs matters: 3 sets action 4, and the unknown requests 7 and 0 after it
    // must leave that 4 standing.
    const std::pair<uint32_t, int32_t> cases[] = {{256, 1}, {2, 2}, {1, 3}, {3, 4}, {7, 4}, {0, 4}};
    for (const auto& [request, action] : cases) {
        app.launchRequests().onRequest(request);
        // Unknown requests keep the pending action.
        EXPECT_EQ(app.launchRequests().pending(), action) << request;
    }
}

TEST(ApplicationTest, AReceivedMessageIsTakenOnlyWhenItsDialogIsShown) {
    test::TestApplication app;
    app.screens().dialogStack = std::make_unique<test::TestScreen>(app.stackHost(), 320, 240);
    const std::string location = "<kv><location lat=\"47 10.000000\" lon=\"9 30.000000\"></kv>";
    // Without the dialog of received messages the sender keeps the message.
    EXPECT_FALSE(app.locationMessages().onMessage("+423", location, false));
    int shownKind = -1;
    // The kind is noted even though no dialog results, which separates "asked for a dialog" from
    // "message taken": onMessage() still returns false.
    app.bootServices().receivedMessage = [&shownKind](int kind, const std::string&, const std::string&) {
        shownKind = kind;
        return nullptr;  // the dialog cannot be made
    };
    EXPECT_FALSE(app.locationMessages().onMessage("+423", location, false));
    EXPECT_EQ(shownKind, AppLocationMessages::kReceivedLocation);
    // Back to -1, a kind no callback has reported, so that the check below proves neither the
    // plain text nor the call with true as last argument asked for a dialog.
    shownKind = -1;
    EXPECT_FALSE(app.locationMessages().onMessage("+423", "hello", false));
    EXPECT_FALSE(app.locationMessages().onMessage("+423", location, true));
    EXPECT_EQ(shownKind, -1);
    // A shared category is taken too once its dialog is shown.
    app.bootServices().receivedMessage = [&shownKind](int kind, const std::string&, const std::string&) {
        shownKind = kind;
        return new test::ProbeDialog("Received");
    };
    // This time the callback returns a dialog, so the message counts as taken and the dialog is
    // found on top of the stack.
    EXPECT_TRUE(app.locationMessages().onMessage("+423", "<kv><category id=\"3\" name=\"Cafes\"/></kv>", false));
    EXPECT_EQ(shownKind, AppLocationMessages::kReceivedCategory);
    EXPECT_EQ(app.dialogStack()->top()->getClassName(), std::string("Received"));
}

// Event 11 is handled during a failed start too (so an update can follow
// a boot failure): the run ends for the platform to start anew.
TEST(ApplicationTest, RestartEndsTheRunForTheStartAgain) {
    test::TestApplication app;
    // The failed start is set up first; the event must still be handled, clear the failure, end
    // the run and destroy the window once.
    app.startUp().bootFailed = true;
    app.events().onAppEvent(kEventRestart, 0);
    EXPECT_FALSE(app.running);
    EXPECT_FALSE(app.startUp().bootFailed);
    EXPECT_EQ(app.windowDestroyed, 1);
}

}  // namespace
}  // namespace korvel
