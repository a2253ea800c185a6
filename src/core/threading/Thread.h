// Base of every worker thread: one named system thread per object that
// parks until started and then performs one step (run) per wake signal
// until stopped. Living threads are listed in a 32-entry table through which
// all of them are suspended and resumed together.
#pragma once

#include "platform/Event.h"
#include "platform/NativeThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace korvel {

class Thread {
public:
    static constexpr size_t kThreadTableSize = 32;
    static constexpr uint32_t kStopTimeoutMs = 30000;

    // Creates the system thread (parked until start) with at least 256 KiB
    // of stack and the priority of `priorityCode` (0 highest ... 7 idle).
    Thread(const char* name, size_t stackSize, int priorityCode);
    // Subclasses call stop() first in their own destructors, so that no step
    // runs while their members go away.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Ends the thread: releases every wait and waits for the thread to
    // finish. A step that outlasts the stop time-out is logged and still
    // waited for, so the object is never freed while its step may run.
    virtual void stop();
    // One step of the thread's work; long steps poll stopRequested().
    virtual void run() = 0;
    virtual void onStart() {}
    virtual void onStop() {}
    // Marks the thread; it parks after its current step.
    virtual bool suspend();
    virtual bool resume();
    virtual void waitIfSuspended();

    // Sets running and wakes the thread for one step.
    void start();
    // Asks a step in progress to end and waits for it with growing pauses
    // (about 10 s in all); a step that outlasts them goes on running.
    void interrupt();
    // Changes the priority (best effort on this system).
    void setPriority(int priorityCode);

    // The device priority (0 time-critical ... 7 idle) of a priority code.
    static int platformPriorityFor(int priorityCode);
    int platformPriority() const { return platformPriority_.load(); }
    const char* name() const { return name_; }
    // The kernel's id of the thread, 0 until it has begun.
    int threadId() const { return threadId_.load(); }

    bool stopRequested() const { return stopRequested_.load(); }
    // The stop flag itself, for jobs that poll it.
    const std::atomic<bool>* stopFlag() const { return &stopRequested_; }
    bool isRunning() const { return running_.load(); }
    bool isSuspended() const { return suspended_.load(); }
    bool isBusy() const { return busy_.load(); }
    // Waits until done() holds, looking again each time a step ends; false
    // when timeoutMs pass first. done() must only read atomics.
    template <typename Done>
    bool waitUntil(Done done, uint32_t timeoutMs) const {
        std::unique_lock<std::mutex> lock(stepMutex_);
        return stepEnded_.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    }

protected:
    void requestStop() { stopRequested_.store(true); }
    void clearStopRequest() { stopRequested_.store(false); }
    // Shortens the wait of stop() (tests of threads that miss it).
    void setStopTimeout(uint32_t milliseconds) { stopTimeoutMs_ = milliseconds; }

private:
    static void procedure(void* self);
    void loop();

    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> suspended_{false};
    std::atomic<bool> busy_{false};
    std::atomic<int> threadId_{0};
    std::atomic<int> platformPriority_;
    // Cleared when stop() has ended the thread: resume() has nothing to wake.
    std::atomic<bool> hasThread_{false};
    platform::Event startEvent_;
    platform::Event wakeEvent_;
    platform::Event finishedEvent_;
    platform::Event resumeEvent_;
    platform::NativeThread native_;
    std::mutex stopMutex_;
    mutable std::mutex stepMutex_;
    mutable std::condition_variable stepEnded_;
    uint32_t stopTimeoutMs_ = kStopTimeoutMs;
    const char* name_;
};

// Suspends (true) or resumes (false) every thread listed in the table.
void suspendThreads(bool suspend);

}  // namespace korvel
