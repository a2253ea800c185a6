/*
 * Finds out whether a URL can be reached by opening a TCP connection to its host, or to the proxy
 * set for it, and closing it again; nothing is sent over it. An attempt drains old cancels, lets
 * the line settle, looks for a default route, tries the host's addresses and posts the outcome to
 * the main window. The timed waits of these steps also watch the abort descriptor, so a cancel
 * from another thread cuts them short. Between attempts the status tells whether a new one is
 * needed.
 */
#include "platform/ConnectionManager.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace korvel::platform {

namespace {

constexpr unsigned kRouteUp = 0x1;
// How often a held connect looks whether it was let go.
constexpr int kHeldLookMs = 20;

// The lower-case name wins; a variable that is set but empty counts as unset, so the upper-case
// one is tried next.
std::string environmentValue(const char* lower, const char* upper) {
    const char* value = std::getenv(lower);
    if (value == nullptr || *value == '\0') {
        value = std::getenv(upper);
    }
    return value != nullptr ? value : "";
}

// Waits for a socket to connect or the abort to be signalled, at most `ms`.
enum class Wait { Connected, Failed, Aborted };
// Looks at the abort first, so a cancel wins over a connect that ends at the same moment. A failed
// connect also makes the socket writable, so SO_ERROR has to tell success from failure; a time-out
// counts as failed.
Wait waitForConnect(int socket, int abortFd, int ms) {
    pollfd fds[2] = {{socket, POLLOUT, 0}, {abortFd, POLLIN, 0}};
    if (::poll(fds, 2, ms) <= 0) {
        return Wait::Failed;
    }
    if ((fds[1].revents & POLLIN) != 0) {
        return Wait::Aborted;
    }
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? Wait::Connected
                                                                                        : Wait::Failed;
}

}  // namespace

ConnectionTarget connectionTarget(const std::string& url) {
    ConnectionTarget target;
    const size_t scheme = url.find("://");
    const std::string name = scheme == std::string::npos ? "" : url.substr(0, scheme);
    std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string::npos) {
        rest = rest.substr(at + 1);
    }
    target.port = name == "https" ? 443 : name == "http" ? 80 : 0;
    const size_t colon = rest.rfind(':');
    // A colon with a ']' after it belongs to a bracketed IPv6 address and starts no port.
    if (colon != std::string::npos && rest.find(']', colon) == std::string::npos) {
        const int port = std::atoi(rest.c_str() + colon + 1);
        // A port that is no number or out of range, such as 70000, gives 0 and not the scheme's
        // default; reach() refuses port 0.
        target.port = port > 0 && port < 65536 ? uint16_t(port) : 0;
        rest = rest.substr(0, colon);
    }
    if (rest.size() > 1 && rest.front() == '[' && rest.back() == ']') {
        rest = rest.substr(1, rest.size() - 2);
    }
    target.host = rest;
    return target;
}

// An https URL falls back to the http proxy when it has none of its own.
std::string proxyFor(const std::string& url) {
    const bool secure = url.rfind("https://", 0) == 0;
    std::string proxy = secure ? environmentValue("https_proxy", "HTTPS_PROXY") : "";
    if (proxy.empty()) {
        proxy = environmentValue("http_proxy", "HTTP_PROXY");
    }
    // The credentials of a proxy are never kept.
    const size_t scheme = proxy.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t at = proxy.find('@', hostStart);
    if (at != std::string::npos && proxy.find('/', hostStart) > at) {
        proxy.erase(hostStart, at + 1 - hostStart);
    }
    return proxy;
}

ConnectionManager::ConnectionManager(MessageSink* mainWindow, std::string root)
    : mainWindow_(mainWindow), root_(std::move(root)) {
    // Non-blocking, so that draining it in connect() returns at once when no cancel is waiting.
    abortFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ConnectionManager::~ConnectionManager() {
    if (abortFd_ >= 0) {
        close(abortFd_);
    }
}

void ConnectionManager::setTimings(int settleMs, int connectMs, int checkMs) {
    settleMs_ = settleMs;
    connectMs_ = connectMs;
    checkMs_ = checkMs;
}

void ConnectionManager::post(int event, intptr_t param) const {
    if (mainWindow_ != nullptr) {
        mainWindow_->postMessage(kAppEventMessage, uintptr_t(event), param);
    }
}

bool ConnectionManager::hasDefaultRoute() const {
    std::ifstream routes(root_ + "/proc/net/route");
    std::string line;
    std::getline(routes, line);  // the column names
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string device, destination, gateway;
        unsigned flags = 0;
        // The kernel writes these columns in hexadecimal; a destination of all zeros is the
        // default route, and it counts only while the route is up.
        if (fields >> device >> destination >> gateway >> std::hex >> flags && destination == "00000000" &&
            (flags & kRouteUp) != 0) {
            return true;
        }
    }
    return false;
}

