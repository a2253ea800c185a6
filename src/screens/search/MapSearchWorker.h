// The map screen's search worker: search jobs run on the map view's drawing
// thread, where the active engine gets the typed text and runs the request
// the screen wrote into it (kind and parameters). The worker is the engine's
// result sink: it keeps the records under its results lock and reports
// every begin and add as progress and the end of the job as finished, so
// the screen's tick refreshes the list on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/threading/HoldGate.h"
#include "search/SearchEngines.h"
#include "search/SearchResult.h"
#include "ui/search/SearchWorker.h"

namespace korvel {

class MapView;

class MapSearchWorker : public SearchWorker, public SearchResultSink {
public:
    // Takes over the view's search job; the engines must have been made
    // with the view's abort flag, which stops a running search.
    MapSearchWorker(MapView& view, SearchEngines& engines);
    // Stops the running search and gives the view's search job back.
    ~MapSearchWorker() override;
    MapSearchWorker(const MapSearchWorker&) = delete;
    MapSearchWorker& operator=(const MapSearchWorker&) = delete;

    std::mutex& resultsLock() override { return lock_; }
    // Without wait only raises the abort flag of a running search.
    void settle(bool wait) override;
    // Stops the previous search, forgets its records and queues the new one.
    void startSearch(const std::string& text, SearchListener* listener) override;
    void detachListener(SearchListener* listener) override;

    // While held, a job waits before it searches, until it is let go or
    // aborted: a scripted run checks what a screen shows before its first
    // result.
    void hold(bool held);

    // The engine the screens fill with their request before startSearch.
    MapSearchEngine& engine() { return engines_.active(); }
    // The records of the current search; read under resultsLock().
    const std::vector<std::unique_ptr<SearchRecord>>& results() const { return records_; }

    void begin(int32_t a, int32_t b) override;
    void finish(int32_t count) override;
    // Keeps the record; false once a newer search has replaced this one.
    bool add(std::unique_ptr<SearchRecord> record) override;

private:
    void runJob(const std::string& text);
    // Tells the listener under the results lock; nothing for a stale job.
    void report(bool finished);

    MapView& view_;
    SearchEngines& engines_;
    std::mutex lock_;
    SearchListener* listener_ = nullptr;
    std::vector<std::unique_ptr<SearchRecord>> records_;
    // startSearch counts searches; the running job carries the count it
    // started with, so a job that outlived its abort reports nothing.
    uint64_t generation_ = 0;
    uint64_t running_ = 0;
    HoldGate gate_;
};

}  // namespace korvel
