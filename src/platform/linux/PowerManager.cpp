/*
 * Holds the display backlight on or gives it back, reads the battery level and turns power
 * notifications into messages for the main window. applyLightMode starts the notification thread
 * and then sets the backlight for the chosen mode. Other code posts into the PowerNotifications
 * queue; the thread takes entries from it and compares the battery level between waits. The
 * queue's mutex guards its flags and entries, and stopping it wakes the thread so that it can be
 * joined.
 */
#include "platform/PowerManager.h"

#include "platform/NativeThread.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace korvel::platform {

namespace {

constexpr const char* kBacklightClass = "/sys/class/backlight";
constexpr const char* kPowerSupplyClass = "/sys/class/power_supply";

// The first line of a sysfs attribute; empty when it cannot be read.
std::string readAttribute(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

bool writeAttribute(const std::filesystem::path& file, const std::string& value) {
    // The stream buffers the text, so only the flush shows whether the attribute accepted it.
    std::ofstream out(file);
    out << value << '\n';
    return bool(out.flush());
}

// The folders of a sysfs class in name order.
std::vector<std::filesystem::path> classMembers(const std::string& folder) {
    std::vector<std::filesystem::path> members;
    std::error_code error;
    // The error_code forms throw nothing: a missing folder simply gives an empty list.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        members.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the choice of the first backlight or battery
    // repeatable.
    std::sort(members.begin(), members.end());
    return members;
}

// Each bound belongs to the lower step: 76 gives 4, 75 gives 3, 11 gives 1 and 10 gives 0.
int levelOfCharge(int percent) {
    if (percent > 75) {
        return 4;
    }
    if (percent > 50) {
        return 3;
    }
    if (percent > 25) {
        return 2;
    }
    return percent > 10 ? 1 : 0;
}

}  // namespace

void PowerNotifications::request(uint32_t kinds) {
    std::lock_guard<std::mutex> guard(mutex_);
    kinds_ = kinds;
}

// False means the kind was not requested and nothing was queued.
bool PowerNotifications::post(const PowerNotification& notification) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if ((notification.kind & kinds_) == 0) {
            return false;
        }
        queue_.push_back(notification);
    }
    changed_.notify_all();
    return true;
}

bool PowerNotifications::wait(PowerNotification& out, uint32_t ms, bool& stopped) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers a post made before the wait began and ignores wakeups without
    // cause. A false result with `stopped` false means the time ran out.
    changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopped_ || !queue_.empty(); });
    stopped = stopped_;
    if (stopped_ || queue_.empty()) {
        return false;
    }
    out = queue_.front();
    queue_.pop_front();
    return true;
}

void PowerNotifications::stop() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopped_ = true;
        // With no kinds requested, later posts are refused and cannot pile up without a reader.
        kinds_ = 0;
        queue_.clear();
    }
    changed_.notify_all();
}

// Clears only the stop flag; posts are still refused until request sets the kinds again.
void PowerNotifications::restart() {
    std::lock_guard<std::mutex> guard(mutex_);
    stopped_ = false;
}

PowerManager::PowerManager(MessageSink* mainWindow, std::string root, LightMode lightMode, bool notificationsOn)
    : mainWindow_(mainWindow),
      root_(std::move(root)),
      lightMode_(std::move(lightMode)),
      notificationsOn_(notificationsOn) {
    backlight_ = firstBacklight();
    if (!backlight_.empty()) {
        // Read before anything is changed, since these are the values setBacklight(false) writes
        // back.
        savedPower_ = readAttribute(backlight_ + "/bl_power");
        savedBrightness_ = readAttribute(backlight_ + "/brightness");
    }
}

PowerManager::~PowerManager() {
    systemSleep_.reset();
    // The thread uses this object and must be joined before the members go; destroying a joinable
    // std::thread ends the process.
    setNotifications(false);
    setBacklight(false);
    if (inhibitor_) {
        inhibitor_(false);
    }
}

std::string PowerManager::firstBacklight() const {
    for (const std::filesystem::path& device : classMembers(root_ + kBacklightClass)) {
        if (!readAttribute(device / "max_brightness").empty()) {
            return device.string();
        }
    }
    return {};
}

// An empty string leaves that attribute alone.
void PowerManager::writeBacklight(const std::string& power, const std::string& brightness) const {
    if (!power.empty()) {
        writeAttribute(backlight_ + "/bl_power", power);
    }
    if (!brightness.empty()) {
        writeAttribute(backlight_ + "/brightness", brightness);
    }
}

// The result tells whether the hold changed: a second call with the same value returns false and
// writes nothing.
bool PowerManager::setBacklight(bool on) {
    if (on) {
        if (held_ || backlight_.empty()) {
            backlightReleased = false;
            return false;
        }
        // Held on: unblanked, and lit when it was found dark.
        const bool dark = readAttribute(backlight_ + "/brightness") == "0";
        // bl_power is written only if it could be read at the start. A brightness other than "0"
        // is kept as it is.
        writeBacklight(savedPower_.empty() ? "" : "0", dark ? readAttribute(backlight_ + "/max_brightness") : "");
        held_ = true;
        backlightReleased = false;
        return true;
    }
    if (!held_) {
        return false;
    }
    writeBacklight(savedPower_, savedBrightness_);
    held_ = false;
    backlightReleased = true;
    return true;
}

