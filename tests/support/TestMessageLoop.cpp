/*
 * Keeps posted messages in a queue under one mutex and hands them out in the order they came. A
 * condition variable wakes a waiting next() when a message arrives.
 */
#include "support/TestMessageLoop.h"

#include <chrono>

namespace korvel::test {

bool TestMessageLoop::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        queue_.push_back(PostedMessage{message, wParam, lParam});
    }
    // Notified after the lock is released, so a woken thread can take the mutex at once.
    posted_.notify_all();
    return true;
}

bool TestMessageLoop::next(PostedMessage& out, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> hold(mutex_);
    // The condition covers messages posted before the wait and wake-ups without one. On a timeout
    // `out` is left unchanged.
    if (!posted_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return !queue_.empty(); })) {
        return false;
    }
    out = queue_.front();
    queue_.pop_front();
    return true;
}

size_t TestMessageLoop::pending() {
    std::lock_guard<std::mutex> hold(mutex_);
    return queue_.size();
}

void TestMessageLoop::clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    queue_.clear();
}

}  // namespace korvel::test