// True when the whole time passed, false when an abort ended it early. The abort is not consumed
// here, so later waits of the same attempt end at once too.
bool ConnectionManager::pause(int ms) {
    pollfd wake{abortFd_, POLLIN, 0};
    return ::poll(&wake, 1, ms) == 0;
}

bool ConnectionManager::waitWhileHeld() {
    while (held_) {
        if (!pause(kHeldLookMs)) {
            return false;
        }
    }
    return true;
}

// Sleeps without watching the abort descriptor: a cancel does not release a held answer, only
// clearing the hold does.
void ConnectionManager::waitWhileAnswerHeld() {
    answerWaiting_ = answerHeld_.load();
    while (answerHeld_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kHeldLookMs));
    }
    answerWaiting_ = false;
}

bool ConnectionManager::reach(const std::string& url, int ms, bool& aborted) {
    const std::string proxy = proxyFor(url);
    // With a proxy set, it is the proxy's host that must answer; the URL's own host is not tried.
    const ConnectionTarget target = connectionTarget(proxy.empty() ? url : proxy);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (target.host.empty() || target.port == 0 ||
        getaddrinfo(target.host.c_str(), std::to_string(target.port).c_str(), &hints, &found) != 0) {
        return false;
    }
    bool reached = false;
    // The time limit applies to each address anew, so a host with three silent addresses can take
    // three times `ms`. An abort ends the whole loop.
    for (addrinfo* address = found; address != nullptr && !reached && !aborted; address = address->ai_next) {
        const int fd = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
            reached = true;
        } else if (errno == EINPROGRESS) {
            const Wait outcome = waitForConnect(fd, abortFd_, ms);
            reached = outcome == Wait::Connected;
            aborted = outcome == Wait::Aborted;
        }
        close(fd);
    }
    freeaddrinfo(found);
    return reached;
}

bool ConnectionManager::connect(const std::string& url) {
    // A connection whose default route has gone is dropped without an event, which makes this call
    // a new attempt.
    if (status_ == kConnected && !hasDefaultRoute()) {
        disconnect(false);
    }
    const bool attempted = status_ != kConnected;
    if (attempted) {
        // A cancel that came after the last attempt had ended (it met that
        // attempt's answer) does not abort this one: the user cancels this
        // attempt only once its notice is shown.
        uint64_t drained = 0;
        [[maybe_unused]] const ssize_t read = ::read(abortFd_, &drained, sizeof drained);
        post(kConnectionStartingEvent, 0);
        bool aborted = !pause(settleMs_) || !waitWhileHeld();
        if (!aborted && hasDefaultRoute() && reach(url, connectMs_, aborted)) {
            status_ = kConnected;
        } else if (!aborted) {
            status_ = kFailed;
        }
    }
    if (attempted) {
        waitWhileAnswerHeld();
    }
    // An aborted attempt leaves the status unconnected and ends here like a failed one, with the
    // error event.
    if (status_ != kConnected) {
        disconnect(false);
        post(kConnectionErrorEvent, 0);
        return false;
    }
    // The parameter is 1 after a new attempt and 0 when the earlier connection was still good.
    post(kConnectionResultEvent, attempted ? 1 : 0);
    return true;
}

// Leaves the status alone and posts nothing; the proxy is remembered only while the URL is
// reachable.
bool ConnectionManager::checkAvailable(const std::string& url) {
    bool aborted = false;
    const bool available = hasDefaultRoute() && reach(url, checkMs_, aborted);
    proxy_ = available ? proxyFor(url) : std::string();
    return available;
}

void ConnectionManager::abort() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(abortFd_, &one, sizeof one);
}

void ConnectionManager::disconnect(bool notify) {
    status_ = kDisconnected;
    if (notify) {
        post(kConnectionReleasedEvent, 0);
    }
}

}  // namespace korvel::platform
