// The two sides of a background search: the worker that runs searches on
// a thread of its own, and the listener (a search screen) that it
// reports progress to. The screen only reads flags on its own thread; the
// worker's result lists are read under the worker's results lock.
#pragma once

#include <mutex>
#include <string>

namespace korvel {

class SearchListener {
public:
    virtual ~SearchListener() = default;
    // Called by the worker with its results lock held.
    virtual void onSearchProgress() = 0;
    virtual void onSearchFinished() = 0;
};

class SearchWorker {
public:
    virtual ~SearchWorker() = default;
    // Guards the worker's result lists and its listener.
    virtual std::mutex& resultsLock() = 0;
    // Asks the running request to settle; with wait, returns once it has
    // (or the worker gave up waiting).
    virtual void settle(bool wait) = 0;
    // Starts a search for text that reports to listener.
    virtual void startSearch(const std::string& text, SearchListener* listener) = 0;
    // Forgets listener when it is the one reported to; the caller holds
    // resultsLock(), so no report reaches the listener afterwards.
    virtual void detachListener(SearchListener* listener) = 0;
};

// The program's search worker; null until the map screen has made its
// search engines.
SearchWorker* searchWorker();
// Installs the worker (not owned); null removes it.
void setSearchWorker(SearchWorker* worker);

}  // namespace korvel
