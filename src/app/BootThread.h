// The "BootThread" worker: it runs the boot sequence once, above normal
// priority, and afterwards one posted job at a time for the user-interface
// thread (country changes and the like), below normal priority.
#pragma once

#include "core/threading/HoldGate.h"
#include "core/threading/Thread.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace korvel {

class BootThread : public Thread {
public:
    enum State : int { kIdle = 0, kBooting = 1, kJob = 2 };
    // Priority codes: above normal for the boot, below normal for jobs.
    static constexpr int kBootPriority = 2;
    static constexpr int kJobPriority = 4;
    // waitIdle sleeps 5 ms, then doubles, at most this many times.
    static constexpr int kIdleWaits = 10;

    // The job looks at the stop flag it is given to end early.
    using Job = std::function<void(const std::atomic<bool>& stop)>;

    // In boot state; the caller starts it. The boot runs first, once.
    explicit BootThread(Job boot);
    ~BootThread() override;

    // True at once while idle or booting; otherwise asks the job to stop
    // and waits for it (at most about 5.1 s).
    bool waitIdle();
    // Hands a job to the thread once it is idle and wakes it; false when
    // the running job did not end in time (nothing is posted then).
    bool post(Job job);
    State state() const { return State(state_.load()); }
    // While held, a posted job waits before it runs until it is let go or
    // asked to stop: a scripted run looks at a screen while a job (a feed's
    // import) is pending.
    void hold(bool held) { gate_.hold(held); }

protected:
    void run() override;

private:
    Job boot_;
    std::atomic<int> state_{kBooting};
    bool lowerPriority_ = true;
    std::mutex jobMutex_;
    Job job_;
    HoldGate gate_;
};

// Hands the job to the worker; without one, or while it cannot take the
// job, runs it here (its stop flag stays clear).
void postOrRun(BootThread* worker, BootThread::Job job);

}  // namespace korvel
