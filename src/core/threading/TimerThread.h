// The timer service: one-shot and repeating timers armed by id from any
// thread. A "Timer" thread only measures time and posts a tick to the main
// window; tick() then runs every due callback on the user-interface thread.
#pragma once

#include "core/threading/Thread.h"
#include "core/threading/TimeValue.h"

#include <cstdint>

namespace korvel {

// Called with the timer's id and the argument given when it was armed.
using TimerCallback = void (*)(uint32_t id, void* argument);

// Timer flags: bit 0 set makes the timer repeat.
inline constexpr uint32_t kTimerRepeat = 1;

class TimerThread : public Thread {
public:
    TimerThread(const char* name, size_t stackSize, int priorityCode);
    // Frees every armed timer.
    ~TimerThread() override;

    // Interrupts the wait of the "Timer" thread.
    virtual void wake() = 0;

    // Arms a timer due `milliseconds` from now (0 counts as 1 ms); its id
    // (from 1), 0 when nothing was armed.
    uint32_t addTimer(uint32_t milliseconds, uint32_t flags, TimerCallback callback, void* argument);
    // Starts measuring time: the next wait is half a second or less.
    void start();
    // On the user-interface thread, for every tick message: runs the due
    // callbacks (each at most once per tick) and wakes the "Timer" thread.
    void tick();
    // Length of the next wait of the "Timer" thread.
    TimeValue waitTime() const;

private:
    void shortenWaitLocked();
    void runDueEntries();

    TimeValue wait_{0, 500000};
    TimeValue nextTick_;
    TimeValue now_;
};

// Disarms timer `id`, then wakes the timer thread; an id that is not armed
// only wakes it.
void cancelTimers(TimerThread* timer, uint32_t id);

// The application's timer service, or nullptr while it has none; timer
// slots arm their timers there.
TimerThread* appTimer();
void setAppTimer(TimerThread* timer);

}  // namespace korvel
