// The screensaver: an idle timer armed while "Screensaver" is "true". When
// it runs out and no GPS fix guides the user, the device profile's
// screensaver program is started, or the display blanks without one. Input,
// a new GPS fix and the program's end bring the map back. The program comes
// from the card, as do the edition's default settings: it runs only once
// the user switched the screensaver on in the settings ("ScreensaverChosen"),
// so that a card starts nothing the user did not choose.
#pragma once

#include "screens/info/ScreensaverTimer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class AppGps;
class AppPlatform;
class AppUiThread;
class InfoHost;
struct NavigationWing;
struct StoresWing;

// The settings, the fix and the GPS switch, the information host the idle
// timer reads its time from, the event queue, the program's display and
// external programs, and whether the start has completed.
struct ScreensaverPorts {
    StoresWing& stores;
    NavigationWing& navigation;
    AppGps& gps;
    InfoHost& info;
    AppUiThread& ui;
    AppPlatform& program;
    const std::atomic<bool>& running;
};

class AppScreensaver {
public:
    explicit AppScreensaver(const ScreensaverPorts& ports) : ports_(ports) {}

    static constexpr const char* kChosenSetting = "ScreensaverChosen";

    // Armed at the end of the start while "Screensaver" is "true", or when
    // the setting is switched on, with the program the device profile names
    // when the user chose it.
    void arm();
    // The user switched the screensaver on or off in the settings: the
    // choice is kept, and the screensaver armed with the program or ended.
    void choose(bool on);
    // Arms the idle timer anew; `program` is the screensaver ("": the
    // display blanks).
    void arm(std::string program);
    // Input: a blanked display lights and the idle time starts over.
    void onUserActivity();
    // The idle time passed: unless a GPS fix guides the user, the
    // screensaver program is started (event 59) or the display blanks.
    void start();
    // Ends the screensaver: its program is asked to end, the display lit.
    void stop();
    // The setting switched off: the screensaver ends and its timer with it.
    void switchOff();
    // Window message 1030: an external program started or ended.
    void onExternalProgramState(bool started);
    // The program of `path` is the screensaver's own, which leaves the GPS
    // to the map.
    bool isOwnProgram(const std::string& path) const;
    // Released by the shutdown.
    void release() { timer_.reset(); }

    // The idle timer (null until armed), how often the screensaver started
    // and whether the display is blanked now.
    ScreensaverTimer* timer() const { return timer_.get(); }
    uint32_t starts() const { return starts_; }
    bool shown() const { return shown_; }
    // Another program runs in front; its end gives the GPS back.
    bool externalProgramRunning = false;

private:
    static void onIdleTimeOut(uint32_t id, void* self);
    void light();

    ScreensaverPorts ports_;
    std::unique_ptr<ScreensaverTimer> timer_;
    // With a program of its own (the profile's "ScreensaverPath") that
    // program is the screensaver, else the display blanks.
    std::string program_;
    uint32_t starts_ = 0;
    bool shown_ = false;
};

}  // namespace korvel
