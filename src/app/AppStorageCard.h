// The removal and return of the storage card that holds the installed data:
// the watch's messages become application events, and the events unload
// and reload what lives on the card while the event notice tells the user.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace korvel {

class AppEnvironment;
class AppPlatform;
class AppUiThread;
class BootErrors;
class UIDialog;
struct BootServices;
struct MapsWing;
struct NavigationWing;
struct PlatformWing;
struct ScreensWing;
struct StoresWing;

// What lives on the card (the maps, the user database beside the program,
// the fonts), the screens and the event notice that tell the user, the
// timers and the watch held while it is gone, the map screen's hooks that
// let go of the maps and take them again, and where the events go.
struct StorageCardPorts {
    NavigationWing& navigation;
    MapsWing& maps;
    StoresWing& stores;
    const ScreensWing& screens;
    PlatformWing& platform;
    const AppEnvironment& environment;
    const BootServices& services;
    AppUiThread& ui;
    AppPlatform& program;
    BootErrors& errors;
    // The start-up's boot has finished; the start has completed.
    const std::atomic<bool>& bootDone;
    const std::atomic<bool>& running;
};

class AppStorageCard {
public:
    explicit AppStorageCard(const StorageCardPorts& ports) : ports_(ports) {}

    // The watch's messages become card events; false for other messages.
    bool onWatchMessage(uint32_t message, uintptr_t wParam);
    // Event 22: what reads the card lets go of it.
    void onRemoved();
    // Event 23: the maps and the database open again, the threads go on.
    void onInserted();
    void onWaitProgress(int percent);

    // The screen's canvas and the map's labels draw in the fonts built into
    // the program: the card's "fonts" cannot be read (no usable data, the
    // card pulled).
    void updateFontFolders();
    // They draw in the card's "fonts" again (the card is back).
    void refreshCanvasFonts();
    // Logs the face the screens draw text in.
    void reportScreenFont() const;
    void onWaitTimeout();

    // The event notice on top, or null.
    UIDialog* topEventNotice() const;
    // Shows a new event notice of the kind over the root, or switches the
    // one on top to it.
    void showEventNotice(int kind, bool closeToRoot);

    // The storage card with the installed data is present.
    std::atomic<bool> present{true};
    // The removal ran; the return runs only after it.
    bool removalHandled = false;
    // The device is coming back from a suspend and waits for its card; the
    // card notices show their resume kinds meanwhile.
    std::atomic<bool> resumePending{false};

private:
    // A step of a card sequence: the notice's progress and text, logged.
    void step(int percent, const char* text);
    void setFontFolders(const std::string& folder);

    StorageCardPorts ports_;
};

}  // namespace korvel
