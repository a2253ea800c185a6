// A gate a worker passes before each job: while it is held, the worker
// waits there until it is let go or its job is given up. A scripted run
// holds a worker to look at what the screens show while the worker is busy.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace korvel {

class HoldGate {
public:
    void hold(bool held);
    // Returns at once when not held; else when let go or once abort is set.
    void pass(const std::atomic<bool>& abort);

private:
    std::mutex lock_;
    std::condition_variable released_;
    bool held_ = false;
};

}  // namespace korvel
