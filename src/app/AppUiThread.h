// What the owners ask of the user-interface thread: an application event
// posted to its queue, and the lock around dialog creation and dialog-stack
// changes. The application answers it; an owner holds this in place of the
// whole application.
#pragma once

#include "platform/RecursiveLock.h"

#include <cstdint>
#include <string>

namespace korvel {

class AppUiThread {
public:
    // Posting works from any thread; false when there is no main window or
    // the message was not queued. The text is copied; the handler frees it.
    virtual bool postAppEvent(int code, intptr_t param = 0) = 0;
    virtual bool postAppEventText(int code, const std::string& text) = 0;
    // Made with the application's locks, after the owners.
    virtual platform::RecursiveLock& applicationLock() = 0;

protected:
    ~AppUiThread() = default;
};

}  // namespace korvel
