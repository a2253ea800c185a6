#include <gtest/gtest.h>

#include "support/TestApplication.h"

#include <algorithm>

namespace korvel {

// Dialogs are only handed around here, never shown.
class UIDialog {};

namespace {

struct FakeGpsSource : GpsSourceControl {
    int statusWord() const override { return 7; }
    int secondStatusWord() const override { return 9; }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override { enabled = on; }
    bool enabled = true;
};

TEST(ApplicationTest, StartsEmpty) {
    test::TestApplication app;
    EXPECT_EQ(theApplication(), &app);
    EXPECT_EQ(app.pendingCountry, 65535);
    EXPECT_EQ(app.running, 0);
    EXPECT_EQ(app.mapRegistry, nullptr);
    EXPECT_EQ(app.demoIdleTime, 15000);
    EXPECT_TRUE(app.dialogQueue().empty());
    // No main window in a headless run: no timer service.
    EXPECT_EQ(app.createTimer(), nullptr);
    EXPECT_EQ(app.createTrackFileList(), nullptr);
    EXPECT_EQ(app.gpsBaudRates(), nullptr);
    EXPECT_EQ(app.launchExternalApp("/bin/true"), 0);
    EXPECT_TRUE(app.hasDataPath());
}

TEST(ApplicationTest, LocksAreRecursive) {
    test::TestApplication app;
    app.applicationLock().enter();
    EXPECT_TRUE(app.applicationLock().tryEnter());
    app.applicationLock().leave();
    app.applicationLock().leave();
    std::lock_guard<platform::RecursiveLock> shared(app.sharedDataLock());
}

TEST(ApplicationTest, GpsWithoutSource) {
    test::TestApplication app;
    EXPECT_EQ(app.gpsSourceStatus(), -3);
    EXPECT_EQ(app.gpsSourceValue(), 0);
    EXPECT_FALSE(app.isGpsEnabled());
    app.setGpsEnabled(true);
    EXPECT_TRUE(app.isGpsEnabled());
    EXPECT_EQ(app.gpsOnCalls, 1);
    EXPECT_EQ(app.gpsWasEnabled, 0);
    app.setGpsEnabled(false);
    EXPECT_EQ(app.gpsWasEnabled, 1);
    EXPECT_FALSE(app.isGpsEnabled());
    EXPECT_EQ(app.gpsOffCalls, 1);
    EXPECT_EQ(app.positionInvalidations, 1);
}

TEST(ApplicationTest, GpsWithSource) {
    test::TestApplication app;
    FakeGpsSource source;
    app.gpsSource = &source;
    EXPECT_EQ(app.gpsSourceStatus(), 7);
    EXPECT_EQ(app.gpsSourceValue(), 9);
    EXPECT_TRUE(app.isGpsEnabled());
    app.setGpsEnabled(false);
    EXPECT_FALSE(source.enabled);
    EXPECT_EQ(app.gpsWasEnabled, 1);
    EXPECT_EQ(app.gpsOffCalls, 1);
    app.gpsSource = nullptr;
}

TEST(ApplicationTest, QueuedDialogsShowInAscendingPriority) {
    UIDialog d4, d1, d3, d2, anchor;
    for (bool bootDone : {true, false}) {
        test::TestApplication app;
        app.bootDone = bootDone ? 1 : 0;
        app.queueDialog(&d4, nullptr, 4);
        app.queueDialog(&d1, &anchor, 1);
        app.queueDialog(&d3, nullptr, 3);
        app.queueDialog(nullptr, nullptr, 0);
        app.queueDialog(&d2, nullptr, 2);
        app.showQueuedDialogs();
        const auto& shown = bootDone ? app.insertedDialogs : app.postedDialogs;
        ASSERT_EQ(shown.size(), 4u);
        EXPECT_EQ(shown[0].first, &d1);
        EXPECT_EQ(shown[0].second, &anchor);
        EXPECT_EQ(shown[1].first, &d2);
        EXPECT_EQ(shown[2].first, &d3);
        // The highest priority goes last, so it ends on top.
        EXPECT_EQ(shown[3].first, &d4);
        EXPECT_TRUE((bootDone ? app.postedDialogs : app.insertedDialogs).empty());
        EXPECT_TRUE(app.dialogQueue().empty());
    }
}

TEST(ApplicationTest, EqualPrioritiesKeepQueuingOrder) {
    UIDialog a, b, c;
    test::TestApplication app;
    app.bootDone = 1;
    app.queueDialog(&a, nullptr, 2);
    app.queueDialog(&b, nullptr, 1);
    app.queueDialog(&c, nullptr, 2);
    app.showQueuedDialogs();
    ASSERT_EQ(app.insertedDialogs.size(), 3u);
    EXPECT_EQ(app.insertedDialogs[0].first, &b);
    EXPECT_EQ(app.insertedDialogs[1].first, &a);
    EXPECT_EQ(app.insertedDialogs[2].first, &c);
}

}  // namespace
}  // namespace korvel
