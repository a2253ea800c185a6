/*
 * Runs the power manager against a fake sysfs tree below a temporary root and a message loop that
 * collects what is posted. Battery and backlight are driven by writing attribute files and checked
 * by reading files or levels back. Power notifications go in through the manager's channel, its
 * thread filters them, and they come out as messages on the loop. The order of those messages is
 * part of what is checked.
 */
#include "platform/PowerManager.h"

#include "support/TempDir.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korvel::platform {
namespace {

using test::PostedMessage;

// A fake device: backlight and power-supply attributes below a temporary root.
class PowerManagerTest : public ::testing::Test {
protected:
    void write(const std::string& relative, const std::string& value) const {
        const std::filesystem::path file = dir.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << value << '\n';
    }
    // A missing file gives an empty string, which fails a comparison with an expected value.
    std::string read(const std::string& relative) const {
        std::ifstream in(dir.path() / relative);
        std::string line;
        std::getline(in, line);
        return line;
    }
    void layBacklight(const std::string& brightness) const {
        write("sys/class/backlight/panel0/max_brightness", "255");
        write("sys/class/backlight/panel0/brightness", brightness);
        write("sys/class/backlight/panel0/bl_power", "4");
    }
    // The light mode is fetched through a callback on the fixture, so a test can change lightMode
    // after the manager is built and call applyLightMode again.
    std::unique_ptr<PowerManager> make(bool notificationsOn = true) {
        return std::make_unique<PowerManager>(
            &loop, dir.path().string(), [this] { return lightMode; }, notificationsOn);
    }
    bool nextMessage(PostedMessage& message) { return loop.next(message, 5000); }

