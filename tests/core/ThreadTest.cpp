/*
 * Checks worker threads against real scheduling: start() wakes a thread for a call of run(), and
 * stop, interrupt and suspend act around that call. CountingThread records what its steps see,
 * while a closed Gate holds a step in progress so that a test can act at a known moment.
 * StubbornThread overruns its stop time-out on purpose. The later tests post jobs to a
 * WaitingThread, whose callbacks write their order into a JobLog. A test that calls
 * suspendThreads(true) must also resume, because the call reaches other listed threads too.
 */
#include "core/io/ErrorLog.h"
#include "core/threading/Thread.h"
#include "core/threading/WaitingThread.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvel {
namespace {

using namespace std::chrono_literals;

// A gate the test opens; steps that pass through it count themselves.
class Gate {
public:
    void open() {
        std::lock_guard<std::mutex> hold(mutex_);
        open_ = true;
        // One condition variable serves both the steps held in pass() and the test in
        // awaitArrivals(), so everyone is woken and rechecks their own predicate.
        changed_.notify_all();
    }
    void close() {
        std::lock_guard<std::mutex> hold(mutex_);
        open_ = false;
    }
    void pass() {
        std::unique_lock<std::mutex> hold(mutex_);
        // Counted before the wait, so that awaitArrivals() can tell the test that a step is being
        // held while the gate is still closed.
        ++arrived_;
        changed_.notify_all();
        changed_.wait(hold, [this] { return open_; });
    }
    // Waits until `count` steps have arrived at the gate.
    bool awaitArrivals(int count) {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, 5s, [&] { return arrived_ >= count; });
    }
    int arrivals() {
        std::lock_guard<std::mutex> hold(mutex_);
        return arrived_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int arrived_ = 0;
};

class CountingThread : public Thread {
public:
    explicit CountingThread(Gate* gate = nullptr, const char* name = "Counting") : Thread(name, 8192, 3), gate_(gate) {}
    // Stopping cannot be left to the base class: run() uses members of this class, and they are
    // gone by the time the base destructor runs.
    ~CountingThread() override { stop(); }

    void run() override {
        stopSeenAtStep.push_back(stopRequested());
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        nameSeen = buffer;
        // Raised after the plain fields above are written and before the gate. A test that has
        // seen the new count may therefore read those fields, and a held step is already counted.
        ++steps;
        if (gate_ != nullptr) {
            gate_->pass();
        }
    }
    void onStart() override { ++starts; }
    void onStop() override { ++stops; }

    std::atomic<int> steps{0};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::vector<bool> stopSeenAtStep;
    std::string nameSeen;

private:
    Gate* gate_;
};

template <typename Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

TEST(Thread, NeverStartedStillPassesStartAndStop) {
    auto thread = std::make_unique<CountingThread>();
    CountingThread* raw = thread.get();
    raw->stop();
    raw->stop();  // harmless again
    EXPECT_EQ(raw->starts.load(), 1);
    EXPECT_EQ(raw->stops.load(), 1);
    EXPECT_EQ(raw->steps.load(), 0);
    EXPECT_FALSE(raw->isRunning());
}

TEST(Thread, WakesDuringAStepCoalesceIntoOneStep) {
    Gate gate;
    gate.close();
    CountingThread thread(&gate, "CoalesceWorkerThread");
    thread.start();
    ASSERT_TRUE(gate.awaitArrivals(1));
    EXPECT_TRUE(thread.isBusy());
    // The first step is still held, so both wakes fall into it and merge: one more step follows,
    // not two.
    thread.start();
    thread.start();
    gate.open();
    ASSERT_TRUE(gate.awaitArrivals(2));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(thread.steps.load(), 2);
    // Linux limits a thread name to 15 characters plus the terminating zero, so the 20 characters
    // given are cut after the T.
    EXPECT_EQ(thread.nameSeen, "CoalesceWorkerT");
    EXPECT_GT(thread.threadId(), 0);
}

TEST(Thread, SuspendedThreadFinishesItsStepThenParksUntilResumed) {
    Gate gate;
    gate.close();
    CountingThread thread(&gate);
    thread.start();
    ASSERT_TRUE(gate.awaitArrivals(1));
    suspendThreads(true);
    EXPECT_TRUE(thread.isSuspended());
    gate.open();
    thread.start();  // a wake while parked does not make it run
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(thread.steps.load(), 1);
    // The wake sent while the thread was parked is kept: resuming lets one further step run, and
    // no more.
    suspendThreads(false);
    ASSERT_TRUE(eventually([&] { return thread.steps.load() == 2; }));
    EXPECT_FALSE(thread.isSuspended());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(thread.steps.load(), 2);
}

TEST(Thread, TableListsThirtyTwoThreadsAndReusesFreedEntries) {
    std::vector<std::unique_ptr<CountingThread>> listed;
    for (size_t i = 0; i < Thread::kThreadTableSize; ++i) {
        listed.push_back(std::make_unique<CountingThread>());
    }
    // Created once the table is full, so it gets no entry and suspendThreads() passes it by,
    // though it still runs steps.
    CountingThread unlisted;
    unlisted.start();
    ASSERT_TRUE(eventually([&] { return unlisted.steps.load() == 1; }));  // it runs normally
    suspendThreads(true);
    EXPECT_FALSE(unlisted.isSuspended());
    EXPECT_TRUE(listed.back()->isSuspended());
    suspendThreads(false);
    // Destroying a thread frees its entry. The newcomer takes it on construction; the older
    // unlisted thread is not moved up into it.
    listed.erase(listed.begin() + 5);
    CountingThread newcomer;
    suspendThreads(true);
    EXPECT_TRUE(newcomer.isSuspended());
    EXPECT_FALSE(unlisted.isSuspended());
    suspendThreads(false);
}

TEST(Thread, PriorityCodes) {
    // Pairs of code and expected platform priority. Codes 0 to 5 and 7 map to themselves, 6 shares
    // priority 5, and the codes tried outside 0 to 7 give 4.
    const int expected[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 5}, {7, 7}, {8, 4}, {9, 4}, {-1, 4}};
    for (const auto& [code, priority] : expected) {
        EXPECT_EQ(Thread::platformPriorityFor(code), priority) << code;
    }
    CountingThread thread;
    EXPECT_EQ(thread.platformPriority(), 3);
    thread.setPriority(6);
    EXPECT_EQ(thread.platformPriority(), 5);
}

