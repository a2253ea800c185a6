// What the program does when the device sleeps and wakes: the power thread
// only posts; here, on the user-interface thread, the program parks its
// threads and sound before a suspend, and after it goes on or, when its card
// went meanwhile, runs the card removal and waits for the card.
#pragma once

#include <cstdint>

namespace korvel {

class AppStorageCard;
class AppUiThread;
struct NavigationWing;
struct PlatformWing;
struct StoresWing;

// The power manager, the card's watch, the voices and the timer; the
// storage card's owner; the "LightMode" setting; the route being guided;
// and the event queue.
struct PowerEventsPorts {
    const PlatformWing& platform;
    AppStorageCard& card;
    const StoresWing& stores;
    const NavigationWing& navigation;
    AppUiThread& ui;
};

class AppPowerEvents {
public:
    explicit AppPowerEvents(const PowerEventsPorts& ports) : ports_(ports) {}

    // The power thread's messages; the backlight follows. False for other messages.
    bool onMessage(uint32_t message);
    // Keeps the machine from sleeping while a route is guided (each tick).
    void holdAwakeWhileGuiding();

private:
    void onSuspend();
    void onResume();
    // The installed data is where the program left it.
    bool cardStillThere() const;

    PowerEventsPorts ports_;
};

}  // namespace korvel
