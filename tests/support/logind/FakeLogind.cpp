#include "support/logind/FakeLogind.h"

#include "platform/ProcessSpawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace korvel::test {

namespace {

constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// The daemon makes its socket file before it listens on it, so the bus is
// up only once a connection is taken; a loaded machine can start the daemon
// slowly, hence the bound far above the few milliseconds it needs.
bool acceptsConnections(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and a path that would fill the whole array is refused, so the copy
    // keeps its terminating zero.
    if (path.size() >= sizeof(address.sun_path)) return false;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

}  // namespace

PrivateBus::PrivateBus(const std::string& folder) : address_("unix:path=" + folder + "/bus") {
    pid_ = platform::spawnProgram(kDaemon, {"--session", "--nofork", "--nopidfile", "--address=" + address_}, false);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A failed spawn skips the loop; otherwise at least one connection is tried before the time
    // limit counts.
    while (pid_ > 0 && !(up_ = acceptsConnections(folder + "/bus")) && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

PrivateBus::~PrivateBus() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

FakeLogind::FakeLogind(const std::string& address, SuspendObserver onSuspend) : onSuspend_(std::move(onSuspend)) {
    if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
        sd_bus_start(bus_) < 0 || sd_bus_add_object(bus_, nullptr, kPath, &FakeLogind::onCall, this) < 0 ||
        sd_bus_request_name(bus_, "org.freedesktop.login1", 0) < 0) {
        return;
    }
    ready_ = true;
    thread_ = std::thread([this] { run(); });
}

FakeLogind::~FakeLogind() {
    // The worker must have ended before the pipe and the bus it uses are closed.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (readEnd_ >= 0) close(readEnd_);
    sd_bus_flush_close_unref(bus_);
}

void FakeLogind::prepareForSleep(bool start) {
    std::lock_guard<std::mutex> guard(mutex_);
    sd_bus_emit_signal(bus_, kPath, kManager, "PrepareForSleep", "b", int(start));
    sd_bus_flush(bus_);
}

bool FakeLogind::held() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (readEnd_ < 0) return false;
    pollfd fd{readEnd_, POLLIN, 0};
    // Nothing is ever read from the pipe: once the last write end closes, poll reports a hang-up
    // and returns 1, while a timeout (0) means it is still open. The 200 ms give a holder time to
    // let go.
    return poll(&fd, 1, 200) == 0;
}

int FakeLogind::onCall(sd_bus_message* message, void* self, sd_bus_error* /*error*/) {
    auto& fake = *static_cast<FakeLogind*>(self);
    if (sd_bus_message_is_method_call(message, kManager, "Inhibit")) return fake.inhibit(message);
    if (sd_bus_message_is_method_call(message, kManager, "Suspend")) return fake.suspend(message);
    return 0;
}

int FakeLogind::inhibit(sd_bus_message* message) {
    const char* what = nullptr;
    const char* who = nullptr;
    const char* why = nullptr;
    const char* mode = nullptr;
    int ends[2];
    if (sd_bus_message_read(message, "ssss", &what, &who, &why, &mode) < 0 || pipe2(ends, O_CLOEXEC) < 0) {
        return -EINVAL;
    }
    this->what = what;
    this->mode = mode;
    // A new inhibitor replaces the earlier one, so held() tells only about the latest.
    if (readEnd_ >= 0) close(readEnd_);
    readEnd_ = ends[0];
    const int answered = sd_bus_reply_method_return(message, "h", ends[1]);
    // The reply carries its own duplicate; with this copy left open, held() would stay true after
    // the caller let go.
    close(ends[1]);
    return answered;
}

int FakeLogind::suspend(sd_bus_message* message) {
    int interactive = 0;
    if (sd_bus_message_read(message, "b", &interactive) < 0) return -EINVAL;
    ++suspends_;
    // Runs with mutex_ held by run(), so an observer that calls held() or prepareForSleep() would
    // deadlock.
    if (onSuspend_) onSuspend_(interactive != 0);
    return sd_bus_reply_method_return(message, "");
}

void FakeLogind::run() {
    while (!stop_) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            while (sd_bus_process(bus_, nullptr) > 0) {}
        }
        // Waits without the lock to let the test's calls in, and for at most 20000 microseconds
        // (20 ms), so stop_ is noticed soon.
        sd_bus_wait(bus_, 20000);
    }
}

}  // namespace korvel::test
