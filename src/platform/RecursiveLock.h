// A lock that its holder may take again: the lock objects the application
// hands out (enter/leave), also usable with std::lock_guard.
#pragma once

#include <mutex>

namespace korvel::platform {

class RecursiveLock {
public:
    void enter() { mutex_.lock(); }
    void leave() { mutex_.unlock(); }
    bool tryEnter() { return mutex_.try_lock(); }

    // BasicLockable, for std::lock_guard and std::unique_lock.
    void lock() { enter(); }
    void unlock() { leave(); }

private:
    std::recursive_mutex mutex_;
};

}  // namespace korvel::platform
