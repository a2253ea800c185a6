// What the map template page and its chooser ask of the running program:
// the templates the settings store for the day and the night, the switch
// that changes between them at sunrise and sunset, the map screen's day and
// night state, the chooser with its live preview, and the map taking up the
// template the settings choose. The program implements every hook.
#pragma once

#include <string>

namespace korvel {

class DialogStack;
class UIDialog;

// The map screen's day and night state and the times of the next switches
// as texts; both texts are empty when the times are not known.
struct LightState {
    bool night = false;
    std::string dayStart;
    std::string nightStart;
};

class MapTemplatesHost {
public:
    virtual ~MapTemplatesHost() = default;

    // The template file stored for the night (else the day); "" when none.
    virtual std::string storedTemplate(bool night) = 0;
    virtual void storeTemplate(bool night, const std::string& fileName) = 0;
    // The map changes between the day and the night template by itself.
    virtual bool automaticSwitch() = 0;
    virtual void setAutomaticSwitch(bool on) = 0;
    virtual LightState lightState() = 0;
    // The chooser of the night (else the day) template, shown on the
    // stack and owned by the caller; null when there is none.
    virtual UIDialog* createChooser(bool night, DialogStack& stack) = 0;
    // The map takes the template of the time of day the settings choose.
    virtual void applyTemplate() = 0;
};

}  // namespace korvel
