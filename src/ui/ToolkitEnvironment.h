// The environment the toolkit lays out, draws and reads input in: the
// layout direction, the device's keyboard and model, the edition's texts
// and configuration, the clock and the display settings the user chose.
// It describes the device and the language, which are the same for every
// screen, so the program installs one for the process at start, before any
// screen is made. What the toolkit asks the program to do goes through the
// dialog stack's host (StackHost).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel {

// The on-screen keyboard the user chose.
enum class KeyboardLayout { Letters, Qwerty, Phone };
// The layout a "Keyboard" setting names: "abc" letters, "qwerty", anything
// else the phone keypad.
KeyboardLayout keyboardLayoutOf(std::string_view setting);

class ToolkitEnvironment {
public:
    virtual ~ToolkitEnvironment() = default;

    // The current language's texts run right to left.
    virtual bool rightToLeft() = 0;
    // Whether the frame may be copied to the display at all.
    virtual bool screenOutputOn() = 0;
    // Device profile switches of the on-screen keyboard.
    virtual bool softKeyboardDisabled() = 0;
    virtual bool softKeyboardStartsMinimized() = 0;
    // Whether the device has a phone keypad laid over a letter keyboard.
    virtual bool phoneKeypadOnLetterKeyboard() = 0;
    // The device model code of the profile (0 for none).
    virtual int deviceModel() = 0;
    // The OEM configuration's value of section/key/subkey; false when the
    // configuration or the value is absent.
    virtual bool oemValue(const char* section, const char* key, const char* subkey, std::string& value) = 0;
    // The application-wide title override; false when none is set.
    virtual bool titleOverride(std::string& title) = 0;
    // A string entry of the customisation table; false when missing or not text.
    virtual bool customisationText(int entry, std::string& text) = 0;
    // The edition's own name ("" for none).
    virtual std::string applicationName() = 0;
    // The configured hidden menu items as (menu class name, icon name).
    virtual std::vector<std::pair<std::string, std::string>> hiddenMenuItems() = 0;
    // The value of the first entry of the OEM configuration's list of named
    // values with this name and a value that is not empty; false for none.
    virtual bool namedConfigValue(const std::string& name, std::string& value) = 0;
    // The clock text of the application; false when the clock query fails.
    virtual bool clockText(bool twelveHour, std::string& text) = 0;

    // The user's display settings: the distance units as the formatters
    // take them ("kph" metric, "mph" imperial, "" unset), the coordinate
    // format as they take it ("DMM", "DMS", "" for decimal degrees), the
    // 12-hour clock, the language's number, the on-screen keyboard, and
    // whether going online asks first.
    virtual std::string distanceUnits() = 0;
    virtual std::string coordinateFormat() = 0;
    virtual bool twelveHourClock() = 0;
    virtual int32_t language() = 0;
    virtual KeyboardLayout keyboardLayout() = 0;
    virtual bool asksBeforeGoingOnline() = 0;
};

// The installed environment; asking for it while none is installed aborts.
ToolkitEnvironment& toolkitEnvironment();
// Installs an environment (not owned); null removes it.
void setToolkitEnvironment(ToolkitEnvironment* environment);
// Removes the environment when it is the installed one.
void removeToolkitEnvironment(const ToolkitEnvironment* environment);

}  // namespace korvel