    test::TempDir dir;
    test::TestMessageLoop loop;
    std::string lightMode;
};

TEST_F(PowerManagerTest, BatteryLevelsFromThePowerSupplyClass) {
    struct Case {
        const char* battery;
        const char* mains;
        int level;
    };
    // 11, 26, 51 and 76 are each the lowest charge of their level; 10 still belongs to level 0.
    // Mains that is online hides the charge, so 40 percent gives kBatteryExternal, while mains
    // that is offline changes nothing.
    const Case cases[] = {
        {"10", nullptr, 0},
        {"11", nullptr, 1},
        {"26", nullptr, 2},
        {"51", nullptr, 3},
        {"76", nullptr, 4},
        {"100", "0", 4},
        {"40", "1", kBatteryExternal},
        {"garbage", nullptr, kBatteryUnknown},
    };
    for (const Case& c : cases) {
        // Without this, the mains supply of one row would stay online for the next and hide its
        // battery.
        std::filesystem::remove_all(dir.path() / "sys");
        write("sys/class/power_supply/BAT0/type", "Battery");
        write("sys/class/power_supply/BAT0/capacity", c.battery);
        if (c.mains != nullptr) {
            write("sys/class/power_supply/AC/type", "Mains");
            write("sys/class/power_supply/AC/online", c.mains);
        }
        EXPECT_EQ(make()->batteryLevel(), c.level) << c.battery << " " << (c.mains ? c.mains : "-");
    }
    std::filesystem::remove_all(dir.path() / "sys");
    EXPECT_EQ(make()->batteryLevel(), kBatteryUnknown);
}

TEST_F(PowerManagerTest, LightModesHoldOrReleaseTheBacklightWhichIsRestoredAtExit) {
    layBacklight("0");
    {
        // The inner block ends the manager's life before the last two checks, because its
        // destructor puts the backlight back.
        auto power = make();
        bool inhibited = false;
        power->setBlankingInhibitor([&inhibited](bool on) { inhibited = on; });
        lightMode = "always_on";
        power->applyLightMode();
        EXPECT_TRUE(power->backlightHeld());
        EXPECT_TRUE(inhibited);
        EXPECT_EQ(read("sys/class/backlight/panel0/bl_power"), "0");
        // Holding the light also raises the brightness from 0 to the panel's maximum.
        EXPECT_EQ(read("sys/class/backlight/panel0/brightness"), "255");
        // The light is already held, so the call changes nothing and says so.
        EXPECT_FALSE(power->setBacklight(true));

        lightMode = "automatic";
        power->applyLightMode();
        EXPECT_FALSE(power->backlightHeld());
        EXPECT_TRUE(power->automaticLight);
        EXPECT_TRUE(power->backlightReleased);
        EXPECT_FALSE(inhibited);
        // Releasing restores the power state found at the start.
        EXPECT_EQ(read("sys/class/backlight/panel0/bl_power"), "4");

        // The map screen holds it while guiding; the program's end gives it back.
        EXPECT_TRUE(power->setBacklight(true));
        // An unknown mode leaves the backlight as it is, here held.
        lightMode = "something";
        power->applyLightMode();
        EXPECT_TRUE(power->backlightHeld());
    }
    EXPECT_EQ(read("sys/class/backlight/panel0/bl_power"), "4");
    EXPECT_EQ(read("sys/class/backlight/panel0/brightness"), "0");
}

TEST_F(PowerManagerTest, DeviceWithoutBacklightKeepsWorking) {
    auto power = make();
    EXPECT_FALSE(power->hasBacklight());
    EXPECT_FALSE(power->setBacklight(true));
    lightMode = "always_on";
    power->applyLightMode();
    // A missing backlight does not stop the manager's thread.
    EXPECT_TRUE(power->hasThread());
}

TEST_F(PowerManagerTest, SuspendAndResumeArePostedOnceEach) {
    auto power = make();
    ASSERT_TRUE(power->setNotifications(true));
    const PowerNotification suspend{PowerNotification::kTransition, PowerNotification::kSuspendFlag};
    const PowerNotification resume{PowerNotification::kResume, 0};
    // The channel accepts the repeated notifications as well; it is the thread that passes on only
    // the first of each pair.
    for (const PowerNotification& n : {suspend, suspend, resume, resume}) {
        EXPECT_TRUE(power->notifications().post(n));
    }
    // Sent last as a marker: a repeated suspend or resume that slipped through would arrive before
    // it and break the order checked below.
    PowerNotification status{PowerNotification::kStatusChange, 0};
    EXPECT_TRUE(power->notifications().post(status));
    PostedMessage message;
    ASSERT_TRUE(nextMessage(message));
    EXPECT_EQ(message.message, kPowerSuspendMessage);
    ASSERT_TRUE(nextMessage(message));
    EXPECT_EQ(message.message, kPowerResumeMessage);
    ASSERT_TRUE(nextMessage(message));
    EXPECT_EQ(message.message, kAppEventMessage);
    EXPECT_EQ(message.wParam, uintptr_t(kBatteryLevelEvent));
    // The fake root holds no power supply, so the level is unknown.
    EXPECT_EQ(message.lParam, kBatteryUnknown);
    EXPECT_FALSE(power->suspended);
    // Switching notifications off also ends the thread.
    EXPECT_TRUE(power->setNotifications(false));
    EXPECT_FALSE(power->hasThread());
}

// The power-supply class notifies nobody: the thread looks at the level
// at the end of every wait and posts a changed one as a status change.
TEST_F(PowerManagerTest, ChangedChargeIsPostedAtTheEndOfAWait) {
    write("sys/class/power_supply/BAT0/type", "Battery");
    write("sys/class/power_supply/BAT0/capacity", "60");
    auto power = make();
    ASSERT_TRUE(power->setNotifications(true));
    // The charge falls from 60 (level 3) to 20 (level 1), and nothing is posted to the channel, so
    // only the thread's own look can find it.
    write("sys/class/power_supply/BAT0/capacity", "20");
    PostedMessage message;
    // Twice the normal wait leaves room for one full wait to run out.
    ASSERT_TRUE(loop.next(message, PowerManager::kDefaultWaitMs * 2));
    EXPECT_EQ(message.message, kAppEventMessage);
    EXPECT_EQ(message.wParam, uintptr_t(kBatteryLevelEvent));
    EXPECT_EQ(message.lParam, 1);
}

TEST_F(PowerManagerTest, PowerManagerOffAsksForStatusChangesOnly) {
    auto power = make(false);
    EXPECT_EQ(power->requestedKinds(), PowerNotification::kStatusChange);
    ASSERT_TRUE(power->setNotifications(true));
    // A kind that was not requested is turned away at the channel and never reaches the thread.
    EXPECT_FALSE(power->notifications().post({PowerNotification::kTransition, PowerNotification::kSuspendFlag}));
    EXPECT_FALSE(power->notifications().post({PowerNotification::kResume, 0}));
    EXPECT_TRUE(power->notifications().post({PowerNotification::kStatusChange, 0}));
    PostedMessage message;
    // The first message is already the battery event, so neither the suspend nor the resume got
    // through.
    ASSERT_TRUE(nextMessage(message));
    EXPECT_EQ(message.wParam, uintptr_t(kBatteryLevelEvent));
    EXPECT_FALSE(power->suspended);
}

}  // namespace
}  // namespace korvel::platform
