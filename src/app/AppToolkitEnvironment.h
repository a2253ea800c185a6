// The toolkit's environment in the running program: the current voice's
// direction, the device profile's keyboard and model, the OEM configuration
// and customisation table of the edition, the database's clock and the
// display settings. Installed by the start-up, removed by the shutdown.
#pragma once

#include "ui/ToolkitEnvironment.h"

namespace korvel {

class AppEnvironment;
class AppPlatform;
class AppStartUp;
struct PlatformWing;
struct StoresWing;

// The voices, configuration and customisation of the edition, the start-up
// that enables the screen, the device profile, the program's identity and
// the database with its settings.
struct ToolkitEnvironmentPorts {
    const PlatformWing& platform;
    const AppStartUp& startUp;
    const AppPlatform& program;
    const AppEnvironment& environment;
    const StoresWing& stores;
};

class AppToolkitEnvironment : public ToolkitEnvironment {
public:
    explicit AppToolkitEnvironment(const ToolkitEnvironmentPorts& ports) : ports_(ports) {}

    // The current voice's texts run right to left.
    bool rightToLeft() override;
    // Frames reach the display once the boot has built the map screen;
    // before, the event handler copies whole frames itself.
    bool screenOutputOn() override;
    // The device profile's "DisableSoftKeyboard" and
    // "SoftKeyboardStartsMinimized".
    bool softKeyboardDisabled() override;
    bool softKeyboardStartsMinimized() override;
    // The device profile maps letter keys to digits: "Alpha2NumericMap".
    bool phoneKeypadOnLetterKeyboard() override;
    int deviceModel() override;
    // The OEM configuration: its "AdditionalStrings" values, the dialogs'
    // header text "Dialog"/"HeaderText" that replaces every title, the
    // menu items its "DisabledButtons" hide and the list dialogs' named
    // values "KineticListFilter"/"ListDialogs".
    bool oemValue(const char* section, const char* key, const char* subkey, std::string& value) override;
    bool titleOverride(std::string& title) override;
    std::vector<std::pair<std::string, std::string>> hiddenMenuItems() override;
    bool namedConfigValue(const std::string& name, std::string& value) override;
    bool customisationText(int entry, std::string& text) override;
    std::string applicationName() override;
    // The database's local clock, "H:MM" or "H:MM AM".
    bool clockText(bool twelveHour, std::string& text) override;
    // "DistanceUnits", "CoordFormat", "TimeFormat" ("12h"), "Lang",
    // "Keyboard" ("abc", "qwerty", else the phone keypad) and
    // "RequestInternetAuth" ("true").
    std::string distanceUnits() override;
    std::string coordinateFormat() override;
    bool twelveHourClock() override;
    int32_t language() override;
    KeyboardLayout keyboardLayout() override;
    bool asksBeforeGoingOnline() override;

private:
    ToolkitEnvironmentPorts ports_;
};

}  // namespace korvel
