// The main window's message queue as seen by workers that post to it. The
// window loop of the program implements it; tests use a small loop of their own.
#pragma once

#include <cstdint>

namespace korvel::platform {

// Window messages that workers post to the main window.
inline constexpr uint32_t kTimerTickMessage = 10817;
inline constexpr uint32_t kAppEventMessage = 10818;

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Queues a message for the user-interface thread; false when it was not queued.
    virtual bool postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

}  // namespace korvel::platform
