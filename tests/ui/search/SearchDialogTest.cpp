// The search screen bases: typed text starts searches on a worker, the
// worker's reports refresh the list on the tick (at once, then every
// 350 ms while it runs), the busy indicator follows the search, and a
// dialog that goes while the worker still runs is never reached again.
#include "../TestScreen.h"
#include "support/FakeClock.h"
#include "ui/KeyCodes.h"
#include "ui/lists/ListItem.h"
#include "ui/search/BaseSearchDialog.h"
#include "ui/text/OnScreenKeyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace korvel {
namespace {

// Counts the result rows that exist, to show that clearing or closing deletes them. A plain int is
// enough because the dialog makes and deletes rows on the test's thread; the worker thread only
// adds strings.
int liveItems = 0;

struct CountedItem : RowItem {
    CountedItem() { ++liveItems; }
    ~CountedItem() override { --liveItems; }
};

// Keeps results as texts and reports to its listener under its lock, as
// the map drawing thread does.
struct FakeWorker : SearchWorker {
    std::mutex& resultsLock() override { return lock; }
    // A settled request leaves no results behind.
    void settle(bool wait) override {
        (wait ? waitedSettles : settles)++;
        // This takes the lock itself, so a caller that already holds resultsLock() would deadlock
        // on the non-recursive mutex. The same goes for startSearch, while detachListener expects
        // the lock to be held.
        std::lock_guard<std::mutex> guard(lock);
        results.clear();
    }
    void startSearch(const std::string& text, SearchListener* l) override {
        searches.push_back(text);
        // The listener is changed under the lock because report reads it from another thread. The
        // list of searches is used by the test's thread alone and needs no lock.
        std::lock_guard<std::mutex> guard(lock);
        listener = l;
    }
    void detachListener(SearchListener* l) override {
        // Another thread cannot take the lock while the caller holds it.
        std::thread probe([this] {
            // The try has to come from a second thread, since a thread that owns a std::mutex may
            // not call try_lock on it. Success means that the caller came without the lock, and
            // the flag remembers that.
            if (lock.try_lock()) {
                lock.unlock();
                detachedUnlocked = true;
            }
        });
        probe.join();
        // Only the listener that asks is removed, so a dialog that goes late cannot cut off the
        // one that has registered since.
        if (listener == l) listener = nullptr;
    }
    // Adds results and calls the listener with the lock held throughout. A listener must therefore
    // not take the lock in its callbacks, and once detachListener has run under the lock no call
    // can still be under way. Without a listener the results are still stored.
    void report(bool finished, int newResults = 1) {
        std::lock_guard<std::mutex> guard(lock);
        for (int i = 0; i < newResults; ++i) results.push_back("result " + std::to_string(results.size()));
        if (listener == nullptr) return;
        if (finished) {
            listener->onSearchFinished();
        } else {
            listener->onSearchProgress();
        }
    }

    std::mutex lock;
    std::vector<std::string> results;
    SearchListener* listener = nullptr;
    std::vector<std::string> searches;
    int settles = 0;
    int waitedSettles = 0;
    bool detachedUnlocked = false;
};

class TownSearch : public BaseSearchDialog {
public:
    // The kind is set before the dialog is shown, because showing it is what sets up the box and
    // the keyboard.
    explicit TownSearch(FakeWorker* worker) : worker_(worker) { searchKind = 2; }
    void fillResults(bool queryEmpty) override {
        emptyQueries.push_back(queryEmpty);
        if (worker_ != nullptr) {
            // Only results that have no row yet get one: with 20 rows and 30 results, numbers 20
            // to 29 are added and the existing rows stay. This works as long as the rows and the
            // worker's results are cleared together.
            for (size_t i = resultItems.size(); i < worker_->results.size(); ++i) {
                auto* item = new CountedItem;
                item->setText(worker_->results[i].c_str());
                resultItems.push_back(item);
            }
        }
        resultPane.container().setItems(&resultItems, 0);
    }
    void refreshResults() override {
        // Counts the refreshes and leaves the work to the base class. Filling the list straight
        // after a key does not pass through here, so typing alone leaves the count at 0.
        ++refreshes;
        BaseSearchDialog::refreshResults();
    }
    void onActivated(bool active) override { activations += active ? 1 : 0; }

    std::vector<bool> emptyQueries;
    int refreshes = 0;
    int activations = 0;

private:
    FakeWorker* worker_;
};

struct SearchDialogTest : ::testing::Test {
    SearchDialogTest() { setSearchWorker(&worker); }
    ~SearchDialogTest() override {
        // The dialogs go first, while the worker is still registered, so that they can detach from
        // it.
        screen.destroyAll();
        setSearchWorker(nullptr);
    }
    // The screen takes over the dialog. The pointer answered is good until the dialog is closed
    // and purged.
    TownSearch* show() {
        auto* dialog = new TownSearch(&worker);
        screen.show(dialog);
        return dialog;
    }
    static void type(UIDialog* dialog, int code) {
        dialog->handleEvent(kEventKindKeyDown, code);
        dialog->handleEvent(kEventKindKeyUp, code);
    }

