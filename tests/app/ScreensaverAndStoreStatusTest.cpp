// The screensaver program as the application runs it (started on idle time
// without a fix, ended by a new fix, its end giving the GPS back), the
// content store's status event and its offer announced by trigger files.
#include "app/AppDialogQueue.h"
#include "app/AppEventHandler.h"
#include "app/AppGps.h"
#include "app/AppScreensaver.h"
#include "app/AppStoreOffer.h"
#include "app/AppWings.h"
#include "app/Application.h"
#include "content/OnlineContent.h"
#include "core/events/AppEvents.h"
#include "fakes/FakeUpdateHost.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "support/TestMessageLoop.h"
#include "ui/KeyCodes.h"
#include "ui/TestScreen.h"

#include <gtest/gtest.h>

#include <fstream>

namespace korvel {
namespace {

class ProgramApplication : public test::TestApplication {
public:
    int launchExternalApp(const std::string& path) override {
        launched.push_back(path);
        return 1;
    }
    void stopExternalApp(const std::string& path) override { stopped.push_back(path); }
    std::vector<std::string> launched;
    std::vector<std::string> stopped;
};

class ProgramEventsTest : public ::testing::Test {
protected:
    ProgramEventsTest() {
        app.mainWindow = &loop;
        app.running = true;
        app.screens().dialogStack = std::make_unique<test::TestScreen>(app.stackHost(), 320, 240);
        app.screens().dialogStack->show(new test::ProbeDialog("MapDialog"));
        app.screensaver().arm(kProgram);
        if (!app.navigation().gpsFix) app.navigation().gpsFix = std::make_unique<GpsFix>();
        app.navigation().gpsEnabled = true;
    }
    ~ProgramEventsTest() override {
        test::PostedMessage message;
        while (loop.next(message, 0)) app.events().discardMessage(message.message, int(message.wParam), message.lParam);
        app.mainWindow = nullptr;
    }
    // The path of the launch event the idle time posted; "" for none.
    std::string postedLaunch() {
        test::PostedMessage message;
        if (!loop.next(message, 0) || message.wParam != uintptr_t(kEventLaunchApplication)) return {};
        std::unique_ptr<std::string> path(reinterpret_cast<std::string*>(message.lParam));
        return *path;
    }