bool PowerManager::setGuiding(bool guiding) {
    // The system is asked only on a change; a repeated call returns the earlier answer. When
    // guiding ends the answer is false, whatever inhibitSleep returns.
    if (guiding != guiding_) {
        guiding_ = guiding;
        awakeHeld_ = systemSleep_ != nullptr && systemSleep_->inhibitSleep(guiding) && guiding;
    }
    return awakeHeld_;
}

bool PowerManager::suspendDevice(std::string& reason) {
    if (systemSleep_ == nullptr) {
        reason = "the system's sleep is not reachable" + (whyNoSleep_.empty() ? std::string() : ": " + whyNoSleep_);
        return false;
    }
    return systemSleep_->suspend(reason);
}

// An online supply that is not a battery decides at once, even after a battery was read: a battery
// at 60 alone gives level 3, with an online adapter kBatteryExternal. Otherwise the first battery
// with a readable number counts.
int PowerManager::batteryLevel() const {
    int level = kBatteryUnknown;
    for (const std::filesystem::path& supply : classMembers(root_ + kPowerSupplyClass)) {
        const std::string type = readAttribute(supply / "type");
        if (type != "Battery") {
            if (readAttribute(supply / "online") == "1") {
                return kBatteryExternal;
            }
            continue;
        }
        const std::string capacity = readAttribute(supply / "capacity");
        int percent = 0;
        if (level == kBatteryUnknown && std::sscanf(capacity.c_str(), "%d", &percent) == 1) {
            level = percent == 255 ? kBatteryExternal : levelOfCharge(percent);
        }
    }
    return level;
}

void PowerManager::applyLightMode() {
    automaticLight = false;
    setNotifications(true);
    const std::string mode = lightMode_ ? lightMode_() : std::string();
    if (mode == "always_on") {
        setBacklight(true);
    } else if (mode == "system") {
        setBacklight(false);
    } else if (mode == "automatic") {
        automaticLight = true;
        setBacklight(false);
    } else {
        // An unknown or empty mode leaves the backlight and the inhibitor as they were; the
        // notifications have been started all the same.
        return;
    }
    if (inhibitor_) {
        inhibitor_(mode == "always_on");
    }
}

uint32_t PowerManager::requestedKinds() const {
    return notificationsOn_ ? PowerNotification::kAllKinds : PowerNotification::kStatusChange;
}

// A joinable thread_ is the sign of a running thread, so starting twice or stopping twice returns
// false.
bool PowerManager::setNotifications(bool on) {
    if (on) {
        if (thread_.joinable()) {
            return false;
        }
        // Both calls must come before the thread starts: with the stop flag still set, its first
        // wait would end it.
        notifications_.restart();
        notifications_.request(requestedKinds());
        // The level the thread compares with is the one of its start.
        thread_ = std::thread([this, level = batteryLevel()] { run(level); });
        return thread_.joinable();
    }
    if (!thread_.joinable()) {
        return false;
    }
    notifications_.stop();
    // The thread waits only on the channel, which the stop has woken.
    thread_.join();
    return true;
}

void PowerManager::run(int level) {
    setCurrentThreadName("PowerManager");
    // The power-supply class notifies nobody: a battery level that changed
    // between two waits counts as a power status change.
    for (;;) {
        PowerNotification notification;
        bool stopped = false;
        const bool received = notifications_.wait(notification, kDefaultWaitMs, stopped);
        if (stopped) {
            return;
        }
        if (received) {
            handle(notification);
        }
        const int now = batteryLevel();
        // Only a wait that timed out reports a change here. The new level then becomes the one
        // compared with, so a steady level is not reported again.
        if (!received && now != level) {
            handle({PowerNotification::kStatusChange, 0});
        }
        level = now;
    }
}

void PowerManager::handle(const PowerNotification& notification) {
    if (mainWindow_ == nullptr) {
        return;
    }
    switch (notification.kind) {
        case PowerNotification::kTransition:
            // `suspended` pairs the messages: a repeated suspend is not posted twice, and a resume
            // without a suspend posts nothing.
            if (notificationsOn_ && (notification.flags & PowerNotification::kSuspendFlag) != 0 && !suspended) {
                suspended = true;
                mainWindow_->postMessage(kPowerSuspendMessage, 0, 0);
            }
            break;
        case PowerNotification::kResume:
            if (notificationsOn_ && suspended) {
                suspended = false;
                mainWindow_->postMessage(kPowerResumeMessage, 0, 0);
            }
            break;
        case PowerNotification::kStatusChange:
        case PowerNotification::kInformationChange:
            mainWindow_->postMessage(kAppEventMessage, uintptr_t(kBatteryLevelEvent), batteryLevel());
            break;
        default:
            break;
    }
}

}  // namespace korvel::platform
