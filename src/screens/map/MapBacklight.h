// What the map screen's automatic light rule asks of the device's power
// manager: whether the user chose the automatic light, the flag that the
// backlight was let go (or is about to be), and holding it on or letting it
// go. The program implements it over its power manager; tests give their own.
#pragma once

namespace korvel {

class MapBacklight {
public:
    virtual ~MapBacklight() = default;
    // "LightMode" is "automatic": the map screen holds the light while a
    // maneuver comes and lets it go after one was passed.
    virtual bool automatic() const = 0;
    virtual bool released() const = 0;
    virtual void setReleased(bool released) = 0;
    // Holds the backlight on (true) or lets the system dim it.
    virtual void hold(bool on) = 0;
};

}  // namespace korvel
