/*
 * Recognises location and category messages by a mark in their text and shows each in a dialog
 * built by the boot services. Live messages and those read from the spool pass through the same
 * handler, whose result tells the caller whether a dialog was shown.
 */
#include "app/AppLocationMessages.h"

#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootServices.h"

#include <mutex>

namespace korvel {

namespace {

constexpr char kLocationMark[] = "<kv><location";
constexpr char kCategoryMark[] = "<kv><category";

}  // namespace

bool AppLocationMessages::onMessage(const std::string& sender, const std::string& text, bool defer) {
    if (defer || !ports_.services.receivedMessage) {
        return false;
    }
    // A text that holds both marks is treated as a location.
    const bool location = text.find(kLocationMark) != std::string::npos;
    if (!location && text.find(kCategoryMark) == std::string::npos) {
        return false;
    }
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) {
        return false;
    }
    // Held from building the dialog until it is on the stack.
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    UIDialog* dialog = ports_.services.receivedMessage(location ? kReceivedLocation : kReceivedCategory, sender, text);
    if (dialog == nullptr) {
        return false;
    }
    stack->show(dialog);
    return true;
}

void AppLocationMessages::readStored(bool atStart) {
    platform::MessagingService* messaging = ports_.platform.messaging.get();
    if (messaging == nullptr || storedRead_) {
        return;
    }
    // The deferred handler returns false for every message, so none is shown here. If the import
    // itself returns true, later calls do nothing.
    if (atStart) {
        storedRead_ = messaging->importReceivedMessages(
            [this](const std::string& sender, const std::string& text) { return onMessage(sender, text, true); });
        return;
    }
    if (ports_.running) {
        messaging->importReceivedMessages(
            [this](const std::string& sender, const std::string& text) { return onMessage(sender, text, false); });
        storedRead_ = true;
    }
}

}  // namespace korvel
