// The screensaver program as the application runs it (started on idle time
// without a fix, ended by a new fix, its end giving the GPS back) and the
// content store's status event.
#include "app/Application.h"
#include "core/events/AppEvents.h"
#include "screens/info/ScreensaverTimer.h"
#include "support/TestApplication.h"
#include "support/TestMessageLoop.h"
#include "ui/TestScreen.h"

#include <gtest/gtest.h>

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
        app.screens.dialogStack = std::make_unique<test::TestScreen>(320, 240);
        app.screens.dialogStack->show(new test::ProbeDialog("MapDialog"));
        app.screens.screensaver = std::make_unique<ScreensaverTimer>();
        app.screens.screensaverProgram = kProgram;
        if (!app.navigation.gpsFix) app.navigation.gpsFix = std::make_unique<GpsFix>();
        app.navigation.gpsEnabled = true;
    }
    ~ProgramEventsTest() override {
        test::PostedMessage message;
        while (loop.next(message, 0)) app.discardMessage(message.message, int(message.wParam), message.lParam);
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
    app.navigation.gpsFix->quality = GpsFix::kFix3D;
    app.startScreensaver();
    EXPECT_EQ(postedLaunch(), "");
    EXPECT_FALSE(app.screens.screensaver->active);

    app.navigation.gpsFix->quality = 1;
    app.startScreensaver();
    EXPECT_EQ(postedLaunch(), kProgram);
    EXPECT_TRUE(app.screens.screensaver->active);
    EXPECT_FALSE(app.screens.screensaverShown);
}

TEST_F(ProgramEventsTest, ANewFixStopsTheRunningProgramOnly) {
    app.onAppEvent(kEventFirstGpsFix, GpsFix::kFix2D);
    EXPECT_TRUE(app.stopped.empty());
    app.navigation.gpsFix->quality = 0;
    app.startScreensaver();
    postedLaunch();
    app.onAppEvent(kEventFirstGpsFix, GpsFix::kFix2D);
    EXPECT_EQ(app.stopped, std::vector<std::string>{kProgram});
}

TEST_F(ProgramEventsTest, OtherProgramsTakeTheGpsUntilTheyEnd) {
    // The screensaver leaves the GPS on; its path is compared folded.
    app.onAppEvent(kEventLaunchApplication, intptr_t(new std::string("/OPT/apps/Saver")));
    EXPECT_EQ(app.gpsOffCalls, 0);
    app.onAppEvent(kEventLaunchApplication, intptr_t(new std::string("/opt/apps/tool")));
    EXPECT_EQ(app.gpsOffCalls, 1);
    EXPECT_FALSE(app.isGpsEnabled());
    app.externalAppRunning = true;
    app.onExternalProgramState(true);
    EXPECT_FALSE(app.isGpsEnabled());
    EXPECT_TRUE(app.externalAppRunning);
    app.onExternalProgramState(false);
    EXPECT_TRUE(app.isGpsEnabled());
    EXPECT_FALSE(app.externalAppRunning);
}

TEST_F(ProgramEventsTest, StoreStatusTwoOpensTheInstallListAboveTheRoot) {
    auto* stack = app.dialogStack();
    stack->show(new test::ProbeDialog("MainMenuDialog"));
    app.onAppEvent(kEventStoreStatus, 1);
    EXPECT_STREQ(stack->top()->getClassName(), "MainMenuDialog");
    app.onAppEvent(kEventStoreStatus, 2);
    // Offline, the list says so in a notice of its own above it.
    EXPECT_NE(stack->findByName("StoreListDialog"), nullptr);
    EXPECT_EQ(stack->findByName("MainMenuDialog"), nullptr);
    EXPECT_STREQ(stack->root()->getClassName(), "MapDialog");
}

}  // namespace
}  // namespace korvel
