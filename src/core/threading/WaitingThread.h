// The general worker: runs one posted job at a time, with a notification
// event on which jobs and their clients can wait for each other.
#pragma once

#include "core/threading/Thread.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace korvel {

class WaitingThread : public Thread {
public:
    // The job receives the worker's stop flag, which it polls to end early.
    using JobFunction = void (*)(void* context, void* argument, const std::atomic<bool>* stopFlag, uintptr_t extra);
    // Called with (context, 1) before and (context, 0) after the job.
    using JobCallback = void (*)(void* context, int phase);

    WaitingThread();
    ~WaitingThread() override;

    // Asks the pending job to end; true when none is pending or it ended in
    // time (pauses of 5 ms doubling up to 2560 ms), false when it still runs.
    virtual bool cancel();
    // Waits for the notification event, without limit for 0 ms; false on
    // time-out.
    virtual bool wait(uint32_t milliseconds);
    virtual void signal();

    // Hands a job to the worker and wakes it. One job at a time: a client
    // cancels a pending job before it posts the next.
    void post(JobFunction job, JobCallback before, JobCallback after, void* context, void* argument, uintptr_t extra);
    // True from posting until the job and its after-callback have returned.
    bool isPending() const { return pending_.load(); }

protected:
    void run() override;

private:
    struct Job {
        JobFunction function = nullptr;
        JobCallback before = nullptr;
        JobCallback after = nullptr;
        void* context = nullptr;
        void* argument = nullptr;
        uintptr_t extra = 0;
    };

    std::mutex jobMutex_;
    Job job_;
    // Grows with every post, so that a job posted by an after-callback is seen.
    uint64_t posted_ = 0;
    std::atomic<bool> pending_{false};
    platform::Event notification_;
};

}  // namespace korvel
