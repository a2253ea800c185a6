/*
 * Runs one callable per wake of the thread, the boot first and posted jobs later, with state_
 * deciding which. post() fills job_ under jobMutex_, sets kJob and starts the thread; run() takes
 * the job out and returns to kIdle.
 */
#include "app/BootThread.h"

#include <chrono>
#include <thread>
#include <utility>

namespace korvel {

namespace {
// The boot creates no deep call chains; the floor of Thread applies.
constexpr size_t kBootStackSize = 8192;
}  // namespace

BootThread::BootThread(Job boot) : Thread("BootThread", kBootStackSize, kBootPriority), boot_(std::move(boot)) {}

BootThread::~BootThread() {
    stop();
}

void BootThread::run() {
    const int state = state_.load();
    if (state == kBooting) {
        boot_(*stopFlag());
    } else if (state == kJob) {
        Job job;
        {
            std::lock_guard<std::mutex> guard(jobMutex_);
            // The swap empties job_ and lets the job run outside the lock.
            job.swap(job_);
        }
        if (job) {
            gate_.pass(*stopFlag());
            job(*stopFlag());
        }
    }
    // A job posted while the boot ran stays pending for the next step.
    int ran = state;
    // Goes idle only if state_ is unchanged: when post() set kJob during the boot, the exchange
    // fails and kJob survives.
    state_.compare_exchange_strong(ran, kIdle);
}

bool BootThread::waitIdle() {
    if (state_.load() != kJob) {
        return true;
    }
    int sleepMs = 5;
    for (int i = 0; i < kIdleWaits; ++i) {
        requestStop();
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        if (state_.load() == kIdle) {
            return true;
        }
        sleepMs *= 2;
    }
    return false;
}

bool BootThread::post(Job job) {
    if (!waitIdle()) {
        return false;
    }
    if (lowerPriority_) {
        setPriority(kJobPriority);
        lowerPriority_ = false;
    }
    {
        std::lock_guard<std::mutex> guard(jobMutex_);
        job_ = std::move(job);
    }
    // waitIdle() may have left the stop request set, which would end the new job early.
    clearStopRequest();
    state_.store(kJob);
    start();
    return true;
}

void postOrRun(BootThread* worker, BootThread::Job job) {
    // post() receives a copy, so job is still callable here if it refuses.
    if (worker == nullptr || !worker->post(job)) {
        const std::atomic<bool> running{false};
        job(running);
    }
}

}  // namespace korvel
