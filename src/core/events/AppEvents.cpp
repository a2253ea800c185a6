/*
 * Sends an event code and its parameter to the main window as one message.
 */
#include "core/events/AppEvents.h"

namespace korvel {

int AppEventPoster::notify(int code, intptr_t param) {
    if (mainWindow_ == nullptr) {
        return 0;
    }
    return mainWindow_->postMessage(platform::kAppEventMessage, static_cast<uintptr_t>(code), param) ? 1 : 0;
}

}  // namespace korvel
