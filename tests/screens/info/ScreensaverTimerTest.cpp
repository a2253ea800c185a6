// The screensaver timer on a fake clock: the idle time from the setting,
// re-arming on input only while the screensaver is switched on, and
// cancelling.
#include "core/threading/WindowTimer.h"
#include "fakes/FakeInfoHost.h"
#include "screens/info/ScreensaverTimer.h"
#include "support/FakeClock.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvel {
namespace {

// The screensaver's settings as the user left them.
class SaverSettings : public test::FakeInfoHost {
public:
    bool screensaverOn() override { return on; }
    std::string screensaverIdleTime() override { return idleTime; }
    // Off by default, so a test that needs input to re-arm the timer has to switch it on.
    bool on = false;
    std::string idleTime;
};

struct ScreensaverTimerTest : ::testing::Test {
    void SetUp() override {
        // The timer under test is reached through this global, so it must be set before a
        // ScreensaverTimer is started, and cleared in TearDown() before the member it points to is
        // destroyed.
        setAppTimer(&timer);
        timer.start();
    }
    void TearDown() override { setAppTimer(nullptr); }
    // Ticks every quarter second, as the timer thread does: one long step
    // would count as a jump of the clock.
    void tickAfter(int64_t ms) {
        for (; ms > 0; ms -= 250) {
            // The last step takes the remainder: 29999 ms is 119 steps of 250 and one of 249.
            clock.advance(std::min<int64_t>(ms, 250));
            timer.tick();
        }
    }
    // The argument is the fixture's starts counter, handed over as a plain pointer by start().
    static void starter(uint32_t /*id*/, void* argument) { ++*static_cast<int*>(argument); }

    SaverSettings host;
    test::FakeClock clock;
    test::TestMessageLoop loop;
    // Holds the address of loop, so it is declared after it and destroyed before it.
    WindowTimer timer{&loop};
    int starts = 0;
};

// A leading number is enough ("45s" gives 45 s). Zero, negative, empty or non-numeric text falls
// back to 120 s, and a huge number stops at kMaxIdleSeconds.
TEST(ScreensaverIdleTime, WholeSecondsOrTheDefault) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"30", 30000},
        {"", 120000},
        {"0", 120000},
        {"-5", 120000},
        {"abc", 120000},
        {"45s", 45000},
        {"99999999999", ScreensaverTimer::kMaxIdleSeconds * 1000},
    };
    for (auto [text, ms] : cases) EXPECT_EQ(ScreensaverTimer::idleTimeFrom(text), ms) << text;
}

TEST_F(ScreensaverTimerTest, StartArmsTheIdleTimeFromTheSetting) {
    host.idleTime = "30";
    ScreensaverTimer saver(host);
    EXPECT_EQ(saver.idleTime(), 30000u);
    saver.start(&ScreensaverTimerTest::starter, &starts);
    EXPECT_NE(saver.timerId(), 0u);
    // One millisecond short of 30 s; the 2 ms after it bring the total to 30001 and past the
    // expiry.
    tickAfter(29999);
    EXPECT_EQ(starts, 0);
    tickAfter(2);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(saver.timerId(), 0u) << "the one-shot timer is spent";
    // Twice the idle time again, to show that the timer does not repeat.
    tickAfter(60000);
    EXPECT_EQ(starts, 1);

    host.idleTime.clear();
    ScreensaverTimer fresh(host);
    EXPECT_EQ(fresh.idleTime(), 120000u);
}

TEST_F(ScreensaverTimerTest, InputReArmsOnlyWhileSwitchedOn) {
    host.idleTime = "10";
    host.on = true;
    ScreensaverTimer saver(host);
    saver.start(&ScreensaverTimerTest::starter, &starts);
    saver.active = true;
    tickAfter(8000);
    // Re-arms at 8000 ms, moving the expiry from 10000 to 18000. The next wait ends at 16000 and
    // the one after at 18001.
    saver.onUserActivity();
    EXPECT_FALSE(saver.active);
    tickAfter(8000);
    EXPECT_EQ(starts, 0) << "input pushed the expiry back";
    tickAfter(2001);
    EXPECT_EQ(starts, 1);

    // With the setting off, input leaves the first schedule alone: 8000 + 2001 ms passes the
    // original 10000 and the callback runs.
    host.on = false;
    saver.start(&ScreensaverTimerTest::starter, &starts);
    const uint32_t pending = saver.timerId();
    saver.active = true;
    tickAfter(8000);
    saver.onUserActivity();
    EXPECT_EQ(saver.timerId(), pending) << "neither re-armed nor cancelled";
    EXPECT_TRUE(saver.active);
    tickAfter(2001);
    EXPECT_EQ(starts, 2);
    saver.restart();
    EXPECT_EQ(saver.timerId(), 0u) << "an expired timer stays off";
}

TEST_F(ScreensaverTimerTest, CancelTwiceIsHarmless) {
    ScreensaverTimer saver(host);
    saver.start(&ScreensaverTimerTest::starter, &starts);
    saver.cancel();
    saver.cancel();
    EXPECT_EQ(saver.timerId(), 0u);
    // The empty setting means 120 s, so 200 s would have been long enough to fire.
    tickAfter(200000);
    EXPECT_EQ(starts, 0);
}

}  // namespace
}  // namespace korvel
