// Taking a lock that another thread may hold for long work (an import's
// transaction, the user-interface thread's turn) without waiting past a
// raised stop flag: the drawing thread, asked to stop, must never be held
// there until the holder is done.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace korvel {

// Tries the lock until it is taken (true) or the stop flag is raised
// (false, the lock not taken). A Lockable: try_lock, and unlock by the caller.
template <class Lockable>
bool lockUnless(Lockable& lock, const std::atomic<bool>& stop) {
    while (!lock.try_lock()) {
        if (stop.load()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace korvel