    test::FakeClock clock;
    FakeWorker worker;
    test::TestScreen screen{240, 320};
};

TEST_F(SearchDialogTest, EachTypedCharacterStartsANewSearchAfterClearingTheOldResults) {
    TownSearch* search = show();
    type(search, 'p');
    // The field writes the first letter of a word as a capital, so the key p searches for P.
    ASSERT_EQ(worker.searches, std::vector<std::string>{"P"});
    worker.report(false, 3);
    screen.tick();
    EXPECT_EQ(search->resultItems.size(), 3u);
    EXPECT_EQ(liveItems, 3);

    clock.advance(100);  // well within 350 ms
    type(search, 'a');
    EXPECT_EQ(worker.searches, (std::vector<std::string>{"P", "Pa"}));
    // One settle for each typed key. The old rows go with the key itself, without waiting for a
    // tick or for the 350 ms.
    EXPECT_EQ(worker.settles, 2);
    EXPECT_TRUE(search->resultItems.empty());
    EXPECT_EQ(liveItems, 0);
    EXPECT_EQ(search->emptyQueries.back(), false);

    // The two deletes go from Pa to P and then to nothing. The empty text starts a search too, and
    // fillResults is told that the query is empty.
    type(search, ENKey_Backspace);
    type(search, ENKey_Backspace);
    EXPECT_EQ(worker.searches.back(), "");
    EXPECT_EQ(search->emptyQueries.back(), true);
}

TEST_F(SearchDialogTest, ReportsRefreshAtOnceAndARunningSearchEvery350Milliseconds) {
    TownSearch* search = show();
    type(search, 'x');
    screen.tick();
    EXPECT_EQ(search->refreshes, 0);   // nothing to show until the worker reports
    EXPECT_TRUE(search->busyShown());  // but running from the typed key on
    EXPECT_FALSE(search->searchShown());

    worker.report(false);
    screen.tick();
    EXPECT_EQ(search->refreshes, 1);
    EXPECT_TRUE(search->busyShown());

    struct Step {
        int advanceMs;
        int refreshes;
    };
    // No report comes in during these steps, so the clock alone drives the refreshes. 90 + 90 + 90
    // + 79 is 349 ms and still too early; 1 ms more makes 350. The next interval counts from that
    // refresh.
    for (const Step& step :
         {Step{90, 1}, Step{90, 1}, Step{90, 1}, Step{79, 1}, Step{1, 2}, Step{349, 2}, Step{1, 3}}) {
        clock.advance(step.advanceMs);
        screen.tick();
        EXPECT_EQ(search->refreshes, step.refreshes) << "after " << step.advanceMs << " ms more";
    }

    // The final report is shown on the next tick although the clock has not moved. The 3 rows are
    // the one from the first report and these two.
    worker.report(true, 2);
    EXPECT_TRUE(search->busyShown());  // hidden on the tick, not on the worker's thread
    screen.tick();
    EXPECT_EQ(search->refreshes, 4);
    EXPECT_FALSE(search->busyShown());
    EXPECT_TRUE(search->searchShown());
    EXPECT_EQ(search->resultItems.size(), 3u);
    clock.advance(1000);
    screen.tick();
    EXPECT_EQ(search->refreshes, 4);  // finished: no more polling
}

TEST_F(SearchDialogTest, AListTheUserMovedInWaitsForTheFinalRefresh) {
    TownSearch* search = show();
    type(search, 'r');
    worker.report(false, 20);
    screen.tick();
    ASSERT_EQ(search->resultItems.size(), 20u);
    // Moving the selection is what holds the list still while results keep coming.
    search->resultPane.container().setSelectedItem(4);

    worker.report(false, 5);
    screen.tick();
    EXPECT_EQ(search->resultItems.size(), 20u);  // not refilled while streaming

    // The last refresh catches up on both reports, 20 + 5 + 5 = 30. Rows are only added at the
    // end, so the selection stays on row 4.
    worker.report(true, 5);
    screen.tick();
    EXPECT_EQ(search->resultItems.size(), 30u);
    EXPECT_EQ(search->resultPane.container().selectedItem(), 4);
}

TEST_F(SearchDialogTest, SearchKindsChooseTheBoxTheInputKindAndTheKeyboard) {
    struct Case {
        int searchKind;
        bool boxShown;
        int boxKind;
        int inputKind;
        int keyboard;
    };
    // Kinds 5 and 14 expect the input kind 7 because they leave the value set before showing
    // untouched. For kinds 0 and 99 the box is hidden, and their box and input kinds are not
    // checked.
    for (const Case& c :
         {Case{0, false, EditBox::kField, 0, kKeyboardShown}, Case{1, true, EditBox::kFlagAndField, 0, kKeyboardShown},
          Case{3, true, EditBox::kField, 4, kKeyboardShown}, Case{4, true, EditBox::kFlagAndField, 1, kKeyboardShown},
          Case{5, true, EditBox::kCaption, 7, kKeyboardHidden}, Case{14, true, EditBox::kCaption, 7, kKeyboardHidden},
          Case{11, true, EditBox::kField, 0, kKeyboardMinimised},
          Case{13, true, EditBox::kIconAndField, 0, kKeyboardShown},
          Case{99, false, EditBox::kField, 0, kKeyboardShown}}) {
        auto* search = new TownSearch(&worker);
        search->searchKind = int16_t(c.searchKind);
        search->editBox.field.mode = 7;  // kept by the kinds that leave it alone
        screen.show(search);
        EXPECT_EQ(search->editBox.isVisible(), c.boxShown) << c.searchKind;
        EXPECT_EQ(search->editBox.hasFlag(kFlagEnabled), c.boxShown) << c.searchKind;
        if (c.boxShown) {
            EXPECT_EQ(search->editBox.kind, c.boxKind) << c.searchKind;
            EXPECT_EQ(search->editBox.field.mode, c.inputKind) << c.searchKind;
        }
        EXPECT_EQ(search->keyboardState, c.keyboard) << c.searchKind;
        EXPECT_EQ(search->bottomBar.isVisible(), c.keyboard != kKeyboardShown) << c.searchKind;
        // Each case removes its dialog completely, so the next one starts on an empty screen.
        screen.close(search, false);
        screen.purgePending();
    }
}

// A phone keypad's letter keys type digits while the digits keyboard is on,
// and letters otherwise; a device without the keypad keeps its letters.
TEST_F(SearchDialogTest, KeypadLettersTypeDigitsOnlyInTheDigitsMode) {
    struct Case {
        bool keypad;
        int mode;
        const char* typed;
    };
    for (const Case& c :
         {Case{true, kKeyboardDigits, "1"}, Case{true, kKeyboardLetters, "E"}, Case{false, kKeyboardDigits, "E"}}) {
        // This environment is shared with other tests and keeps the value. With the cases in this
        // order the keypad is off at the end.
        test::testHosts().environment.keypad = c.keypad;
        TownSearch* search = show();
        search->setInputMode(c.mode);
        type(search, 'e');
        EXPECT_EQ(search->query(), c.typed) << c.keypad << " " << c.mode;
        screen.close(search, false);
    }
}

TEST_F(SearchDialogTest, WithoutAWorkerTypingEditsButSearchesNothing) {
    setSearchWorker(nullptr);
    // show() would hand over the fixture's worker, so the dialog is made here with none.
    auto* search = new TownSearch(nullptr);
    screen.show(search);
    type(search, 'q');
    EXPECT_EQ(search->query(), "Q");
    EXPECT_TRUE(worker.searches.empty());
    screen.tick();
    EXPECT_EQ(search->refreshes, 0);
}

TEST_F(SearchDialogTest, LeavingTheTopSettlesTheWorkerAndHidesTheIndicator) {
    TownSearch* search = show();
    EXPECT_EQ(search->activations, 1);
    type(search, 'k');
    worker.report(false);
    screen.tick();
    ASSERT_TRUE(search->busyShown());
    // A dialog on top makes the search settle with waiting, unlike a typed key, which settles
    // without. That is why the two are counted apart.
    screen.show(new test::ProbeDialog);
    EXPECT_EQ(worker.waitedSettles, 1);
    EXPECT_FALSE(search->busyShown());
}

TEST_F(SearchDialogTest, AClosedDialogIsDetachedUnderTheLockWhileTheWorkerKeepsReporting) {
    TownSearch* search = show();
    type(search, 'm');
    std::atomic<bool> stop{false};
    // The thread reports without a pause, so closing the dialog competes with callbacks for the
    // lock.
    std::thread mapThread([&] {
        while (!stop) {
            worker.report(false);
            std::this_thread::yield();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    screen.close(search, false);
    screen.purgePending();  // deleted while the worker still runs
    // Leaves time for reports after the deletion. A listener left behind would now be called on a
    // deleted dialog.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    // The worker's members are read without the lock below, which is allowed only once the thread
    // has ended.
    mapThread.join();
    EXPECT_EQ(worker.listener, nullptr);
    EXPECT_FALSE(worker.detachedUnlocked);
    EXPECT_EQ(liveItems, 0);
}

}  // namespace
}  // namespace korvel
