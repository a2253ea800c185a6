// What the user sees of the data connection the web transfers wait for: the
// "Connecting..." notice while the client connects, closed once connected
// and switched to the failure text when it failed; the screen beneath (and
// the dialog following a running transfer) hears the outcome.
#include "app/Application.h"

#include <cstring>

namespace korvel {

void Application::onConnectionEvent(int code) {
    DialogStack* stack = dialogStack();
    if (stack == nullptr) {
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(applicationLock());
    UIDialog* top = stack->top();
    const BootServices::EventNotice& notice = bootServices.eventNotice;
    switch (code) {
        case platform::kConnectionStartingEvent: {
            // Never over a question: the notice would take its answer.
            const char* base = top != nullptr ? top->getBaseClassName() : nullptr;
            if (platform.connection && !platform.connection->isConnected() && base != nullptr &&
                std::strcmp(base, "OptionPane") != 0 && notice.create) {
                if (UIDialog* shown = notice.create(*this, code); shown != nullptr) {
                    stack->show(shown);
                }
            }
            break;
        }
        case platform::kConnectionResultEvent:
            if (UIDialog* shown = card_.topEventNotice(); shown != nullptr) {
                stack->close(shown, false);
            }
            if (stack->top() != nullptr) {
                stack->top()->onConnectionEvent(code);
            }
            break;
        default:
            // A feed download that waited for the connection is over.
            if (stores.favourites) {
                stores.favourites->onConnectionEvent(code);
            }
            if (UIDialog* shown = card_.topEventNotice(); shown != nullptr && notice.setEvent) {
                notice.setEvent(*shown, code);
            } else if (top != nullptr) {
                top->onConnectionEvent(code);
            }
            if (screens.downloadListener != nullptr && screens.downloadListener != stack->top()) {
                screens.downloadListener->onConnectionEvent(code);
            }
            break;
    }
}

}  // namespace korvel
