// The main window's message queue: workers post from any thread, the
// user-interface thread takes the messages off in order and sleeps on a
// condition variable while there are none.
#pragma once

#include "platform/MessageSink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace korvel {

struct WindowMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class MessageQueue : public platform::MessageSink {
public:
    bool postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // Takes the oldest message; false when there is none.
    bool take(WindowMessage& out);
    // Sleeps until a message arrives, at most the given time.
    void wait(std::chrono::milliseconds limit);
    // Stops accepting messages (the window is gone); what waits is dropped
    // by the caller.
    void close();

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<WindowMessage> queue_;
    bool closed_ = false;
};

}  // namespace korvel
