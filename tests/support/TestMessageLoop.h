// A stand-in for the main window's message loop: workers post to it from
// any thread, the test takes the messages off on its own thread.
#pragma once

#include "platform/MessageSink.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace korvel::test {

struct PostedMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class TestMessageLoop : public platform::MessageSink {
public:
    bool postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // Takes the oldest message, waiting up to `timeoutMs` (real time) for one.
    bool next(PostedMessage& out, uint32_t timeoutMs);
    size_t pending();
    void clear();

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<PostedMessage> queue_;
};

}  // namespace korvel::test
