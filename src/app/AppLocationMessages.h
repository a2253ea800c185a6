// Location and category messages received from other phones: shown as they
// come once the program runs, and those that waited in the spool while it
// did not are handed over once the map screen is ready.
#pragma once

#include <atomic>
#include <string>

namespace korvel {

class AppUiThread;
struct BootServices;
struct PlatformWing;
struct ScreensWing;

// The dialog that shows a message and the stack it goes on (with its lock),
// the messaging service's spool, and whether the start has completed.
struct LocationMessagesPorts {
    const BootServices& services;
    const ScreensWing& screens;
    AppUiThread& ui;
    const PlatformWing& platform;
    const std::atomic<bool>& running;
};

class AppLocationMessages {
public:
    // Kinds of a received message.
    static constexpr int kReceivedCategory = 0;
    static constexpr int kReceivedLocation = 1;

    explicit AppLocationMessages(const LocationMessagesPorts& ports) : ports_(ports) {}

    // Shows a received location or category message (not when deferred);
    // true exactly when a dialog was shown, so that the sender keeps or
    // files the message accordingly.
    bool onMessage(const std::string& sender, const std::string& text, bool defer);
    // Lets the messaging service hand over the messages waiting in the
    // spool: at the start they only count (a dialog cannot show yet); once
    // the map screen is ready they are shown and those shown are deleted.
    void readStored(bool atStart);

private:
    LocationMessagesPorts ports_;
    bool storedRead_ = false;
};

}  // namespace korvel
