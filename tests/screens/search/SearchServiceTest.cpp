// The search service: a search runs the active engine's request on the
// service's own thread, the records land in the service's list, the
// listener hears progress and the end, the abort flag stops the runner, a
// new search ends the running one, a stop joins a running search, and a
// new search or a detached listener leaves nothing stale.
#include "screens/search/SearchService.h"

#include "core/config/AppEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace korvel {
namespace {

bool waitUntil(const std::function<bool()>& done) {
    for (int waited = 0; waited < 10000 && !done(); waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

struct CountingListener : SearchListener {
    void onSearchProgress() override {
        ++progress;
        if (abortAt != nullptr && progress == 1) abortAt->settle(false);
        // Called under the results lock, as a screen leaving mid-search does.
        if (detachFrom != nullptr && progress == 1) detachFrom->detachListener(this);
        // Keeps the search running until something aborts it.
        if (heldUntilAbort != nullptr && progress == 1) waitUntil([this] { return heldUntilAbort->load(); });
    }
    void onSearchFinished() override { ++finished; }
    std::atomic<int> progress{0}, finished{0};
    SearchService* abortAt = nullptr;
    SearchWorker* detachFrom = nullptr;
    const std::atomic<bool>* heldUntilAbort = nullptr;
};

class SearchServiceTest : public ::testing::Test {
protected:
    SearchServiceTest() {
        for (const char* name : {"a.kvr", "b.kvr", "c.kvr", "d.kvr"}) folder.write(name, "x");
        worker.setEngines(&engines);
        worker.engine().setKind(kSearchFolder);
        worker.engine().setFolderRequest(folder.path().string(), {}, {folder.path().string()});
    }
    // The engines go before the service: its thread ends first.
    ~SearchServiceTest() override { worker.stop(); }
    size_t resultCount() {
        std::lock_guard<std::mutex> guard(worker.resultsLock());
        return worker.results().size();
    }

    test::TempDir folder;
    AppEnvironment environment;
    MapRegistry registry{environment};
    SearchService worker;
    SearchEngines engines{registry, worker.abortFlag()};
};

TEST_F(SearchServiceTest, ASearchFillsTheListAndReportsItsEnd) {
    CountingListener listener;
    worker.startSearch("", &listener);
    ASSERT_TRUE(waitUntil([&] { return listener.finished.load() == 1; }));
    EXPECT_EQ(resultCount(), 4u);
    EXPECT_EQ(worker.keptCount.load(), 4u);
    EXPECT_GE(listener.progress.load(), 4);  // begin and every record
    {
        std::lock_guard<std::mutex> guard(worker.resultsLock());
        EXPECT_EQ(worker.results()[0]->type, kResultFolderEntry);
    }
}

TEST_F(SearchServiceTest, TheAbortFlagStopsTheRunner) {
    CountingListener listener;
    listener.abortAt = &worker;  // raised at the first report (begin)
    worker.startSearch("", &listener);
    ASSERT_TRUE(waitUntil([&] { return listener.finished.load() == 1; }));
    EXPECT_EQ(resultCount(), 1u);  // the runner checks the flag after each record
}

TEST_F(SearchServiceTest, ASearchStartedWhileAnotherRunsEndsTheFirst) {
    CountingListener first, second;
    first.heldUntilAbort = worker.abortFlag();
    worker.startSearch("", &first);
    ASSERT_TRUE(waitUntil([&] { return first.progress.load() == 1; }));
    worker.startSearch("", &second);
    EXPECT_EQ(first.finished.load(), 1);  // over before the second began
    EXPECT_EQ(first.progress.load(), 2);  // begin and the one record kept
    ASSERT_TRUE(waitUntil([&] { return second.finished.load() == 1; }));
    EXPECT_EQ(resultCount(), 4u);
}

TEST_F(SearchServiceTest, AStopJoinsTheRunningSearch) {
    CountingListener listener;
    listener.heldUntilAbort = worker.abortFlag();
    worker.startSearch("", &listener);
    ASSERT_TRUE(waitUntil([&] { return listener.progress.load() == 1; }));
    worker.stop();
    EXPECT_TRUE(worker.idle());
    EXPECT_EQ(listener.finished.load(), 1);
}

TEST_F(SearchServiceTest, ANewSearchOrADetachedListenerLeavesNothingStale) {
    CountingListener first, second;
    worker.startSearch("", &first);
    ASSERT_TRUE(waitUntil([&] { return first.finished.load() == 1; }));
    worker.settle(true);
    worker.startSearch("", &second);
    ASSERT_TRUE(waitUntil([&] { return second.finished.load() == 1; }));
    EXPECT_EQ(resultCount(), 4u);  // not eight
    EXPECT_EQ(first.finished.load(), 1);

    CountingListener gone;
    {
        std::lock_guard<std::mutex> guard(worker.resultsLock());
        worker.detachListener(&second);  // not the listener reported to
    }
    gone.detachFrom = &worker;  // leaves at the search's first report
    worker.startSearch("", &gone);
    ASSERT_TRUE(waitUntil([&] { return worker.idle(); }));
    worker.settle(true);
    EXPECT_EQ(gone.progress.load(), 1);
    EXPECT_EQ(gone.finished.load(), 0);
    EXPECT_EQ(second.finished.load(), 1);
}

}  // namespace
}  // namespace korvel
