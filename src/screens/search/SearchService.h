// The search screens' service: one worker thread of its own runs one search
// at a time, where the active engine gets the typed text and runs the
// request the screen wrote into it (kind and parameters). The service is
// the engine's result sink: it keeps the records under its results lock and
// reports every begin and add as progress and the end of the search as
// finished, so the screen's tick refreshes the list on the user-interface
// thread. A search reads the maps beside the map drawing; both read them
// through the page cache and the maps' name tables, which take their own
// locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/threading/HoldGate.h"
#include "core/threading/Thread.h"
#include "search/SearchEngines.h"
#include "search/SearchResult.h"
#include "ui/search/SearchWorker.h"

namespace korvel {

class SearchService : public SearchWorker, public SearchResultSink, private Thread {
public:
    // How long a settle or a new search waits for the running search to
    // give way before it gives up.
    static constexpr uint32_t kSettleTimeoutMs = 5000;

    SearchService();
    // Stops the thread (stop()).
    ~SearchService() override;

    // The engines the searches run on; they must have been made with
    // abortFlag(), which stops a running search. A running search settles
    // before they change; null takes them away.
    void setEngines(SearchEngines* engines);
    bool hasEngines() const { return engines_ != nullptr; }
    const std::atomic<bool>* abortFlag() const { return &abort_; }

    std::mutex& resultsLock() override { return lock_; }
    // Without wait only raises the abort flag of a queued or running search.
    void settle(bool wait) override;
    // Stops the previous search, forgets its records and queues the new one.
    void startSearch(const std::string& text, SearchListener* listener) override;
    void detachListener(SearchListener* listener) override;
    // Ends a running search and the thread, and waits for both; nothing
    // runs afterwards.
    void stop() override;

    // While held, a search waits before it begins, until it is let go or
    // aborted: a scripted run checks what a screen shows before its first
    // result.
    void hold(bool held);
    // No search is queued or running.
    bool idle() const { return state_.load() == Idle; }

    // The engine the screens fill with their request before startSearch;
    // only while the service has engines.
    MapSearchEngine& engine() { return engines_->active(); }
    // The records of the current search; read under resultsLock().
    const std::vector<std::unique_ptr<SearchRecord>>& results() const { return records_; }

    void begin(int32_t a, int32_t b) override;
    void finish(int32_t count) override;
    // Keeps the record; false once a newer search has replaced this one.
    bool add(std::unique_ptr<SearchRecord> record) override;

private:
    enum State { Idle, Queued, Running };

    void run() override;
    // Drops a queued search, or aborts the running one and waits for its
    // end; false when it did not end in time.
    bool abortAndWait();
    // Tells the listener under the results lock; nothing for a stale search.
    void report(bool finished);

    SearchEngines* engines_ = nullptr;
    std::atomic<int> state_{Idle};
    std::atomic<bool> abort_{false};
    std::mutex lock_;
    std::string text_;
    SearchListener* listener_ = nullptr;
    std::vector<std::unique_ptr<SearchRecord>> records_;
    // startSearch counts searches; the running search carries the count it
    // started with, so a search that outlived its abort reports nothing.
    uint64_t generation_ = 0;
    uint64_t running_ = 0;
    HoldGate gate_;
};

}  // namespace korvel