TEST(Thread, InterruptOnAnIdleThreadReturnsAtOnceAndTheFlagClearsBeforeTheNextStep) {
    CountingThread thread;
    const auto before = std::chrono::steady_clock::now();
    thread.interrupt();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms);  // no pauses
    // With no step to end, the flag is still set when interrupt() returns. It has to be cleared
    // before the next step, which therefore records false.
    EXPECT_TRUE(thread.stopRequested());
    thread.start();
    ASSERT_TRUE(eventually([&] { return thread.steps.load() == 1; }));
    EXPECT_EQ(thread.stopSeenAtStep, std::vector<bool>{false});
}

// A step that ignores the stop flag for a while.
class StubbornThread : public Thread {
public:
    explicit StubbornThread(std::atomic<bool>* finished) : Thread("Stubborn", 8192, 3), finished_(finished) {
        setStopTimeout(20);
    }
    ~StubbornThread() override { stop(); }
    void run() override {
        running.store(true);
        std::this_thread::sleep_for(300ms);
        finished_->store(true);
    }
    std::atomic<bool> running{false};

private:
    std::atomic<bool>* finished_;
};

TEST(Thread, InterruptWaitsForTheStepAndStopNeverFreesARunningStep) {
    std::atomic<bool> finished{false};
    auto thread = std::make_unique<StubbornThread>(&finished);
    thread->start();
    ASSERT_TRUE(eventually([&] { return thread->running.load(); }));
    thread->interrupt();  // pauses until the step ends
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(thread->isBusy());

    finished = false;
    thread->start();
    // The running flag is still true from the first round, so this round has to watch isBusy()
    // instead.
    ASSERT_TRUE(eventually([&] { return thread->isBusy(); }));
    // The destructor's stop() has to outwait the 300 ms step. Returning after 20 ms would free the
    // object while run() still uses it, and finished would still be false.
    thread.reset();  // misses its 20 ms stop time-out
    EXPECT_TRUE(finished.load());
}