    static constexpr const char* kProgram = "/opt/apps/saver";
    test::TestMessageLoop loop;
    ProgramApplication app;
};

TEST_F(ProgramEventsTest, IdleTimeStartsTheProgramOnlyWithoutAFix) {
    // The fix's quality, and whether the idle time starts the program.
    const std::pair<int32_t, bool> cases[] = {{GpsFix::kFix3D, false}, {GpsFix::kFix2D, false}, {1, true}};
    uint32_t started = 0;
    for (auto [quality, starts] : cases) {
        app.navigation().gpsFix->quality = quality;
        app.screensaver().start();
        started += starts ? 1 : 0;
        EXPECT_EQ(postedLaunch(), starts ? kProgram : "") << quality;
        EXPECT_EQ(app.screensaver().timer()->active, starts) << quality;
        EXPECT_EQ(app.screensaver().starts(), started) << quality;
        EXPECT_FALSE(app.screensaver().shown()) << quality;
    }
}

TEST_F(ProgramEventsTest, ANewFixStopsTheRunningProgramOnly) {
    app.events().onAppEvent(kEventFirstGpsFix, GpsFix::kFix2D);
    EXPECT_TRUE(app.stopped.empty());
    app.navigation().gpsFix->quality = 0;
    app.screensaver().start();
    postedLaunch();
    app.events().onAppEvent(kEventFirstGpsFix, GpsFix::kFix2D);
    EXPECT_EQ(app.stopped, std::vector<std::string>{kProgram});
}

// The published fix tells the main window of its first fix itself: a drive
// that acquires one ends the running program, once.
TEST_F(ProgramEventsTest, TheFirstFixOfADriveEndsTheRunningProgram) {
    app.navigation().gpsFix->quality = 0;
    app.screensaver().start();
    postedLaunch();
    // A steady drive north at 36 km/h: the filter trusts the sixth reading
    // and tells of it at the seventh.
    GpsFix& fix = *app.navigation().gpsFix;
    for (int step = 0; step < 10; ++step) {
        fix.rawLatitude = 28870380 + step * 54;
        fix.rawLongitude = 6910000;
        fix.rawSpeedKmh = 36.0f;
        fix.rawHeading = 0;
        fix.newQuality = GpsFix::kFix3D;
        fix.update();
        test::PostedMessage message;
        while (loop.next(message, 0)) app.events().onAppEvent(int(message.wParam), message.lParam);
    }
    EXPECT_EQ(app.stopped, std::vector<std::string>{kProgram});
}

TEST_F(ProgramEventsTest, OtherProgramsTakeTheGpsUntilTheyEnd) {
    // The screensaver leaves the GPS on; its path is compared folded.
    app.events().onAppEvent(kEventLaunchApplication, intptr_t(new std::string("/OPT/apps/Saver")));
    EXPECT_EQ(app.gpsOffCalls, 0);
    app.events().onAppEvent(kEventLaunchApplication, intptr_t(new std::string("/opt/apps/tool")));
    EXPECT_EQ(app.gpsOffCalls, 1);
    EXPECT_FALSE(app.gps().isEnabled());
    app.screensaver().externalProgramRunning = true;
    app.screensaver().onExternalProgramState(true);
    EXPECT_FALSE(app.gps().isEnabled());
    EXPECT_TRUE(app.screensaver().externalProgramRunning);
    app.screensaver().onExternalProgramState(false);
    EXPECT_TRUE(app.gps().isEnabled());
    EXPECT_FALSE(app.screensaver().externalProgramRunning);
}

TEST_F(ProgramEventsTest, StoreStatusTwoOpensTheInstallListAboveTheRoot) {
    auto* stack = app.dialogStack();
    stack->show(new test::ProbeDialog("MainMenuDialog"));
    app.events().onAppEvent(kEventStoreStatus, 1);
    EXPECT_STREQ(stack->top()->getClassName(), "MainMenuDialog");
    app.events().onAppEvent(kEventStoreStatus, 2);
    // Offline, the list says so in a notice of its own above it.
    EXPECT_NE(stack->findByName("StoreListDialog"), nullptr);
    EXPECT_EQ(stack->findByName("MainMenuDialog"), nullptr);
    EXPECT_STREQ(stack->root()->getClassName(), "MapDialog");
}

TEST_F(ProgramEventsTest, ADeclinedOfferIsAskedAboutNoMore) {
    const test::TempDir dir;
    const std::string trigger = dir.write("data/offer.trg", "offer");
    app.environment().dataFolder = dir.file("data");
    // Each start makes its own store client and looks at the trigger files.
    auto start = [&] {
        OnlineContentSetup setup;
        setup.base = readServiceBase("http://127.0.0.1:9");
        setup.dataFolder = dir.file("installed");
        setup.userFolder = dir.path().string();
        app.online().trgWatcher.reset();
        app.online().content =
            std::make_unique<OnlineContent>(std::move(setup), std::make_unique<test::FakeUpdateHost>(), nullptr);
        app.storeOffer().startTrgWatcher();
        return app.online().content->storeClient();
    };
    StoreClient* store = start();
    ASSERT_TRUE(store->pendingQuery());
    app.storeOffer().queueStoreQuestion();
    const std::vector<QueuedDialog> queued = app.dialogQueue().takeInShowingOrder();
    ASSERT_EQ(queued.size(), 1u);
    UIDialog* question = queued[0].dialog;
    app.dialogStack()->show(question);
    question->handleCommand(ENKey_Soft2);
    EXPECT_EQ(app.dialogStack()->findByName("OptionPane"), nullptr);
    EXPECT_FALSE(store->pendingQuery()) << "No leaves the offer pending";
    app.storeOffer().queueStoreQuestion();
    EXPECT_TRUE(app.dialogQueue().empty()) << "asked again";

    EXPECT_FALSE(start()->pendingQuery()) << "the next start asks about the same trigger files";
    std::ofstream(trigger, std::ios::app) << " and more";
    EXPECT_TRUE(start()->pendingQuery()) << "a trigger left anew is a new offer";
    app.online().content.reset();
}

}  // namespace
}  // namespace korvel
