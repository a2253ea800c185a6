// The data connection a web request needs: the machine counts as connected
// to the network that serves a URL when it has a default route and a TCP
// connection to the URL's host (or to the proxy that the *_proxy variables
// name) opens in time. The steps reach the user-interface thread as
// application events; a waiting connect can be aborted from another thread.
#pragma once

#include "platform/MessageSink.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace korvel::platform {

// Application events of the connection.
inline constexpr int kConnectionStartingEvent = 28;
inline constexpr int kConnectionResultEvent = 29;
inline constexpr int kConnectionErrorEvent = 30;
inline constexpr int kConnectionReleasedEvent = 31;

// Where a URL leads: the host and port to reach, taken from the URL or
// from the proxy that serves its scheme.
struct ConnectionTarget {
    std::string host;
    uint16_t port = 0;
};

// The host and port of "scheme://[user@]host[:port]/..." (80 for http, 443
// for https, else 0 without a port); none in `host` when it has none.
ConnectionTarget connectionTarget(const std::string& url);
// The proxy for a URL from "https_proxy"/"http_proxy" (either case), with
// any user name and password taken out; empty when none is set.
std::string proxyFor(const std::string& url);

class ConnectionManager {
public:
    static constexpr int32_t kConnected = 16;
    static constexpr int32_t kDisconnected = 32;
    static constexpr int32_t kFailed = int32_t(0x80004005);
    // How long a connection may take, how long the availability test waits.
    static constexpr int kConnectTimeoutMs = 4000;
    static constexpr int kCheckTimeoutMs = 400;
    // The pause after the "connecting" notice before the attempt.
    static constexpr int kSettleMs = 1000;

    // `root` is the file-system root below which /proc/net/route is read
    // ("" for "/").
    ConnectionManager(MessageSink* mainWindow, std::string root);
    ~ConnectionManager();
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // Makes sure the URL's network can be reached (blocking, on a worker
    // thread): events 28, then 29 (1: this call connected, 0: it already
    // was) or 30. True when connected.
    bool connect(const std::string& url);
    // Whether a connection could be made now, waiting at most
    // kCheckTimeoutMs; reads the proxy when it could.
    bool checkAvailable(const std::string& url);
    // Ends a connect that waits (from any thread). A signal while no
    // connect waits is forgotten: it cannot end a later one.
    void abort();
    // Keeps every connect waiting after its "connecting" notice until it is
    // let go or aborted (from any thread): a scripted run cancels the notice
    // however long the machine takes to get there.
    void hold(bool held) { held_ = held; }
    // Keeps an attempt that met its answer from telling it (events 29 or
    // 30) until it is let go (from any thread): a scripted run cancels the
    // "connecting" notice after the answer, as a user's late tap can.
    void holdAnswer(bool held) { answerHeld_ = held; }
    // Whether an attempt waits with its answer held.
    bool answerWaiting() const { return answerWaiting_; }
    // Forgets the connection; event 31 when `notify`.
    void disconnect(bool notify);
    bool isConnected() const { return status_ == kConnected; }
    int32_t status() const { return status_; }
    // The proxy found by the last successful availability test, without credentials.
    const std::string& proxy() const { return proxy_; }
    // Shortens the settle pause and the time-outs (tests).
    void setTimings(int settleMs, int connectMs, int checkMs);

private:
    bool hasDefaultRoute() const;
    // Opens a TCP connection to the URL's target within `ms`; false on a
    // failure, a time-out or an abort (then `aborted` is set).
    bool reach(const std::string& url, int ms, bool& aborted);
    // Waits `ms` unless aborted; false when aborted.
    bool pause(int ms);
    // Waits while held; false when aborted meanwhile.
    bool waitWhileHeld();
    // Waits while the answer is held; a cancel meanwhile stays for later.
    void waitWhileAnswerHeld();
    void post(int event, intptr_t param) const;

    MessageSink* mainWindow_;
    std::string root_;
    std::atomic<int32_t> status_{kDisconnected};
    std::atomic<bool> held_{false};
    std::atomic<bool> answerHeld_{false};
    std::atomic<bool> answerWaiting_{false};
    std::string proxy_;
    int abortFd_ = -1;
    int settleMs_ = kSettleMs;
    int connectMs_ = kConnectTimeoutMs;
    int checkMs_ = kCheckTimeoutMs;
};

}  // namespace korvel::platform