TEST(Thread, AStopThatOutlastsItsTimeOutIsLoggedAndStillWaitsForTheStep) {
    test::TempDir dir;
    const std::string logPath = dir.file("errors.txt");
    ASSERT_TRUE(openErrorLog(logPath));
    std::atomic<bool> finished{false};
    {
        StubbornThread stubborn(&finished);  // a 300 ms step against a 20 ms time-out
        stubborn.start();
        ASSERT_TRUE(eventually([&] { return stubborn.isBusy(); }));
        stubborn.stop();
        EXPECT_TRUE(finished.load());
    }
    {
        CountingThread quick;  // stops well within its time-out: no line
        quick.start();
        ASSERT_TRUE(eventually([&] { return quick.steps.load() == 1; }));
        quick.stop();
    }
    ASSERT_TRUE(closeErrorLog());
    // The pattern has to match the whole file, so this also proves that neither the quick thread
    // nor the second stop() in the stubborn thread's destructor added a line.
    EXPECT_THAT(test::fileBytes(logPath),
                ::testing::MatchesRegex("\\([0-9/: ]+\\) thread Stubborn did not stop within 20 ms\n"));
}

struct JobLog {
    std::mutex mutex;
    std::vector<std::string> entries;
    WaitingThread* worker = nullptr;
    int chained = 0;
    void add(const std::string& entry) {
        std::lock_guard<std::mutex> hold(mutex);
        entries.push_back(entry);
    }
};

void recordingJob(void* context, void* argument, const std::atomic<bool>* stopFlag, uintptr_t extra) {
    auto* log = static_cast<JobLog*>(context);
    // Compares addresses, not values, to show that the job was handed its own worker's stop flag.
    log->add("job " + std::string(static_cast<const char*>(argument)) + " " + std::to_string(extra) +
             (stopFlag == log->worker->stopFlag() ? " own flag" : " other flag"));
}

void before(void* context, int phase) {
    static_cast<JobLog*>(context)->add("before " + std::to_string(phase));
}

void after(void* context, int phase) {
    auto* log = static_cast<JobLog*>(context);
    log->add("after " + std::to_string(phase) + (log->worker->isPending() ? " pending" : " idle"));
}

void chainingAfter(void* context, int phase) {
    auto* log = static_cast<JobLog*>(context);
    after(context, phase);
    if (log->chained++ == 0) {
        static const char second[] = "second";
        // Posted from inside the after callback, while the first job still counts as pending. The
        // second job gets no before callback and the plain after(), so the chain ends with it.
        log->worker->post(recordingJob, nullptr, after, log, const_cast<char*>(second), 2);
    }
}

TEST(WaitingThread, RunsAPostedJobBetweenItsCallbacks) {
    WaitingThread worker;
    EXPECT_STREQ(worker.name(), "WaitingThread");
    EXPECT_EQ(worker.platformPriority(), 3);
    JobLog log;
    log.worker = &worker;
    static const char first[] = "first";
    worker.post(recordingJob, before, chainingAfter, &log, const_cast<char*>(first), 7);
    // The worker has to stay pending across the chained post; a gap between the two jobs could end
    // this wait before the second is logged.
    ASSERT_TRUE(eventually([&] { return !worker.isPending(); }));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"before 1", "job first 7 own flag", "after 0 pending",
                                                     "job second 2 own flag", "after 0 pending"}));
}

TEST(WaitingThread, CancelOnAnIdleWorkerReturnsAtOnce) {
    WaitingThread worker;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(worker.cancel());
    EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms);  // no pauses
}

struct WaitingJob {
    WaitingThread* worker;
    std::atomic<bool> started{false};
    std::atomic<bool> signalled{false};
};

// Waits on the notification event until cancelled.
void waitForNotification(void* context, void*, const std::atomic<bool>* stopFlag, uintptr_t) {
    auto* job = static_cast<WaitingJob*>(context);
    job->started = true;
    // The loop ends once the stop flag is set, so signalled keeps the result of the last wait, the
    // one that cancel() has to release.
    while (!stopFlag->load()) {
        job->signalled = job->worker->wait(0);
    }
}

TEST(WaitingThread, CancelReleasesAJobWaitingOnTheNotification) {
    WaitingThread worker;
    WaitingJob job{&worker};
    EXPECT_FALSE(worker.wait(10));
    worker.post(waitForNotification, nullptr, nullptr, &job, nullptr, 0);
    ASSERT_TRUE(eventually([&] { return job.started.load(); }));
    EXPECT_TRUE(worker.isPending());
    EXPECT_TRUE(worker.cancel());
    EXPECT_FALSE(worker.isPending());
    EXPECT_TRUE(job.signalled.load());
}

TEST(WaitingThread, AJobWithoutContextIsDropped) {
    WaitingThread worker;
    // recordingJob() follows its context unchecked, so it must not run with this null one; the
    // worker has to discard the job and still become idle.
    worker.post(recordingJob, nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(eventually([&] { return !worker.isPending(); }));
}

}  // namespace
}  // namespace korvel
