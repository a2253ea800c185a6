// The "RouteFinder" worker: runs one route computation each time the route
// finder hands it a request (state Waiting), and leaves the route and a
// final state for the route finder to collect on its own thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "core/threading/HoldGate.h"
#include "core/threading/Thread.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteRequest.h"
#include "navigation/routing/RouteSearch.h"

namespace korvel {

class RoutingMaps;

class RouteFinderThread : public Thread {
public:
    static constexpr size_t kStackSize = 8192;
    static constexpr int kPriority = 4;

    explicit RouteFinderThread(const RoutingMaps& maps);
    ~RouteFinderThread() override;

    // Copies the request and marks it waiting; start() then wakes the
    // thread. Only while the worker is idle or cancelled.
    void setRequest(const RouteRequest& request);
    void run() override;
    // Runs the waiting request on the calling thread.
    void step();

    uint32_t state() const { return state_.load(); }
    void setState(uint32_t state) { state_.store(state); }
    void cancel() { cancel_.store(true); }
    bool cancelRequested() const { return cancel_.load(); }
    // The finished route (none after a failure) and why there is none.
    std::unique_ptr<Route> takeResult() { return std::move(result_); }
    const std::string& message() const { return message_; }
    const RouteRequest& request() const { return request_; }
    const RouteSearch& search() const { return search_; }
    // While held, a computation waits before it searches (in the running
    // state) until it is let go or cancelled.
    void hold(bool held) { gate_.hold(held); }

private:
    RouteSearch search_;
    RouteRequest request_;
    std::unique_ptr<Route> result_;
    std::string message_;
    std::atomic<uint32_t> state_{SearchState::Idle};
    std::atomic<bool> cancel_{false};
    HoldGate gate_;
};

}  // namespace korvel
