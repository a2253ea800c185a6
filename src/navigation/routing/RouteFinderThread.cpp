/*
 * Takes one request at a time: step() claims it by switching Waiting to Running and publishes the
 * final state last, so whoever sees that state finds route and message filled in.
 */
#include "navigation/routing/RouteFinderThread.h"

namespace korvel {

RouteFinderThread::RouteFinderThread(const RoutingMaps& maps)
    : Thread("RouteFinder", kStackSize, kPriority), search_(maps) {}

RouteFinderThread::~RouteFinderThread() {
    // Cancelled before stopping, so a computation held at the gate gives up too.
    cancel();
    stop();
}

void RouteFinderThread::setRequest(const RouteRequest& request) {
    request_ = request;
    result_.reset();
    message_.clear();
    cancel_.store(false);
    state_.store(SearchState::Waiting);
}

void RouteFinderThread::run() {
    step();
}

void RouteFinderThread::step() {
    uint32_t expected = SearchState::Waiting;
    if (!state_.compare_exchange_strong(expected, SearchState::Running)) return;
    gate_.pass(cancel_);
    const uint32_t final = search_.compute(request_, &cancel_);
    result_ = search_.takeResult();
    message_ = search_.message();
    state_.store(final);
}

}  // namespace korvel
