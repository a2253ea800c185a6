/*
 * Runs text searches as a job of the map view and gathers the records they find. startSearch stops
 * the old job, empties the records and queues the text; runJob then drives the engine, which
 * delivers through add. A generation number, raised at each start, keeps a job's results and
 * reports apart from those of a newer search.
 */
#include "screens/search/MapSearchWorker.h"

#include "mapview/MapView.h"

namespace korvel {

MapSearchWorker::MapSearchWorker(MapView& view, SearchEngines& engines) : view_(view), engines_(engines) {
    // The job captures this, which is why the destructor stops the jobs and then removes it.
    view_.setSearchJob([this](const std::string& text, const std::atomic<bool>&) { runJob(text); });
}

MapSearchWorker::~MapSearchWorker() {
    view_.stopJobs(true);
    view_.setSearchJob(nullptr);
    // Another worker may have been registered meanwhile; that one stays.
    if (searchWorker() == this) setSearchWorker(nullptr);
}

// Returns at once unless a search is running or queued, so other work of the view is not aborted.
// Without wait the abort flag is merely raised.
void MapSearchWorker::settle(bool wait) {
    const int state = view_.state();
    if (state != MapView::Searching && state != MapView::SearchQueued) return;
    if (wait)
        view_.abortAndWait();
    else
        view_.abort.store(true);
}

void MapSearchWorker::startSearch(const std::string& text, SearchListener* listener) {
    // The previous job must be over before its records go.
    view_.stopJobs(false);
    {
        std::lock_guard<std::mutex> guard(lock_);
        records_.clear();
        keptCount = 0;
        listener_ = listener;
        ++generation_;
    }
    view_.requestSearch(text);
}

void MapSearchWorker::detachListener(SearchListener* listener) {
    if (listener_ == listener) listener_ = nullptr;
}

void MapSearchWorker::hold(bool held) {
    gate_.hold(held);
}

void MapSearchWorker::runJob(const std::string& text) {
    // A held job waits here before it takes its generation and touches the engine.
    gate_.pass(view_.abort);
    {
        std::lock_guard<std::mutex> guard(lock_);
        running_ = generation_;
    }
    MapSearchEngine& engine = engines_.active();
    engine.setSink(this);
    engine.setQueryText(text);
    // An aborted job skips the query but still reports its end.
    if (!view_.abort.load()) engine.runQuery();
    report(true);
}

void MapSearchWorker::report(bool finished) {
    // The listener is called with lock_ held, and the mutex is not recursive, so a listener must
    // not call startSearch from these callbacks.
    std::lock_guard<std::mutex> guard(lock_);
    if (listener_ == nullptr || running_ != generation_) return;
    if (finished)
        listener_->onSearchFinished();
    else
        listener_->onSearchProgress();
}

void MapSearchWorker::begin(int32_t, int32_t) {
    report(false);
}

void MapSearchWorker::finish(int32_t) {
    // The end of the job reports it: a runner that stops without finish
    // must not leave the screen searching.
}

bool MapSearchWorker::add(std::unique_ptr<SearchRecord> record) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (running_ != generation_) return false;
        records_.push_back(std::move(record));
        keptCount = static_cast<uint32_t>(records_.size());
    }
    // Outside the block above, because report takes the same lock.
    report(false);
    return true;
}

}  // namespace korvel
