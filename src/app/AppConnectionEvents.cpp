// What the user sees of the data connection the web transfers wait for: the
// "Connecting..." notice while the client connects, closed once connected
// and switched to the failure text when it failed; the screen beneath (and
// the dialog following a running transfer) hears the outcome.
#include "app/AppEventHandler.h"
#include "app/AppPlatform.h"
#include "app/AppStorageCard.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootServices.h"
#include "core/config/AppEnvironment.h"

#include <cstring>

namespace korvel {

void AppEventHandler::onConnectionEvent(int code) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) {
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    UIDialog* top = stack->top();
    const BootServices::EventNotice& notice = ports_.services.eventNotice;
    switch (code) {
        case platform::kConnectionStartingEvent: {
            // Never over a question: the notice would take its answer.
            const char* base = top != nullptr ? top->getBaseClassName() : nullptr;
            if (ports_.platform.connection && !ports_.platform.connection->isConnected() && base != nullptr &&
                std::strcmp(base, "OptionPane") != 0 && notice.create) {
                if (UIDialog* shown = notice.create(code); shown != nullptr) {
                    stack->show(shown);
                }
            }
            break;
        }
        case platform::kConnectionResultEvent:
            if (UIDialog* shown = ports_.card.topEventNotice(); shown != nullptr) {
                stack->close(shown, false);
            }
            if (stack->top() != nullptr) {
                stack->top()->onConnectionEvent(code);
            }
            break;
        default:
            // A feed download that waited for the connection is over.
            if (ports_.stores.favourites) {
                ports_.stores.favourites->onConnectionEvent(code);
            }
            if (UIDialog* shown = ports_.card.topEventNotice(); shown != nullptr && notice.setEvent) {
                notice.setEvent(*shown, code);
            } else if (top != nullptr) {
                top->onConnectionEvent(code);
            }
            if (ports_.screens.downloadListener != nullptr && ports_.screens.downloadListener != stack->top()) {
                ports_.screens.downloadListener->onConnectionEvent(code);
            }
            break;
    }
}

}  // namespace korvel
