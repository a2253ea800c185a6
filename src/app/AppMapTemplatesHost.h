// What the map template page and its chooser ask of the running program:
// the template settings and the map screen's view, day and night.
#pragma once

#include "screens/maps/MapTemplatesHost.h"

namespace korvel {

class Application;
class MapDialog;

class AppMapTemplatesHost : public MapTemplatesHost {
public:
    explicit AppMapTemplatesHost(Application& app) : app_(app) {}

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

    Application& app_;
};

}  // namespace korvel
