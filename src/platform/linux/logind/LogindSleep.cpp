/*
 * Passes logind's PrepareForSleep signal on as power notifications and sends it the Inhibit and
 * Suspend calls. One bus connection serves both the thread in run() and the callers of
 * inhibitSleep() and suspend(); mutex_ keeps them apart, and run() gives it up while it waits in
 * poll. The eventfd ends that wait, either to stop the thread or to let it handle messages that a
 * call read along with its reply. open() connects, subscribes and only then starts the thread; the
 * destructor joins the thread before it closes the bus.
 */
#include "platform/linux/logind/LogindSleep.h"

#include "platform/NativeThread.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvel::platform {

namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// The bus at the address, or the system bus; null with the reason.
sd_bus* connect(const std::string& address, std::string& reason) {
    sd_bus* bus = nullptr;
    int result = 0;
    if (address.empty()) {
        result = sd_bus_open_system(&bus);
    } else if ((result = sd_bus_new(&bus)) >= 0 && (result = sd_bus_set_address(bus, address.c_str())) >= 0 &&
               (result = sd_bus_set_bus_client(bus, 1)) >= 0) {
        // A bus opened by address has to be marked as a bus client before the start, so that
        // sd-bus says Hello and gets its unique name from the daemon.
        result = sd_bus_start(bus);
    }
    if (result < 0) {
        reason = std::string("no system bus: ") + std::strerror(-result);
        // Unref accepts null, so this also covers a failure before any bus object existed.
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

// How long poll may sleep until the bus's next deadline (absolute, on the
// monotonic clock); -1 without one.
int pollTimeoutMs(uint64_t deadlineUs) {
    if (deadlineUs == UINT64_MAX) {
        return -1;
    }
    timespec clock{};
    clock_gettime(CLOCK_MONOTONIC, &clock);
    const uint64_t now = uint64_t(clock.tv_sec) * 1000000 + uint64_t(clock.tv_nsec) / 1000;
    // Rounded up: 1500 us left become 2 ms. Rounding down would end the poll before the deadline
    // and loop without work. A deadline already past gives 0.
    return deadlineUs > now ? int((deadlineUs - now + 999) / 1000) : 0;
}

// PrepareForSleep's flag, posted to the power manager's channel.
int onPrepareForSleep(sd_bus_message* message, void* channel, sd_bus_error* /*error*/) {
    // Runs inside sd_bus_process, on run()'s thread and with mutex_ held, so post() must not lead
    // back into inhibitSleep() or suspend() on this thread. sd-bus reads a "b" into an int, not a
    // bool.
    int start = 0;
    if (sd_bus_message_read(message, "b", &start) >= 0) {
        static_cast<PowerNotifications*>(channel)->post(LogindSleep::notificationFor(start != 0));
    }
    return 0;
}

}  // namespace

std::unique_ptr<LogindSleep> LogindSleep::open(const std::string& address, PowerNotifications& channel,
                                               std::string& reason) {
    sd_bus* bus = connect(address, reason);
    if (bus == nullptr) {
        return nullptr;
    }
    // Callers hold mutex_ during a call, so this limit also bounds how long a silent logind can
    // keep run() from the bus.
    sd_bus_set_method_call_timeout(bus, kCallTimeoutUs);
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // From here the object owns both handles: the failure return below releases them through the
    // destructor, which finds no thread to join. The channel is held by address and must outlive
    // the object.
    std::unique_ptr<LogindSleep> sleep(new LogindSleep(bus, wake));
    const int matched = wake < 0 ? -errno
                                 : sd_bus_match_signal(bus, nullptr, kService, kPath, kManager, "PrepareForSleep",
                                                       &onPrepareForSleep, &channel);
    if (matched < 0) {
        reason = std::string("logind signals not followed: ") + std::strerror(-matched);
        return nullptr;
    }
    sleep->thread_ = std::thread([raw = sleep.get()] { raw->run(); });
    return sleep;
}

LogindSleep::LogindSleep(sd_bus* bus, int wakeFd) : bus_(bus), wakeFd_(wakeFd) {}

LogindSleep::~LogindSleep() {
    if (thread_.joinable()) {
        // The flag goes up before the wake; the other way round the thread could use up the wake,
        // still see false and go back to sleep.
        stopping_ = true;
        wake();
        thread_.join();
    }
    inhibitSleep(false);
    sd_bus_flush_close_unref(bus_);
    if (wakeFd_ >= 0) {
        close(wakeFd_);
    }
}

PowerNotification LogindSleep::notificationFor(bool start) {
    PowerNotification notification;
    notification.kind = start ? PowerNotification::kTransition : PowerNotification::kResume;
    notification.flags = start ? PowerNotification::kSuspendFlag : 0;
    return notification;
}

void LogindSleep::run() {
    setCurrentThreadName("LogindSleep");
    while (!stopping_) {
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
        uint64_t deadlineUs = UINT64_MAX;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // Drained before the wait, because messages already in sd-bus's own queue no longer
            // make the descriptor readable.
            while (sd_bus_process(bus_, nullptr) > 0) {}
            fds[1].fd = sd_bus_get_fd(bus_);
            const int events = sd_bus_get_events(bus_);
            fds[1].events = short(events > 0 ? events : 0);
            if (sd_bus_get_timeout(bus_, &deadlineUs) < 0) {
                deadlineUs = UINT64_MAX;
            }
        }
        if (poll(fds, 2, pollTimeoutMs(deadlineUs)) < 0 && errno != EINTR) {
            return;
        }
        // Reading resets the eventfd's counter; left alone it would keep poll returning at once.
        // The descriptor is non-blocking, so a pass that was woken by the bus does not hang here.
        uint64_t count = 0;
        (void)!read(wakeFd_, &count, sizeof count);
    }
}

void LogindSleep::wake() const {
    const uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}

bool LogindSleep::inhibitSleep(bool on) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!on) {
        if (inhibitFd_ >= 0) {
            // Closing the descriptor is what gives the inhibitor back.
            close(inhibitFd_);
            inhibitFd_ = -1;
        }
        return true;
    }
    // One inhibitor is enough; a second would overwrite inhibitFd_ and leak the first descriptor,
    // which would then block sleep until the process ends.
    if (inhibitFd_ >= 0) {
        return true;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int fd = -1;
    const int result = sd_bus_call_method(bus_, kService, kPath, kManager, "Inhibit", &error, &reply, "ssss",
                                          "sleep:idle", "Korvel", "Route guidance is running", "block");
    if (result >= 0 && sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0) {
        // The reply owns its descriptor; ours outlives it.
        inhibitFd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    // The call may have read signals the thread has not seen yet.
    wake();
    return inhibitFd_ >= 0;
}

bool LogindSleep::suspend(std::string& reason) {
    std::lock_guard<std::mutex> guard(mutex_);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int result = sd_bus_call_method(bus_, kService, kPath, kManager, "Suspend", &error, nullptr, "b", 0);
    // Logind's own message is preferred; the errno text stands in when the failure carried none.
    if (result < 0) {
        reason = std::string("logind refused the suspend: ") +
                 (sd_bus_error_is_set(&error) && error.message != nullptr ? error.message : std::strerror(-result));
    }
    sd_bus_error_free(&error);
    wake();
    return result >= 0;
}

bool LogindSleep::sleepInhibited() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return inhibitFd_ >= 0;
}

}  // namespace korvel::platform
