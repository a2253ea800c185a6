// The demonstration as the application runs it: starting and stopping it,
// the data set of its own it writes into, and the flags that say what runs
// (a demonstration, of which kind, a UI macro recording). The demo player
// itself is the boot's (AppDemo); this outlives it.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class AppEnvironment;
class AppGps;
class MapFile;
struct BootServices;
struct MapsWing;
struct NavigationWing;
struct ScreensWing;
struct StoresWing;

// The demo player and the route it waits for, the data sets it switches
// (with the store creators that make the demo's), the current country's
// map, the screens it closes, the demo database's path and the GPS it
// stops while it plays.
struct DemoControlPorts {
    NavigationWing& navigation;
    StoresWing& stores;
    const MapsWing& maps;
    const ScreensWing& screens;
    const AppEnvironment& environment;
    AppGps& gps;
    const BootServices& services;
};

class AppDemoControl {
public:
    // The flags: a UI macro is being recorded; a demonstration runs; it was
    // started otherwise than as the in-store demonstration; it is the
    // in-store (unattended) one.
    static constexpr uint32_t kMacroRecording = 0x1;
    static constexpr uint32_t kDemoRunning = 0x4;
    static constexpr uint32_t kDemoOther = 0x8;
    static constexpr uint32_t kDemoInStore = 0x10;
    static constexpr int kInStoreMode = 1;

    explicit AppDemoControl(const DemoControlPorts& ports) : ports_(ports) {}

    // Plays the demo script `file` of the data folder, or with none the
    // demo of the current country's map (mode 1: the in-store
    // demonstration, marked for the next starts); false when it cannot
    // start (a route is being computed, nothing to play). stop ends it
    // (false when the player would not stop) and closes the screens above
    // the map.
    bool start(int mode, const std::string& file);
    bool stop();
    // The in-store demonstration of the current country's map.
    void startInStore() { start(kInStoreMode, {}); }
    // The demonstration's own data set: useDemoData puts favourites and
    // recent destinations over a new, empty demo database (the user's stay
    // untouched beside it); useMainData gives the user's back and deletes
    // the demo database. False when the switch could not be made.
    bool useDemoData();
    bool useMainData();

    uint32_t flags() const { return flags_; }
    bool running() const { return (flags_ & kDemoRunning) != 0; }
    // The idle time restarts the in-store demonstration: it runs as such
    // and no macro is being recorded.
    bool automaticApplies() const;
    void setRecording(bool on);
    // Marks a demonstration of the mode as running.
    void setRunning(int mode);

private:
    void markInStore(int country);
    // The map whose demonstration plays: the current country's.
    const MapFile* demoMap() const;

    DemoControlPorts ports_;
    uint32_t flags_ = 0;
};

}  // namespace korvel
