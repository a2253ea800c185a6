/*
 * Runs the cycle of a search between the worker's thread and the screen. startSearch empties and
 * refills the records under the results lock and hands the text over; the worker's reports then
 * only set two flags, which onTick turns into refreshes and the busy indicator. The lock is not
 * recursive, so the virtual refreshResults is called without it.
 */
#include "ui/search/AbstractSearchDialog.h"

#include "ui/lists/ListItem.h"

#include <algorithm>

namespace korvel {

// reset() puts back default values, so the arguments are stored after it.
AbstractSearchDialog::AbstractSearchDialog(int32_t searchType, uint16_t countryNumber) {
    resultItems.reserve(kListCapacity);
    extraItems.reserve(kListCapacity);
    reset();
    this->searchType = searchType;
    this->countryNumber = countryNumber;
}

AbstractSearchDialog::~AbstractSearchDialog() {
    {
        std::unique_lock<std::mutex> lock = lockResults();
        if (worker_ != nullptr) worker_->detachListener(&relay_);
        clearResultItems(true);
    }
    if (busyShown_) removeChild(&busy_);
    unregisterEvent(this);
}

// worker_ must be set before lockResults(), which picks its mutex by it.
void AbstractSearchDialog::reset() {
    searchFinished_ = true;
    ownsResults = true;
    searchType = 0;
    countryNumber = kNoCountry;
    worker_ = searchWorker();
    {
        std::unique_lock<std::mutex> lock = lockResults();
        refreshRequested_ = false;
    }
    registerEvent(this);
}

std::unique_lock<std::mutex> AbstractSearchDialog::lockResults() {
    return std::unique_lock<std::mutex>(worker_ != nullptr ? worker_->resultsLock() : ownLock_);
}

// The extra records are deleted whatever ownsResults says. Shrinking before reserving lets go of
// the memory of a long list.
void AbstractSearchDialog::clearResultItems(bool all) {
    auto empty = [](std::vector<ListItem*>& items, bool owned) {
        if (owned) {
            for (ListItem* item : items) delete item;
        }
        items.clear();
        items.shrink_to_fit();
        items.reserve(kListCapacity);
    };
    if (all) empty(resultItems, ownsResults);
    empty(extraItems, true);
}

void AbstractSearchDialog::onSearchProgress() {
    searchFinished_ = false;
    refreshRequested_ = true;
}

void AbstractSearchDialog::onSearchFinished() {
    searchFinished_ = true;
    refreshRequested_ = true;
}

// The flag is taken and cleared in one step, so a report that arrives during the refresh is served
// at the next tick.
void AbstractSearchDialog::onTick() {
    bool requested = false;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        requested = refreshRequested_.exchange(false);
    }
    const TimeValue now = TimeValue::now();
    const bool due = !searchFinished_ && (now - lastRefresh_).totalMicroseconds() >= kRefreshMicroseconds;
    if (requested || due) {
        refreshResults();
        lastRefresh_ = now;
        refreshClockRunning_ = true;
    }
    showBusy(!searchFinished_);
    if (busyShown_) busy_.advance();
}

void AbstractSearchDialog::startSearch(const std::string& text) {
    if (worker_ == nullptr) return;
    worker_->settle(false);
    {
        std::unique_lock<std::mutex> lock = lockResults();
        clearResults(true);
        fillResults(text.empty());
        // The screen shows the search running from now on, not only from
        // its first result; the last search, detached, can no longer
        // report its end as this one's.
        worker_->detachListener(&relay_);
        searchFinished_ = false;
    }
    worker_->startSearch(text, &relay_);
    // Restarting the clock puts the first timed refresh 350 ms after the start.
    lastRefresh_ = TimeValue::now();
    refreshClockRunning_ = true;
}

void AbstractSearchDialog::setActive(bool active) {
    UIDialog::setActive(active);
    if (active) {
        onActivated(true);
        return;
    }
    if (worker_ != nullptr) {
        worker_->settle(true);
        showBusy(false);
    }
}

// onTick calls this at every tick, so an unchanged state must cost nothing.
void AbstractSearchDialog::showBusy(bool show) {
    if (show == busyShown_) return;
    busyShown_ = show;
    if (show) {
        busy_.placeCentred(busyArea());
        busy_.stale = true;
        addChild(&busy_);
        busy_.invalidate();
    } else {
        removeChild(&busy_);
        invalidate();
    }
}

}  // namespace korvel
