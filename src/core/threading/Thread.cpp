/*
 * Drives a worker through events and atomic flags. The system thread enters loop(), parks on
 * startEvent_, then takes one wakeEvent_ per step; other threads only set flags and signal, and
 * the loop reads the flags between steps. Flags are therefore set before the signal that makes the
 * loop look at them. stopRequested_ is different: it asks the step in progress to end, not the
 * thread.
 */
#include "core/threading/Thread.h"

#include "core/io/ErrorLog.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

namespace korvel {
namespace {

// The table of living threads; a lock keeps concurrent creation and
// destruction from losing entries.
std::mutex tableMutex;
std::array<Thread*, Thread::kThreadTableSize> threadTable{};

void enterInTable(Thread* thread) {
    std::lock_guard<std::mutex> hold(tableMutex);
    for (Thread*& entry : threadTable) {
        if (entry == nullptr) {
            entry = thread;
            return;
        }
    }
    // A full table leaves the thread unlisted.
}

void removeFromTable(const Thread* thread) {
    std::lock_guard<std::mutex> hold(tableMutex);
    for (Thread*& entry : threadTable) {
        if (entry == thread) {
            entry = nullptr;
            return;
        }
    }
}

void sleepMs(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

Thread::Thread(const char* name, size_t stackSize, int priorityCode)
    : platformPriority_(platformPriorityFor(priorityCode)), name_(name) {
    // The new thread may enter loop() before this constructor returns. It uses only members that
    // are already initialised and then parks, so the subclass's virtual methods wait for start()
    // or stop().
    hasThread_.store(native_.create(stackSize, &Thread::procedure, this));
    enterInTable(this);
}

Thread::~Thread() {
    Thread::stop();
    removeFromTable(this);
}

int Thread::platformPriorityFor(int priorityCode) {
    switch (priorityCode) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
            return priorityCode;
        case 6:
            return 5;  // never just above idle
        default:
            return 4;
    }
}

void Thread::setPriority(int priorityCode) {
    // Stored before the id is read, while loop() publishes its id before reading the priority:
    // whichever comes second applies the new value, even when the thread is just beginning.
    platformPriority_.store(platformPriorityFor(priorityCode));
    platform::setThreadPriority(threadId_.load(), platformPriority_.load());
}

void Thread::start() {
    running_.store(true);
    startEvent_.signal();
    wakeEvent_.signal();
}

void Thread::stop() {
    // Cleared before the signals below, so that the woken loop leaves instead of running another
    // step. A call from the thread itself relies on this flag alone.
    running_.store(false);
    requestStop();
    std::lock_guard<std::mutex> hold(stopMutex_);
    // A thread cannot wait for itself; a later stop from outside finishes it.
    if (!hasThread_.load() || native_.isCurrent()) {
        return;
    }
    startEvent_.signal();
    wakeEvent_.signal();
    // Frees a loop parked in waitIfSuspended(), which would otherwise never reach finishedEvent_.
    resume();
    if (!finishedEvent_.wait(stopTimeoutMs_)) {
        char line[128];
        std::snprintf(line, sizeof line, "thread %s did not stop within %u ms\n", name_ != nullptr ? name_ : "?",
                      stopTimeoutMs_);
        logErrorLine(line);
    }
    // Its step may still run: wait for the end before anything is released.
    native_.join();
    hasThread_.store(false);
}

bool Thread::suspend() {
    suspended_.store(true);
    return true;
}

bool Thread::resume() {
    if (hasThread_.load()) {
        resumeEvent_.signal();
    }
    return true;
}

void Thread::waitIfSuspended() {
    if (suspended_.load()) {
        resumeEvent_.wait();
        suspended_.store(false);
        // A wake that came during the suspension was used up without a step; this one makes up for
        // it.
        wakeEvent_.signal();
    }
}

void Thread::interrupt() {
    requestStop();
    uint32_t pause = 5;
    // Pauses of 5, 10, 20 up to 5120 ms add up to 10235 ms. The request is repeated because a step
    // just beginning may have cleared the first one.
    for (int i = 0; i < 11 && busy_.load(); ++i) {
        sleepMs(pause);
        requestStop();
        pause *= 2;
    }
}

void Thread::procedure(void* self) {
    static_cast<Thread*>(self)->loop();
}

void Thread::loop() {
    threadId_.store(platform::currentThreadId());
    platform::setCurrentThreadName(name_);
    platform::setThreadPriority(threadId_.load(), platformPriority_.load());
    startEvent_.wait();
    onStart();
    while (running_.load()) {
        wakeEvent_.wait();
        if (running_.load() && !suspended_.load()) {
            // A request left from before must not end the new step at once.
            clearStopRequest();
            busy_.store(true);
            run();
            busy_.store(false);
            // Taking the lock orders the flag before a waiter's look at it.
            { std::lock_guard<std::mutex> lock(stepMutex_); }
            stepEnded_.notify_all();
        }
        waitIfSuspended();
    }
    onStop();
    finishedEvent_.signal();
}

// Holding the table lock keeps a listed thread from leaving the table during the call. Overrides
// of suspend() and resume() must not create or destroy a Thread, which takes the same lock.
void suspendThreads(bool suspend) {
    std::lock_guard<std::mutex> hold(tableMutex);
    for (Thread* thread : threadTable) {
        if (thread == nullptr) {
            continue;
        }
        if (suspend) {
            thread->suspend();
        } else {
            thread->resume();
        }
    }
}

}  // namespace korvel
