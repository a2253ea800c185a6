/*
 * Runs launch requests, connection events, the data reset and country changes through a test
 * application, and judges the outcome mostly by the class name of the dialog left on top of the
 * stack. The stack starts with a probe called "MapDialog", so finding that name on top means no
 * notice or question is showing. Calls that would leave the program, such as routing or a country
 * job, go to hooks in bootServices() that count or record them. A launch request is only noted by
 * onRequest(); runPending() carries it out, and only while the application is running.
 */
#include "app/AppDataReset.h"
#include "app/AppEventHandler.h"
#include "app/AppLaunchRequests.h"
#include "app/AppWings.h"
#include "app/Application.h"
#include "app/BootSequence.h"
#include "app/BootThread.h"
#include "core/Publications.h"
#include "core/events/AppEvents.h"
#include "core/threading/WindowTimer.h"
#include "platform/ConnectionManager.h"
#include "search/RecentsDB.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "support/TestMessageLoop.h"
#include "ui/TestScreen.h"
#include "ui/panes/OptionPane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace korvel {
namespace {

// Members are destroyed in reverse order of declaration: the application goes first, while the
// settings store and database still exist, and the temporary folder goes last, after the database
// on it.
class AppCommandsTest : public ::testing::Test {
protected:
    // The settings table has to exist before the store is built over it, and the store is
    // published before any test writes a setting. Opening and creating both answer 0 on success.
    void SetUp() override {
        bool created = false;
        ASSERT_EQ(db_->open(dir_.file("appdata"), created), 0);
        ASSERT_EQ(SettingsStore::createSettingsTable(db_.get()), 0);
        settings_ = std::make_unique<SettingsStore>(db_.get());
        published().settings = settings_.get();
        app_.screens().dialogStack = std::make_unique<test::TestScreen>(app_.stackHost(), 320, 240);
        app_.screens().dialogStack->show(new test::ProbeDialog("MapDialog"));
        app_.running = true;
    }
    // The published pointer outlives the fixture, so it is cleared here, before the member it
    // points to is destroyed.
    ~AppCommandsTest() override { published().settings = nullptr; }

    std::string topName() { return app_.dialogStack()->top()->getClassName(); }

