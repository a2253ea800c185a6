// The machinery every search screen shares: it hands typed text to the
// search worker, lets the worker report through two flags, and on the
// stack's tick refreshes the results (at each report, and every 350 ms
// while the search runs) and shows a busy indicator until it ends. The
// result records are built and deleted under the worker's results lock,
// so the worker never sees a half-built array.
#pragma once

#include "core/threading/TimeValue.h"
#include "ui/DialogId.h"
#include "ui/TickReceiver.h"
#include "ui/UIDialog.h"
#include "ui/elements/BusyIndicator.h"
#include "ui/search/SearchWorker.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace korvel {

class ListItem;

class AbstractSearchDialog : public TickReceiver, public UIDialog {
public:
    static constexpr int64_t kRefreshMicroseconds = 350000;
    static constexpr uint16_t kNoCountry = 65535;

    explicit AbstractSearchDialog(int32_t searchType = 0, uint16_t countryNumber = kNoCountry);
    // Detaches from the worker under its lock first: a worker that is still
    // running (its settle wait may have timed out) can no longer reach the
    // dialog once it is gone.
    ~AbstractSearchDialog() override;

    const char* getClassName() const override { return "AbstractSearchDialog"; }
    const char* getBaseClassName() const override { return "AbstractSearchDialog"; }
    int getBaseDialogId() const override { return kAbstractSearchDialog; }
    int getDialogId() const override { return kAbstractSearchDialog; }
    void setActive(bool active) override;

    void onTick() override;
    // Worker side: flags only, the refresh runs at the next tick.
    void onSearchProgress();
    void onSearchFinished();

    // Builds the result records from the worker's results; runs under the
    // results lock.
    virtual void fillResults(bool queryEmpty) = 0;
    virtual void refreshResults() = 0;
    // Runs under the results lock.
    virtual void clearResults(bool all) = 0;
    // Settles the running search, clears and refills the results and
    // hands text to the worker; nothing without a worker.
    virtual void startSearch(const std::string& text);
    virtual void onActivated(bool active) = 0;

    // Back to idle: no search, owned results, default values.
    void reset();
    // all: also deletes (when owned) and empties the results; the extra
    // records are always deleted. The caller holds the results lock.
    void clearResultItems(bool all);
    // The results lock: the worker's, or the dialog's own without a worker.
    std::unique_lock<std::mutex> lockResults();

    bool searchFinished() const { return searchFinished_.load(); }
    // The last search has ended and the screen shows its results: no
    // refresh is due and no busy indicator stands.
    bool searchShown() const { return searchFinished_.load() && !refreshRequested_.load() && !busyShown_; }
    bool busyShown() const { return busyShown_; }
    SearchWorker* worker() const { return worker_; }

    int32_t searchType = 0;
    uint16_t countryNumber = kNoCountry;
    std::vector<ListItem*> resultItems;
    std::vector<ListItem*> extraItems;
    bool ownsResults = true;

protected:
    // Where the busy indicator stands; the whole dialog by default.
    virtual Rect busyArea() const { return bounds(); }

private:
    // What the worker reports to. A member rather than a base: while a
    // derived screen is being destroyed the worker may still report, and a
    // call through the dialog's own virtual table would race with the
    // destructors rewriting it. The relay's table never changes before the
    // destructor body above has detached it.
    class Relay : public SearchListener {
    public:
        explicit Relay(AbstractSearchDialog& dialog) : dialog_(dialog) {}
        void onSearchProgress() override { dialog_.onSearchProgress(); }
        void onSearchFinished() override { dialog_.onSearchFinished(); }

    private:
        AbstractSearchDialog& dialog_;
    };

    void showBusy(bool show);

    Relay relay_{*this};
    SearchWorker* worker_ = nullptr;
    std::mutex ownLock_;
    // Written by the worker's thread, read on the user-interface thread.
    std::atomic<bool> searchFinished_{true};
    std::atomic<bool> refreshRequested_{false};
    TimeValue lastRefresh_;
    bool refreshClockRunning_ = false;
    bool busyShown_ = false;
    BusyIndicator busy_;
};

}  // namespace korvel
