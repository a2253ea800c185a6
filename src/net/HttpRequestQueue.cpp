/*
 * Feeds queued requests to the one HttpTransfer from a single worker thread. add puts a request in
 * the deque and either starts the worker of an idle client or signals the event its loop waits on;
 * loop takes requests in order, hands them to runQueued and leaves when that returns false or the
 * transfer is aborted or shutting down. The deque, the drained listener and the state share the
 * transfer's lock, which must be re-entrant because loop calls setState while holding it.
 */
#include "net/HttpRequestQueue.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "core/text/TextUtil.h"

namespace korvel {

HttpRequestQueue::HttpRequestQueue(HttpTransfer& transfer)
    : transfer_(transfer), worker_(std::make_unique<Worker>(*this)) {}

int HttpRequestQueue::add(HttpRequest request) {
    int state = HttpTransfer::kIdle;
    {
        std::lock_guard guard(transfer_.lock());
        if (transfer_.state() == HttpTransfer::kShuttingDown) {
            return request.kind == HttpRequest::kStream ? -1 : -2;
        }
        request.url = urlEscape(request.url);
        requests_.push_back(std::move(request));
        // Read under the same lock as the push, so a loop that has not gone idle will find the
        // request, and only an idle client needs its worker started.
        state = transfer_.state();
    }
    if (state == HttpTransfer::kIdle) {
        setMode(kQueueMode);
        startWorker();
    } else {
        event_.signal();
    }
    return 0;
}

int HttpRequestQueue::setMode(uint32_t mode) {
    std::lock_guard guard(transfer_.lock());
    if (transfer_.state() != HttpTransfer::kIdle) {
        return 0;
    }
    mode_ = mode;
    return 1;
}

void HttpRequestQueue::setDrainedListener(HttpQueueDrainedListener* listener) {
    std::lock_guard guard(transfer_.lock());
    drained_ = listener;
}

void HttpRequestQueue::startWorker() {
    worker_->start();
}

bool HttpRequestQueue::isBusy() const {
    return worker_->isBusy();
}

void HttpRequestQueue::wake() {
    event_.signal();
}

void HttpRequestQueue::clear() {
    std::lock_guard guard(transfer_.lock());
    requests_.clear();
}

void HttpRequestQueue::run() {
    if (!inQueueMode()) {
        transfer_.runSingle();
        return;
    }
    transfer_.clearAbort();
    loop();
    transfer_.setState(HttpTransfer::kIdle);
}

void HttpRequestQueue::loop() {
    transfer_.forgetRequester();
    while (!transfer_.aborted() && transfer_.state() != HttpTransfer::kShuttingDown) {
        HttpRequest request;
        bool taken = false;
        {
            std::lock_guard guard(transfer_.lock());
            if (requests_.empty()) {
                transfer_.setState(HttpTransfer::kQueueEmpty);
            } else {
                request = std::move(requests_.front());
                requests_.pop_front();
                // Requests left in the deque need no signal, since the loop looks there again
                // before it waits.
                event_.reset();
                taken = true;
            }
        }
        if (!taken) {
            reportDrained();
            event_.wait();
            if (transfer_.state() == HttpTransfer::kShuttingDown || transfer_.aborted()) {
                break;
            }
            continue;
        }
        if (!transfer_.runQueued(request)) {
            break;
        }
    }
    std::lock_guard guard(transfer_.lock());
    requests_.clear();
    transfer_.setState(HttpTransfer::kIdle);
    drained_ = nullptr;
}

void HttpRequestQueue::reportDrained() {
    std::lock_guard guard(transfer_.lock());
    if (drained_ != nullptr) {
        bool unregister = false;
        drained_->onQueueDrained(&unregister);
        if (unregister) {
            drained_ = nullptr;
        }
    }
}

void HttpRequestQueue::abortAndWait() {
    transfer_.abort();
    int delay = 5;
    // The pauses double from 5 ms: ten add up to 5115 ms, and the eleven of the later wait for the
    // worker to 10235 ms. The abort is repeated because run clears the flag when a queue step
    // begins.
    for (int i = 0; i < 10 && transfer_.state() != HttpTransfer::kIdle; ++i, delay *= 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        if (inQueueMode()) {
            event_.signal();
        }
        transfer_.abort();
    }
    if (transfer_.state() == HttpTransfer::kIdle) {
        return;
    }
    event_.signal();
    transfer_.abort();
    delay = 5;
    for (int i = 0; i < 11 && worker_->isBusy(); ++i, delay *= 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
}

}  // namespace korvel
