#include "core/threading/WaitingThread.h"

#include <chrono>
#include <thread>

namespace korvel {

WaitingThread::WaitingThread() : Thread("WaitingThread", 8192, 3) {}

WaitingThread::~WaitingThread() {
    // The job may wait on the notification event: end it before the event goes.
    stop();
}

void WaitingThread::post(JobFunction job, JobCallback before, JobCallback after, void* context, void* argument,
                         uintptr_t extra) {
    {
        std::lock_guard<std::mutex> hold(jobMutex_);
        job_ = Job{job, before, after, context, argument, extra};
        ++posted_;
        clearStopRequest();
        pending_.store(true);
    }
    start();
}

void WaitingThread::run() {
    while (pending_.load() && !stopRequested()) {
        Job job;
        uint64_t serial = 0;
        {
            std::lock_guard<std::mutex> hold(jobMutex_);
            job = job_;
            serial = posted_;
            job_ = Job{};
        }
        // A job without function or context cannot run; dropping it keeps
        // the worker from spinning on it.
        if (job.function == nullptr || job.context == nullptr) {
            break;
        }
        if (job.before != nullptr) {
            job.before(job.context, 1);
        }
        job.function(job.context, job.argument, stopFlag(), job.extra);
        if (job.after != nullptr) {
            job.after(job.context, 0);
        }
        std::lock_guard<std::mutex> hold(jobMutex_);
        if (posted_ == serial) {
            pending_.store(false);
            return;
        }
        // The after-callback posted the next job: go on with it.
    }
    pending_.store(false);
}

bool WaitingThread::cancel() {
    if (!pending_.load()) {
        return true;
    }
    signal();
    requestStop();
    uint32_t pause = 5;
    for (int i = 0; i < 10 && pending_.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        signal();
        requestStop();
        pause *= 2;
    }
    return !pending_.load();
}

bool WaitingThread::wait(uint32_t milliseconds) {
    return notification_.wait(milliseconds == 0 ? platform::kWaitForever : milliseconds);
}

void WaitingThread::signal() {
    notification_.signal();
}

}  // namespace korvel
