#include "core/threading/TimerThread.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <list>
#include <mutex>
#include <vector>

namespace korvel {
namespace {

struct TimerEntry {
    TimeValue interval;
    uint32_t flags = 0;
    uint32_t id = 0;
    TimeValue base;  // start of the current period
    TimeValue due;   // base + interval
    void* argument = nullptr;
    TimerCallback callback = nullptr;

    bool repeats() const { return (flags & kTimerRepeat) != 0; }
    void rebase(const TimeValue& start) {
        base = start;
        due = start + interval;
    }
};

// The process-wide timer list, in the order the timers were added; its lock
// also guards the ids and the wait of the timer thread.
struct TimerList {
    std::mutex lock;
    std::list<TimerEntry> entries;
    uint32_t nextId = 1;
};

TimerList& timerList() {
    static TimerList list;
    return list;
}

constexpr TimeValue kHalfSecond{0, 500000};
// Clock changes beyond this many seconds between ticks re-base every timer.
constexpr int32_t kClockJumpSeconds = 10;

std::atomic<TimerThread*> applicationTimer{nullptr};

// The entry due first; among equal due times the one added first.
std::list<TimerEntry>::iterator earliest(std::list<TimerEntry>& entries, const std::vector<uint32_t>& excluded = {}) {
    auto best = entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (std::find(excluded.begin(), excluded.end(), it->id) != excluded.end()) {
            continue;
        }
        if (best == entries.end() || it->due < best->due) {
            best = it;
        }
    }
    return best;
}

std::list<TimerEntry>::iterator findId(std::list<TimerEntry>& entries, uint32_t id) {
    return std::find_if(entries.begin(), entries.end(), [id](const TimerEntry& e) { return e.id == id; });
}

}  // namespace

TimerThread::TimerThread(const char* name, size_t stackSize, int priorityCode)
    : Thread(name, stackSize, priorityCode) {}

TimerThread::~TimerThread() {
    TimerList& list = timerList();
    std::lock_guard<std::mutex> hold(list.lock);
    list.entries.clear();
}

uint32_t TimerThread::addTimer(uint32_t milliseconds, uint32_t flags, TimerCallback callback, void* argument) {
    // A zero interval would stay due for ever.
    const uint32_t ms = std::max<uint32_t>(milliseconds, 1);
    TimerEntry entry;
    entry.interval = TimeValue::fromMilliseconds(ms);
    entry.flags = flags;
    entry.callback = callback;
    entry.argument = argument;
    entry.rebase(TimeValue::now());
    uint32_t id = 0;
    {
        TimerList& list = timerList();
        std::lock_guard<std::mutex> hold(list.lock);
        id = list.nextId++;
        if (list.nextId == 0) {
            list.nextId = 1;  // 0 never names a timer
        }
        entry.id = id;
        list.entries.push_back(entry);
    }
    wake();
    return id;
}

void cancelTimers(TimerThread* timer, uint32_t id) {
    {
        TimerList& list = timerList();
        std::lock_guard<std::mutex> hold(list.lock);
        const auto it = findId(list.entries, id);
        if (it != list.entries.end()) {
            list.entries.erase(it);
        }
    }
    if (timer != nullptr) {
        timer->wake();
    }
}

void TimerThread::start() {
    now_ = TimeValue::now();
    nextTick_ = now_ + kHalfSecond;
    {
        std::lock_guard<std::mutex> hold(timerList().lock);
        wait_ = kHalfSecond;
        shortenWaitLocked();
    }
    Thread::start();
}

void TimerThread::tick() {
    now_ = TimeValue::now();
    if (std::abs(now_.seconds - nextTick_.seconds) > kClockJumpSeconds) {
        // The counter jumped (or wrapped): every timer starts its full
        // interval afresh from now.
        nextTick_ = now_ + kHalfSecond;
        TimerList& list = timerList();
        std::lock_guard<std::mutex> hold(list.lock);
        for (TimerEntry& entry : list.entries) {
            entry.rebase(now_);
        }
    } else if (nextTick_ < now_) {
        nextTick_ = now_ + kHalfSecond;
    }
    runDueEntries();
    {
        std::lock_guard<std::mutex> hold(timerList().lock);
        wait_ = kHalfSecond;
        shortenWaitLocked();
    }
    Thread::start();
}

void TimerThread::runDueEntries() {
    TimerList& list = timerList();
    // Each entry runs at most once per tick, so that a callback slower than
    // its interval cannot keep the user-interface thread in here.
    std::vector<uint32_t> fired;
    for (;;) {
        std::unique_lock<std::mutex> hold(list.lock);
        const auto next = earliest(list.entries, fired);
        const TimeValue found = TimeValue::now();
        if (next == list.entries.end() || !(next->due < found)) {
            return;
        }
        const uint32_t id = next->id;
        const TimerCallback callback = next->callback;
        void* const argument = next->argument;
        fired.push_back(id);
        hold.unlock();
        if (callback != nullptr) {
            callback(id, argument);
        }
        hold.lock();
        const auto entry = findId(list.entries, id);
        if (entry == list.entries.end()) {
            continue;  // the callback cancelled it
        }
        if (entry->repeats()) {
            entry->rebase(found);  // lateness is not made up
        } else {
            list.entries.erase(entry);
        }
    }
}

void TimerThread::shortenWaitLocked() {
    std::list<TimerEntry>& entries = timerList().entries;
    const auto next = earliest(entries);
    if (next == entries.end()) {
        return;
    }
    TimeValue remaining = next->due - TimeValue::now();
    if (remaining.seconds < 0) {
        remaining = TimeValue{};
    }
    if (remaining < wait_) {
        wait_ = remaining;
    }
}

TimeValue TimerThread::waitTime() const {
    std::lock_guard<std::mutex> hold(timerList().lock);
    return wait_;
}

TimerThread* appTimer() {
    return applicationTimer.load();
}

void setAppTimer(TimerThread* timer) {
    applicationTimer.store(timer);
}

}  // namespace korvel
