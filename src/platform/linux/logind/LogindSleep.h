// The system's sleep as systemd-logind reports and allows it: a thread on
// the system bus turns logind's PrepareForSleep signal (a suspend, also one
// the closed lid asks for, and the resume after it) into the power
// manager's notifications, and while the user is guided a block inhibitor
// keeps the machine from sleeping or idling; the device's power-off asks
// logind to suspend. Where no system bus exists
// (containers, CI) nothing opens and the program runs without it.
#pragma once

#include "platform/PowerManager.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sd_bus;

namespace korvel::platform {

class LogindSleep : public SystemSleep {
public:
    // How long a call to logind may take before it counts as refused.
    static constexpr uint64_t kCallTimeoutUs = 2000000;

    // Connects to the bus at `address` ("" for the system bus) and follows
    // PrepareForSleep into `channel`; none, with the reason, when no bus
    // answers.
    static std::unique_ptr<LogindSleep> open(const std::string& address, PowerNotifications& channel,
                                             std::string& reason);
    // Stops the thread, gives an inhibitor back and closes the bus.
    ~LogindSleep() override;
    LogindSleep(const LogindSleep&) = delete;
    LogindSleep& operator=(const LogindSleep&) = delete;

    // Blocks sleep and idle (true) or lets them be again; false when logind
    // refused the inhibitor (then the machine may sleep as before).
    bool inhibitSleep(bool on) override;
    bool sleepInhibited() const;
    // Asks logind to suspend the machine, without asking the user for
    // rights; false with logind's answer when it refused.
    bool suspend(std::string& reason) override;

    // What PrepareForSleep becomes: the suspend transition before the sleep
    // (start), the resume after it.
    static PowerNotification notificationFor(bool start);

private:
    LogindSleep(sd_bus* bus, int wakeFd);
    void run();
    // Wakes the thread: to stop, or to process what a call has queued.
    void wake() const;

    sd_bus* bus_;
    int wakeFd_;
    std::atomic<bool> stopping_{false};
    // Guards the bus: the thread processes it, the user-interface thread calls logind.
    mutable std::mutex mutex_;
    int inhibitFd_ = -1;
    std::thread thread_;
};

}  // namespace korvel::platform
