// The location messages that arrived while the program was not running.
#include "app/Application.h"

namespace korvel {

void Application::readStoredMessages(bool atStart) {
    platform::MessagingService* messaging = this->platform.messaging.get();
    if (messaging == nullptr || storedMessagesRead) {
        return;
    }
    if (atStart) {
        // The flag takes the import's result, so after a false result the next call imports again.
        storedMessagesRead =
            messaging->importReceivedMessages([this](const std::string& sender, const std::string& text) {
                return onLocationMessage(sender, text, true);
            });
        return;
    }
    if (running) {
        messaging->importReceivedMessages([this](const std::string& sender, const std::string& text) {
            return onLocationMessage(sender, text, false);
        });
        // Set whatever the import returned, so later calls stop at the check above; a call that is
        // neither at the start nor while running leaves it unset.
        storedMessagesRead = true;
    }
}

}  // namespace korvel