    test::TempDir dir_;
    std::unique_ptr<DBManager> db_ = std::make_unique<DBManager>();
    std::unique_ptr<SettingsStore> settings_;
    test::TestApplication app_;
};

TEST_F(AppCommandsTest, HomeNeedsBothCoordinatesForTheLaunchAction) {
    int routes = 0;
    app_.bootServices().routeTo = [&routes](int32_t, int32_t) { ++routes; };
    // A zero coordinate counts as unset: with X = 0 and Y = 5 there is no home to route to, and a
    // notice comes up instead.
    setSettingInt("HomeX", 0);
    setSettingInt("HomeY", 5);
    app_.launchRequests().onRequest(AppLaunchRequests::kRequestHome);
    app_.launchRequests().runPending();
    EXPECT_EQ(topName(), "OptionPane");
    EXPECT_EQ(routes, 0);
    // The action is used up even though it ended in a notice, which is why home is requested again
    // below.
    EXPECT_EQ(app_.launchRequests().pending(), 0);
    setSettingInt("HomeX", 3);
    app_.launchRequests().onRequest(AppLaunchRequests::kRequestHome);
    app_.launchRequests().runPending();
    EXPECT_EQ(routes, 1);
}

TEST_F(AppCommandsTest, ActionsWaitForTheStartAndRunOnce) {
    app_.running = false;
    app_.launchRequests().onRequest(AppLaunchRequests::kRequestGpsView);
    app_.launchRequests().runPending();
    EXPECT_EQ(topName(), "MapDialog");
    // A run before the start leaves the action in place instead of dropping it.
    EXPECT_EQ(app_.launchRequests().pending(), AppLaunchRequests::kLaunchGpsView);
    app_.running = true;
    app_.launchRequests().runPending();
    EXPECT_EQ(topName(), "GpsViewDialog");
    UIDialog* shown = app_.dialogStack()->top();
    app_.launchRequests().runPending();
    // Compares the dialog itself, since a second GPS view would carry the same class name and go
    // unnoticed.
    EXPECT_EQ(app_.dialogStack()->top(), shown);
    // Without favourites or recent destinations: their notices.
    for (uint32_t request : {AppLaunchRequests::kRequestFavourites, AppLaunchRequests::kRequestRecent}) {
        app_.launchRequests().onRequest(request);
        app_.launchRequests().runPending();
        EXPECT_EQ(topName(), "OptionPane") << request;
    }
}

// The recent-destination action routes to the newest destination stored.
TEST_F(AppCommandsTest, RecentLaunchActionRoutesToTheNewestDestination) {
    MapPoint routed;
    app_.bootServices().routeTo = [&routed](int32_t x, int32_t y) { routed = MapPoint{x, y}; };
    int64_t now = 1000;
    RecentsDB::Options options;
    // The store reads the time through this reference, so moving `now` from 1000 to 2000 between
    // the two adds is what makes the second destination the newer one.
    options.now = [&now] { return now; };
    app_.stores().recents = std::make_unique<RecentsDB>(db_.get(), options);
    RecentDestination older;
    older.type = 3;
    older.x = 100;
    older.y = 200;
    older.text = "Older";
    RecentDestination newer = older;
    newer.x = 300;
    newer.y = 400;
    newer.text = "Newer";
    ASSERT_EQ(app_.stores().recents->add(older), 0);
    now = 2000;
    ASSERT_EQ(app_.stores().recents->add(newer), 0);
    app_.launchRequests().onRequest(AppLaunchRequests::kRequestRecent);
    app_.launchRequests().runPending();
    EXPECT_EQ(routed, (MapPoint{300, 400}));
    EXPECT_EQ(topName(), "MapDialog");
}

// A screen that notes the connection events it hears.
class ListeningDialog : public test::ProbeDialog {
public:
    explicit ListeningDialog(std::vector<int>& heard) : ProbeDialog("MapDialog"), heard_(heard) {}
    void onConnectionEvent(int code) override { heard_.push_back(code); }

private:
    std::vector<int>& heard_;
};

// The connection's notice shows while the client connects (never over a
// question), goes when connected, and shows the failure; the screen beneath
// hears the outcome when no notice is shown.
TEST_F(AppCommandsTest, ConnectionEventsShowTheNoticeAndTellTheScreen) {
    std::vector<int> heard;
    std::vector<int> kinds;
    // Lies over the fixture's own probe under the same name, so the checks on the top name read
    // alike while the events are recorded.
    app_.screens().dialogStack->show(new ListeningDialog(heard));
    app_.platform().connection = std::make_unique<platform::ConnectionManager>(nullptr, dir_.path().string());
    app_.bootServices().eventNotice.create = [&kinds](int kind) -> UIDialog* {
        kinds.push_back(kind);
        return new test::ProbeDialog("AppEventDialog");
    };
    // Both hooks write to one list, so it holds one entry for each notice shown, whether newly
    // created or changed: 28 for each of the two starts and 30 for the failure. The successful
    // result adds none.
    app_.bootServices().eventNotice.setEvent = [&kinds](UIDialog&, int kind) { kinds.push_back(kind); };
    app_.events().onAppEvent(platform::kConnectionStartingEvent, 0);
    EXPECT_EQ(topName(), "AppEventDialog");
    app_.events().onAppEvent(platform::kConnectionResultEvent, 1);
    EXPECT_EQ(topName(), "MapDialog");
    app_.events().onAppEvent(platform::kConnectionStartingEvent, 0);
    app_.events().onAppEvent(platform::kConnectionErrorEvent, 0);
    EXPECT_EQ(topName(), "AppEventDialog");
    EXPECT_EQ(kinds, (std::vector<int>{28, 28, 30}));
    // With the notice closed by hand, the same failure now reaches the screen. Hence `heard` holds
    // 29 from the result and a single 30, although the failure came twice.
    app_.dialogStack()->close(app_.dialogStack()->top(), false);
    app_.events().onAppEvent(platform::kConnectionErrorEvent, 0);
    EXPECT_EQ(heard, (std::vector<int>{29, 30}));
    // Over a question the notice waits.
    app_.dialogStack()->show(new OptionPane(*app_.dialogStack(), 1, "?", nullptr));
    app_.events().onAppEvent(platform::kConnectionStartingEvent, 0);
    EXPECT_EQ(topName(), "OptionPane");
}

TEST_F(AppCommandsTest, ResettingAllDataAsksTwiceThenDeletesTheDatabase) {
    bool created = false;
    app_.stores().mainDb = std::make_unique<DBManager>();
    ASSERT_EQ(app_.stores().mainDb->open(dir_.file("userdb"), created), 0);
    app_.dataReset().onResetAllData();
    EXPECT_EQ(topName(), "OptionPane");
    EXPECT_TRUE(std::filesystem::exists(dir_.file("userdb")));
    EXPECT_EQ(app_.windowDestroyed, 0);
    // Repeating the command while the question is still open acts as the confirmation: the file
    // goes and the window is destroyed once.
    app_.dataReset().onResetAllData();
    EXPECT_FALSE(std::filesystem::exists(dir_.file("userdb")));
    EXPECT_EQ(app_.windowDestroyed, 1);
}

// Two country changes while the boot thread is busy: only the second is
// applied, once the thread is idle at the next retry a second later.
TEST_F(AppCommandsTest, CountryChangesWaitForAnIdleBootThread) {
    test::FakeClock clock;
    test::TestMessageLoop loop;
    WindowTimer timer(&loop);
    setAppTimer(&timer);
    timer.start();
    std::mutex jobsMutex;
    std::vector<uint16_t> countries;
    // Runs on the boot thread while the test reads the list from its own, hence the mutex.
    app_.bootServices().countryJob = [&](uint16_t country, const std::atomic<bool>&) {
        std::lock_guard guard(jobsMutex);
        countries.push_back(country);
    };
    app_.screens().mapScreen = app_.dialogStack()->top();
    app_.platform().bootThread = std::make_unique<BootThread>(
        [this](const std::atomic<bool>& stop) { BootSequence(app_.bootPorts(), stop).run(); });
    // Polls for at most 500 rounds of 10 ms, about five seconds, so a stuck thread fails the test
    // instead of hanging it.
    const auto waitIdle = [&] {
        for (int i = 0; i < 500 && app_.platform().bootThread->state() != BootThread::kIdle; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(app_.platform().bootThread->state(), BootThread::kIdle);
    };
    // The boot of this empty application ends at once; then a job holds the thread.
    app_.platform().bootThread->start();
    waitIdle();
    std::atomic<bool> release{false};
    // Holds the thread busy until released; it also watches `stop`, so that the thread can still
    // be ended if the test leaves early.
    ASSERT_TRUE(app_.platform().bootThread->post([&release](const std::atomic<bool>& stop) {
        while (!release && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    app_.events().onAppEvent(kEventCountryChanged, 0x10005);
    app_.events().onAppEvent(kEventCountryChanged, 6);
    clock.advance(999);
    timer.tick();
    // The thread becomes idle after the timer was ticked at 999 ms, which shows that idleness
    // alone applies nothing: the change waits for the next retry.
    release = true;
    waitIdle();
    {
        // The lock is confined to this block because the country job needs the same mutex; holding
        // it across the next wait would keep the thread from becoming idle.
        std::lock_guard guard(jobsMutex);
        EXPECT_TRUE(countries.empty());
    }
    clock.advance(2);  // a timer is due strictly after its interval
    // Now 1001 ms have passed, so the retry runs, finds the thread idle and posts the job for
    // country 6 alone.
    timer.tick();
    waitIdle();
    std::lock_guard guard(jobsMutex);
    EXPECT_EQ(countries, std::vector<uint16_t>{6});
    // The timer is local to this test, so the application-wide pointer must be cleared before it
    // goes.
    setAppTimer(nullptr);
}

}  // namespace
}  // namespace korvel
