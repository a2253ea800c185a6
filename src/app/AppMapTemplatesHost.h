// What the map template page and its chooser ask of the running program:
// the template settings and the map screen's view, day and night.
#pragma once

#include "screens/maps/MapTemplatesHost.h"

#include <functional>
#include <string>
#include <utility>

namespace korvel {

class AppEnvironment;
class MapDialog;
struct ScreensWing;
struct StoresWing;

class AppMapTemplatesHost : public MapTemplatesHost {
public:
    // The start template is the path of the template the settings choose
    // for the time of day, which the map screen loads back.
    AppMapTemplatesHost(StoresWing& stores, const ScreensWing& screens, const AppEnvironment& environment,
                        std::function<std::string()> startTemplate)
        : stores_(stores), screens_(screens), environment_(environment), startTemplate_(std::move(startTemplate)) {}

    // "DayMapTemplate" and "NightMapTemplate".
    std::string storedTemplate(bool night) override;
    void storeTemplate(bool night, const std::string& fileName) override;
    // "MapTemplateAutoToggle": only "true" switches by itself.
    bool automaticSwitch() override;
    void setAutomaticSwitch(bool on) override;
    // The map screen's day or night and its sun times.
    LightState lightState() override;
    // The chooser previews on the map screen's view, which gets its own
    // view and template back when the chooser goes.
    UIDialog* createChooser(bool night, DialogStack& stack) override;
    void applyTemplate() override;

private:
    MapDialog* mapScreen() const;

    StoresWing& stores_;
    const ScreensWing& screens_;
    const AppEnvironment& environment_;
    std::function<std::string()> startTemplate_;
};

}  // namespace korvel
