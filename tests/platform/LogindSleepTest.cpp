// The logind layer against a bus of the test's own (dbus-daemon) on which a
// small stand-in owns logind's name: its suspend signals reach the power
// manager's channel, the inhibitor is taken and given back, and a bus
// without logind or no bus at all fails soft.
#include "platform/linux/logind/LogindSleep.h"

#include "platform/ProcessSpawn.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace korvel::platform {
namespace {

constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// A bus daemon of the test, ended with it.
class PrivateBus {
public:
    explicit PrivateBus(const std::string& folder) : address_("unix:path=" + folder + "/bus") {
        pid_ = spawnProgram(kDaemon, {"--session", "--nofork", "--nopidfile", "--address=" + address_}, false);
        for (int i = 0; i < 200 && pid_ > 0 && !std::filesystem::exists(folder + "/bus"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = -1;
};

// Owns logind's name: answers Inhibit with the write end of a pipe it keeps
// the read end of, and sends PrepareForSleep when asked.
class FakeLogind {
public:
    explicit FakeLogind(const std::string& address) {
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0 ||
            sd_bus_add_object(bus_, nullptr, kPath, &FakeLogind::onCall, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.login1", 0) < 0) {
            return;
        }
        ready_ = true;
        thread_ = std::thread([this] { run(); });
    }
    ~FakeLogind() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (readEnd_ >= 0) close(readEnd_);
        sd_bus_flush_close_unref(bus_);
    }
    bool ready() const { return ready_; }
    void prepareForSleep(bool start) {
        std::lock_guard<std::mutex> guard(mutex_);
        sd_bus_emit_signal(bus_, kPath, kManager, "PrepareForSleep", "b", int(start));
        sd_bus_flush(bus_);
    }
    // Whether the inhibitor's holder still keeps it (its end of the pipe open).
    bool held() {
        std::lock_guard<std::mutex> guard(mutex_);
        if (readEnd_ < 0) return false;
        pollfd fd{readEnd_, POLLIN, 0};
        return poll(&fd, 1, 200) == 0;
    }
    std::string what;
    std::string mode;

private:
    static int onCall(sd_bus_message* message, void* self, sd_bus_error* /*error*/) {
        auto& fake = *static_cast<FakeLogind*>(self);
        if (!sd_bus_message_is_method_call(message, kManager, "Inhibit")) return 0;
        const char* what = nullptr;
        const char* who = nullptr;
        const char* why = nullptr;
        const char* mode = nullptr;
        int ends[2];
        if (sd_bus_message_read(message, "ssss", &what, &who, &why, &mode) < 0 || pipe2(ends, O_CLOEXEC) < 0) {
            return -EINVAL;
        }
        fake.what = what;
        fake.mode = mode;
        if (fake.readEnd_ >= 0) close(fake.readEnd_);
        fake.readEnd_ = ends[0];
        const int answered = sd_bus_reply_method_return(message, "h", ends[1]);
        close(ends[1]);
        return answered;
    }
    void run() {
        while (!stop_) {
            {
                std::lock_guard<std::mutex> guard(mutex_);
                while (sd_bus_process(bus_, nullptr) > 0) {}
            }
            sd_bus_wait(bus_, 20000);
        }
    }

    sd_bus* bus_ = nullptr;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool ready_ = false;
    int readEnd_ = -1;
};

class LogindSleepTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kDaemon, X_OK) != 0) GTEST_SKIP() << "no dbus-daemon: the logind cases need a bus";
        bus = std::make_unique<PrivateBus>(dir.path().string());
        channel.request(PowerNotification::kAllKinds);
    }
    PowerNotification next() {
        PowerNotification notification;
        bool stopped = false;
        EXPECT_TRUE(channel.wait(notification, 5000, stopped));
        return notification;
    }

    test::TempDir dir;
    std::unique_ptr<PrivateBus> bus;
    PowerNotifications channel;
};

TEST_F(LogindSleepTest, SuspendAndResumeReachTheChannel) {
    FakeLogind logind(bus->address());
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
    FakeLogind logind(bus->address());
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

TEST_F(LogindSleepTest, WithoutLogindOrWithoutABusNothingBreaks) {
    std::string reason;
    auto sleep = LogindSleep::open(bus->address(), channel, reason);
    ASSERT_NE(sleep, nullptr) << reason;
    EXPECT_FALSE(sleep->inhibitSleep(true));
    EXPECT_FALSE(sleep->sleepInhibited());
    EXPECT_EQ(LogindSleep::open("unix:path=" + dir.file("none"), channel, reason), nullptr);
    EXPECT_NE(reason.find("no system bus"), std::string::npos) << reason;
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
