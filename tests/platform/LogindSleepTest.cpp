// The logind layer against a bus of the test's own (dbus-daemon) on which a
// small stand-in owns logind's name: its suspend signals reach the power
// manager's channel, the inhibitor is taken and given back, the power-off
// asks for a suspend, and a bus without logind or no bus at all fails soft
// with the reason.
#include "platform/linux/logind/LogindSleep.h"

#include "support/TempDir.h"
#include "support/logind/FakeLogind.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

namespace korvel::platform {
namespace {

class LogindSleepTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(test::PrivateBus::kDaemon, X_OK) != 0) GTEST_SKIP() << "no dbus-daemon: the logind cases need a bus";
        bus = std::make_unique<test::PrivateBus>(dir.path().string());
        ASSERT_TRUE(bus->isUp());
        channel.request(PowerNotification::kAllKinds);
    }
    PowerNotification next() {
        PowerNotification notification;
        bool stopped = false;
        EXPECT_TRUE(channel.wait(notification, 5000, stopped));
        return notification;
    }

    test::TempDir dir;
    std::unique_ptr<test::PrivateBus> bus;
    PowerNotifications channel;
};

TEST_F(LogindSleepTest, SuspendAndResumeReachTheChannel) {
    test::FakeLogind logind(bus->address());
    ASSERT_TRUE(logind.ready());
    std::string reason;
    auto sleep = LogindSleep::open(bus->address(), channel, reason);
    ASSERT_NE(sleep, nullptr) << reason;
    logind.prepareForSleep(true);
    const PowerNotification suspend = next();
    EXPECT_EQ(suspend.kind, PowerNotification::kTransition);
    EXPECT_EQ(suspend.flags, PowerNotification::kSuspendFlag);
    logind.prepareForSleep(false);
    EXPECT_EQ(next().kind, PowerNotification::kResume);
}

TEST_F(LogindSleepTest, TheInhibitorIsHeldWhileAskedAndGivenBack) {
    test::FakeLogind logind(bus->address());
    ASSERT_TRUE(logind.ready());
    std::string reason;
    auto sleep = LogindSleep::open(bus->address(), channel, reason);
    ASSERT_NE(sleep, nullptr) << reason;
    EXPECT_TRUE(sleep->inhibitSleep(true));
    EXPECT_EQ(logind.what, "sleep:idle");
    EXPECT_EQ(logind.mode, "block");
    EXPECT_TRUE(sleep->sleepInhibited());
    EXPECT_TRUE(logind.held());
    // A signal read during the call still arrives.
    logind.prepareForSleep(true);
    EXPECT_EQ(next().kind, PowerNotification::kTransition);
    sleep->inhibitSleep(false);
    EXPECT_FALSE(sleep->sleepInhibited());
    EXPECT_FALSE(logind.held());
    // The end gives a held inhibitor back as well.
    EXPECT_TRUE(sleep->inhibitSleep(true));
    sleep.reset();
    EXPECT_FALSE(logind.held());
}

TEST_F(LogindSleepTest, ThePowerOffAsksLogindToSuspendWithoutAskingTheUser) {
    std::vector<bool> interactive;
    test::FakeLogind logind(bus->address(), [&](bool flag) { interactive.push_back(flag); });
    ASSERT_TRUE(logind.ready());
    PowerManager power(nullptr, dir.path().string(), nullptr, true);
    std::string reason;
    power.setSystemSleep(LogindSleep::open(bus->address(), channel, reason));
    EXPECT_TRUE(power.suspendDevice(reason)) << reason;
    EXPECT_EQ(logind.suspends(), 1);
    EXPECT_EQ(interactive, std::vector<bool>{false});
}

TEST_F(LogindSleepTest, WithoutLogindOrWithoutABusNothingBreaks) {
    std::string reason;
    auto sleep = LogindSleep::open(bus->address(), channel, reason);
    ASSERT_NE(sleep, nullptr) << reason;
    EXPECT_FALSE(sleep->inhibitSleep(true));
    EXPECT_FALSE(sleep->sleepInhibited());
    EXPECT_FALSE(sleep->suspend(reason));
    EXPECT_NE(reason.find("logind refused the suspend: "), std::string::npos) << reason;
    EXPECT_EQ(LogindSleep::open("unix:path=" + dir.file("none"), channel, reason), nullptr);
    EXPECT_NE(reason.find("no system bus"), std::string::npos) << reason;
    // The power manager without a system sleep says why it has none.
    PowerManager power(nullptr, dir.path().string(), nullptr, true);
    power.setSystemSleep(nullptr, reason);
    std::string why;
    EXPECT_FALSE(power.suspendDevice(why));
    EXPECT_EQ(why, "the system's sleep is not reachable: " + reason);
}

// The power manager asks for the machine to stay awake only while guiding,
// once per change.
class CountingSleep : public SystemSleep {
public:
    explicit CountingSleep(std::vector<bool>& calls) : calls_(calls) {}
    bool inhibitSleep(bool on) override {
        calls_.push_back(on);
        return true;
    }
    bool suspend(std::string& /*reason*/) override { return true; }

private:
    std::vector<bool>& calls_;
};

TEST(PowerManagerGuiding, HoldsTheMachineAwakeOnlyWhileGuiding) {
    test::TempDir dir;
    PowerManager power(nullptr, dir.path().string(), nullptr, true);
    EXPECT_FALSE(power.setGuiding(true));  // nothing to ask without a system sleep
    power.setGuiding(false);
    std::vector<bool> calls;
    power.setSystemSleep(std::make_unique<CountingSleep>(calls));
    EXPECT_TRUE(power.setGuiding(true));
    EXPECT_TRUE(power.setGuiding(true));
    EXPECT_FALSE(power.setGuiding(false));
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace korvel::platform
