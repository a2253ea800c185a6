// A bus of the test's own (a private dbus-daemon) and a small stand-in
// that owns logind's name on it: it answers Inhibit with the write end of a
// pipe it keeps the read end of, sends PrepareForSleep when asked, and
// counts the suspends it was asked for.
#pragma once

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace korvel::test {

// A bus daemon listening in the folder, ended with the object.
class PrivateBus {
public:
    static constexpr const char* kDaemon = "/usr/bin/dbus-daemon";

    explicit PrivateBus(const std::string& folder);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // False when the daemon did not come up.
    bool isUp() const { return up_; }
    const std::string& address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = -1;
    bool up_ = false;
};

class FakeLogind {
public:
    // Called on the stand-in's thread for each Suspend, with its
    // interactive flag.
    using SuspendObserver = std::function<void(bool interactive)>;

    explicit FakeLogind(const std::string& address, SuspendObserver onSuspend = nullptr);
    ~FakeLogind();
    FakeLogind(const FakeLogind&) = delete;
    FakeLogind& operator=(const FakeLogind&) = delete;

    bool ready() const { return ready_; }
    void prepareForSleep(bool start);
    // Whether the inhibitor's holder still keeps it (its end of the pipe open).
    bool held();
    int suspends() const { return suspends_; }

    std::string what;
    std::string mode;

private:
    static int onCall(sd_bus_message* message, void* self, sd_bus_error* error);
    int inhibit(sd_bus_message* message);
    int suspend(sd_bus_message* message);
    void run();

    sd_bus* bus_ = nullptr;
    SuspendObserver onSuspend_;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> suspends_{0};
    bool ready_ = false;
    int readEnd_ = -1;
};

}  // namespace korvel::test
