/*
 * Runs map searches one at a time on a worker thread and collects their records for the screen. A
 * search moves from Idle to Queued in startSearch(), to Running in run(), and back to Idle at its
 * end. The abort flag cuts it short, and the generation count ties records and reports to the
 * search that made them. Records, text, listener and counts are exchanged under the results lock.
 */
#include "screens/search/SearchService.h"

#include "core/io/ErrorLog.h"

namespace korvel {
namespace {

// The stack and priority the searches had on the map drawing thread.
constexpr size_t kSearchStack = 8192;
constexpr int kSearchPriority = 4;

}  // namespace

SearchService::SearchService() : Thread("MapSearch", kSearchStack, kSearchPriority) {}

// The thread has to end here, since run() uses members that are destroyed before the Thread base
// is.
SearchService::~SearchService() {
    stop();
}

void SearchService::stop() {
    // The running search and a held gate give way to the abort.
    abort_.store(true);
    Thread::stop();
}

void SearchService::setEngines(SearchEngines* engines) {
    settle(true);
    engines_ = engines;
}

bool SearchService::abortAndWait() {
    int queued = Queued;
    // A failed exchange writes the actual state into queued, so the second test sees a service
    // that was already Idle. Past this line the search was Running.
    if (state_.compare_exchange_strong(queued, Idle) || queued == Idle) return true;
    abort_.store(true);
    return waitUntil([this] { return state_.load() == Idle; }, kSettleTimeoutMs);
}

void SearchService::settle(bool wait) {
    if (idle()) return;
    if (wait)
        abortAndWait();
    else
        abort_.store(true);
}

void SearchService::startSearch(const std::string& text, SearchListener* listener) {
    // The previous search must be over before its records go.
    if (!abortAndWait()) {
        logErrorLine("search: the running search did not give way; the new one is not started\n");
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        records_.clear();
        keptCount = 0;
        listener_ = listener;
        text_ = text;
        ++generation_;
    }
    // Lowered once the old search is over; any earlier and that search could miss its abort.
    // Queued is set before start() because run() returns at once in any other state.
    abort_.store(false);
    state_.store(Queued);
    start();
}

void SearchService::detachListener(SearchListener* listener) {
    if (listener_ == listener) listener_ = nullptr;
}

void SearchService::hold(bool held) {
    gate_.hold(held);
}

void SearchService::run() {
    int queued = Queued;
    if (!state_.compare_exchange_strong(queued, Running)) return;
    std::string text;
    {
        std::lock_guard<std::mutex> guard(lock_);
        text = text_;
    }
    gate_.pass(abort_);
    {
        std::lock_guard<std::mutex> guard(lock_);
        running_ = generation_;
    }
    if (engines_ != nullptr) {
        MapSearchEngine& engine = engines_->active();
        engine.setSink(this);
        engine.setQueryText(text);
        // A search aborted while queued or held still comes this far, skips the query and is
        // reported as finished.
        if (!abort_.load()) engine.runQuery();
    }
    report(true);
    state_.store(Idle);
}

void SearchService::report(bool finished) {
    // The listener is called with the lock held, so it must not take resultsLock() itself: a
    // std::mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> guard(lock_);
    if (listener_ == nullptr || running_ != generation_) return;
    if (finished)
        listener_->onSearchFinished();
    else
        listener_->onSearchProgress();
}

void SearchService::begin(int32_t, int32_t) {
    report(false);
}

void SearchService::finish(int32_t) {
    // The end of the search reports it: a runner that stops without finish
    // must not leave the screen searching.
}

bool SearchService::add(std::unique_ptr<SearchRecord> record) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (running_ != generation_) return false;
        records_.push_back(std::move(record));
        keptCount = static_cast<uint32_t>(records_.size());
    }
    report(false);
    return true;
}

}  // namespace korvel
