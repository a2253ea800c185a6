// What the settings pages ask of the program beyond the device: the effects
// of confirmed navigation settings, the speed-camera import, the UI macro
// recording and the resets.
#pragma once

#include "screens/menus/MenuHost.h"

#include <cstdint>
#include <functional>
#include <string>

namespace korvel {

class DeviceSettingsHost;

class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    // The application's UI macro state bits (1 recording, 4 paused, 16 playing).
    virtual uint32_t macroState() = 0;
    // Starts or ends the recording of a UI macro; it starts once the stack
    // is back at the map.
    virtual void setMacroRecording(bool on) = 0;

    // Effects of confirmed settings, each after its key was written.
    virtual void refreshGuidance() = 0;
    virtual void readLaneAssistant() = 0;
    // The adventure mode (no roads: straight lines) is on or off; the other
    // routing options the route finder reads from the settings when it
    // routes. applyRouteSettings: the map screen's route settings apply.
    virtual void setAdventureMode(bool on) = 0;
    virtual bool adventureMode() = 0;
    virtual void applyRouteSettings() = 0;
    virtual void loadCurrentCountryAlerts() = 0;
    virtual void setTraffic(bool on, int32_t periodSeconds) = 0;
    // The speed-camera store: whether it is open (or could be created), the
    // folder of import files, the file chooser of an import (false when
    // there is none) and the import of one file.
    virtual bool alertStoreReady() = 0;
    virtual std::string speedcamsFolder() = 0;
    virtual bool chooseAlertFile(std::function<void(const std::string&)> onChosen) = 0;
    virtual void importAlertFile(const std::string& path) = 0;
    // Every setting back to its default.
    virtual void resetSettings() = 0;
    // Every start-up notice comes again at the next start (`again`), or
    // only the start-up wizard stays away; stored at once.
    virtual void resetStartupNotices(bool again) = 0;
};

// What the settings pages are built with: the menu host, the settings'
// effects, the device, and the stack they are shown on.
struct SettingsContext {
    MenuHost& host;
    SettingsHost& settings;
    DeviceSettingsHost& device;
    DialogStack& stack;
};

}  // namespace korvel
