// The device's power: the backlight held on while the user drives, the
// user's light mode, battery levels, and a thread that follows the system's
// power notifications. The thread only sets flags and posts window
// messages; the user-interface thread parks and resumes the program.
#pragma once

#include "platform/MessageSink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace korvel::platform {

// Window messages of the power thread: the device is on again after a
// suspend; the backlight may go; the light mode is to be applied again; and
// the device is going to sleep (the user-interface thread parks the program).
inline constexpr uint32_t kPowerResumeMessage = 1562;
inline constexpr uint32_t kBacklightReleaseMessage = 1563;
inline constexpr uint32_t kLightModeMessage = 1564;
inline constexpr uint32_t kPowerSuspendMessage = 1565;
// Application event of a new battery level (parameter: the level).
inline constexpr int kBatteryLevelEvent = 19;

// Battery levels: 0 to 4 bars, external power (or an unknown charge), no
// power information.
inline constexpr int kBatteryExternal = 5;
inline constexpr int kBatteryUnknown = 6;

// One power notification: its kind and the new state's flags.
struct PowerNotification {
    static constexpr uint32_t kTransition = 1;
    static constexpr uint32_t kResume = 2;
    static constexpr uint32_t kStatusChange = 4;
    static constexpr uint32_t kInformationChange = 8;
    static constexpr uint32_t kAllKinds = 0xFFFFFFFFu;
    static constexpr uint32_t kSuspendFlag = 0x200000;

    uint32_t kind = 0;
    uint32_t flags = 0;
};

// The in-process channel on which the system's power notifications arrive
// (tests post to it as the system would); only the kinds asked for pass.
class PowerNotifications {
public:
    void request(uint32_t kinds);
    // False when the kind was not asked for.
    bool post(const PowerNotification& notification);
    // Waits up to `ms` for a notification or a stop; false on a time-out or
    // when stopped (then `stopped` is set).
    bool wait(PowerNotification& out, uint32_t ms, bool& stopped);
    void stop();
    // Forgets a stop, for a new thread.
    void restart();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PowerNotification> queue_;
    uint32_t kinds_ = 0;
    bool stopped_ = false;
};

// The system's own sleep (logind on Linux): it posts its suspends and
// resumes to the power manager's channel, can keep the machine awake and
// puts it to sleep when the user powers the device off.
class SystemSleep {
public:
    virtual ~SystemSleep() = default;
    // Blocks sleep (true) or lets it be; false when the system refused.
    virtual bool inhibitSleep(bool on) = 0;
    // Suspends the machine now; false with the reason when the system refused.
    virtual bool suspend(std::string& reason) = 0;
};

class PowerManager {
public:
    // The user's light mode as the setting "LightMode" holds it (empty when unset).
    using LightMode = std::function<std::string()>;
    // Keeps the system from blanking the screen (true) or lets it again.
    using BlankingInhibitor = std::function<void(bool inhibit)>;
    static constexpr uint32_t kStopWaitMs = 5000;
    static constexpr uint32_t kDefaultWaitMs = 5000;

    // `root` is the file-system root ("" for "/"; a fake device's root in
    // tests) below which the backlight and power-supply classes are read.
    // `notificationsOn` is false when the device profile's "PowerManagerOff"
    // is "true".
    PowerManager(MessageSink* mainWindow, std::string root, LightMode lightMode, bool notificationsOn);
    // Stops the thread and gives the backlight back as it was found.
    ~PowerManager();
    PowerManager(const PowerManager&) = delete;
    PowerManager& operator=(const PowerManager&) = delete;

    void setBlankingInhibitor(BlankingInhibitor inhibitor) { inhibitor_ = std::move(inhibitor); }
    // The system's sleep, which posts to notifications(); dropped first at
    // the end. Without one, `whyNone` says why (reported by a power-off).
    void setSystemSleep(std::unique_ptr<SystemSleep> sleep, std::string whyNone = {}) {
        systemSleep_ = std::move(sleep);
        whyNoSleep_ = std::move(whyNone);
    }
    // While the user is guided the machine does not sleep on its own;
    // true when the system holds it awake.
    bool setGuiding(bool guiding);
    // The device's power-off: the system suspends the machine. False with
    // the reason when there is no system sleep or it refused.
    bool suspendDevice(std::string& reason);

    // Holds the backlight on or lets it go; true when that changed the hold.
    // The device profile's "Power.LockLevel" (set the control panel's lock
    // level with the backlight) is not read: no Linux system keeps such a
    // level; the desktop locks the screen by its own rules, and the
    // blanking inhibitor holds them off while "LightMode" is "always_on".
    bool setBacklight(bool on);
    // Starts (true when started) or stops (true when stopped in time) the
    // notification thread.
    bool setNotifications(bool on);
    // 0 to 4 by charge, kBatteryExternal on external power, kBatteryUnknown
    // when nothing can be read.
    int batteryLevel() const;
    // Follows "LightMode": "always_on" holds the backlight, "system" and
    // "automatic" let it go (the map screen holds it while guiding in
    // "automatic"); another value changes nothing.
    void applyLightMode();

    // The kinds the thread asks for: all, or status changes only when
    // notifications are off.
    uint32_t requestedKinds() const;
    PowerNotifications& notifications() { return notifications_; }
    bool hasThread() const { return thread_.joinable(); }
    bool backlightHeld() const { return held_; }
    bool hasBacklight() const { return !backlight_.empty(); }

    bool automaticLight = false;
    bool backlightReleased = false;
    // Set between a suspend and the next resume; a resume pending while the
    // card is missing is the application's flag.
    std::atomic<bool> suspended{false};

private:
    // The thread's loop; `level` is the battery level when it started.
    void run(int level);
    void handle(const PowerNotification& notification);
    std::string firstBacklight() const;
    void writeBacklight(const std::string& power, const std::string& brightness) const;

    MessageSink* mainWindow_;
    std::string root_;
    LightMode lightMode_;
    BlankingInhibitor inhibitor_;
    bool notificationsOn_;
    // The backlight device's folder and what it held when found.
    std::string backlight_;
    std::string savedPower_;
    std::string savedBrightness_;
    bool held_ = false;
    PowerNotifications notifications_;
    std::thread thread_;
    // After the channel it posts to, so that it goes first.
    std::unique_ptr<SystemSleep> systemSleep_;
    std::string whyNoSleep_;
    bool guiding_ = false;
    bool awakeHeld_ = false;
};

}  // namespace korvel::platform
