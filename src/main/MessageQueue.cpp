/*
 * Guards a deque and a closed flag with one mutex; closing refuses new posts and wakes sleepers,
 * while take still drains what is left.
 */
#include "main/MessageQueue.h"

namespace korvel {

bool MessageQueue::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (closed_) {
            return false;
        }
        queue_.push_back(WindowMessage{message, wParam, lParam});
    }
    posted_.notify_one();
    return true;
}

bool MessageQueue::take(WindowMessage& out) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (queue_.empty()) {
        return false;
    }
    out = queue_.front();
    queue_.pop_front();
    return true;
}

void MessageQueue::wait(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before sleeping too, so an earlier post is not missed and a closed
    // queue returns at once.
    posted_.wait_for(lock, limit, [this] { return !queue_.empty() || closed_; });
}

void MessageQueue::close() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        closed_ = true;
    }
    posted_.notify_all();
}

}  // namespace korvel
