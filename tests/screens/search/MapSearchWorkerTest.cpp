// The map screen's search worker: a job runs the active engine's request on
// the map view's drawing thread, the records land in the worker's list, the
// listener hears progress and the end, the view's abort flag stops the
// runner, and a new search or a detached listener leaves nothing stale.
#include "fakes/FakeMapViewHost.h"
#include "screens/search/MapSearchWorker.h"

#include "core/config/AppEnvironment.h"
#include "mapview/MapView.h"
#include "mapview/MapViewHost.h"
#include "mapview/OverlayPainter.h"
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
        if (abortAt != nullptr && progress == 1) abortAt->store(true);
        // Called under the results lock, as a screen leaving mid-search does.
        if (detachFrom != nullptr && progress == 1) detachFrom->detachListener(this);
    }
    void onSearchFinished() override { ++finished; }
    std::atomic<int> progress{0}, finished{0};
    std::atomic<bool>* abortAt = nullptr;
    SearchWorker* detachFrom = nullptr;
};

class MapSearchWorkerTest : public ::testing::Test {
protected:
    MapSearchWorkerTest() {
        for (const char* name : {"a.kvr", "b.kvr", "c.kvr", "d.kvr"}) folder.write(name, "x");
        worker.engine().setKind(kSearchFolder);
        worker.engine().setFolderRequest(folder.path().string(), {}, {folder.path().string()});
    }
    size_t resultCount() {
        std::lock_guard<std::mutex> guard(worker.resultsLock());
        return worker.results().size();
    }

    test::TempDir folder;
    test::FakeMapViewHost host;
    OverlayPainter painter{""};
    MapView view{painter, host, nullptr};
    AppEnvironment environment;
    MapRegistry registry{environment};
    SearchEngines engines{registry, &view.abort};
    MapSearchWorker worker{view, engines};
};

TEST_F(MapSearchWorkerTest, AJobFillsTheListAndReportsItsEnd) {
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

TEST_F(MapSearchWorkerTest, TheViewsAbortFlagStopsTheRunner) {
    CountingListener listener;
    listener.abortAt = &view.abort;  // raised at the first report (begin)
    worker.startSearch("", &listener);
    ASSERT_TRUE(waitUntil([&] { return listener.finished.load() == 1; }));
    EXPECT_EQ(resultCount(), 1u);  // the runner checks the flag after each record
}

TEST_F(MapSearchWorkerTest, ANewSearchOrADetachedListenerLeavesNothingStale) {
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
    ASSERT_TRUE(waitUntil([&] { return view.state() == MapView::Idle; }));
    worker.settle(true);
    EXPECT_EQ(gone.progress.load(), 1);
    EXPECT_EQ(gone.finished.load(), 0);
    EXPECT_EQ(second.finished.load(), 1);
}

}  // namespace
}  // namespace korvel
