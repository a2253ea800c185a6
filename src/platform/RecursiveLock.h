// A lock that its holder may take again: the lock objects the application
// hands out (enter/leave), also usable with std::lock_guard.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace korvel::platform {

class RecursiveLock {
public:
    void enter() {
        mutex_.lock();
        taken();
    }
    void leave() {
        if (--depth_ == 0) owner_.store(std::thread::id());
        mutex_.unlock();
    }
    bool tryEnter() {
        if (!mutex_.try_lock()) return false;
        taken();
        return true;
    }
    // Whether the calling thread holds the lock: a holder must not wait for
    // another thread that needs the lock to go on.
    bool heldByCurrentThread() const { return owner_.load() == std::this_thread::get_id(); }

    // Lockable, for std::lock_guard and std::unique_lock.
    void lock() { enter(); }
    bool try_lock() { return tryEnter(); }
    void unlock() { leave(); }

private:
    void taken() {
        if (depth_++ == 0) owner_.store(std::this_thread::get_id());
    }

    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // changed only by the holder
};

}  // namespace korvel::platform
