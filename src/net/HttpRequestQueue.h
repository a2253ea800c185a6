// The client's worker thread, named "HttpClient", and its queue of requests.
// In queue mode the worker runs the queued requests one after another until
// the queue is cancelled; otherwise it runs the one single transfer the
// client prepared.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "core/threading/Thread.h"
#include "net/HttpRequest.h"
#include "net/HttpTransfer.h"
#include "platform/Event.h"

namespace korvel {

class HttpRequestQueue {
public:
    static constexpr uint32_t kQueueMode = 1;

    explicit HttpRequestQueue(HttpTransfer& transfer);
    // Stops the worker.
    ~HttpRequestQueue() = default;
    HttpRequestQueue(const HttpRequestQueue&) = delete;
    HttpRequestQueue& operator=(const HttpRequestQueue&) = delete;

    // Queues the request (its URL escaped) and switches to queue mode when
    // idle. 0 when queued; -1 for a stream, -2 for a download while shutting down.
    int add(HttpRequest request);
    // 1 and the mode is set while the transfer is idle; 0 otherwise.
    int setMode(uint32_t mode);
    uint32_t mode() const { return mode_; }
    bool inQueueMode() const { return mode_ == kQueueMode; }
    void setDrainedListener(HttpQueueDrainedListener* listener);
    // Wakes the worker for one step.
    void startWorker();
    bool isBusy() const;
    // Wakes a queue loop that waits for requests (to end it, when shutting down).
    void wake();
    // Drops the requests that have not run.
    void clear();
    // Asks the running transfer to stop and waits, with growing pauses, for
    // the worker to end its step.
    void abortAndWait();

private:
    class Worker : public Thread {
    public:
        explicit Worker(HttpRequestQueue& queue) : Thread("HttpClient", 8196, 3), queue_(queue) {}
        ~Worker() override { stop(); }
        void run() override { queue_.run(); }

    private:
        HttpRequestQueue& queue_;
    };

    void run();
    void loop();
    void reportDrained();

    HttpTransfer& transfer_;
    std::atomic<uint32_t> mode_{0};
    // Guarded by the transfer's lock.
    std::deque<HttpRequest> requests_;
    HttpQueueDrainedListener* drained_ = nullptr;
    platform::Event event_;
    // Last: the worker stops before the members it uses go away.
    std::unique_ptr<Worker> worker_;
};

}  // namespace korvel
