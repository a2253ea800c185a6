// The toolkit's environment for tests: the layout direction, keyboard
// switches, device model, OEM values, title override, customisation texts
// and display settings a test sets (by their settings keys), and a fixed
// clock. Everything else answers as a device without a profile or an
// OEM configuration; a test derives from it to stub more.
#pragma once

#include "ui/ToolkitEnvironment.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

class FakeToolkitEnvironment : public ToolkitEnvironment {
public:
    bool rightToLeft() override;
    bool screenOutputOn() override;
    bool softKeyboardDisabled() override;
    bool softKeyboardStartsMinimized() override;
    bool phoneKeypadOnLetterKeyboard() override;
    int deviceModel() override;
    bool oemValue(const char* section, const char* key, const char* subkey, std::string& value) override;
    bool titleOverride(std::string& title) override;
    bool customisationText(int entry, std::string& text) override;
    std::string applicationName() override;
    std::vector<std::pair<std::string, std::string>> hiddenMenuItems() override;
    bool namedConfigValue(const std::string& name, std::string& value) override;
    bool clockText(bool twelveHour, std::string& text) override;
    // Read from `settings` by the program's keys ("DistanceUnits",
    // "CoordFormat", "TimeFormat", "Lang", "Keyboard",
    // "RequestInternetAuth") with the program's rules.
    std::string distanceUnits() override;
    std::string coordinateFormat() override;
    bool twelveHourClock() override;
    int32_t language() override;
    KeyboardLayout keyboardLayout() override;
    bool asksBeforeGoingOnline() override;

    bool rtl = false;
    bool keyboardDisabled = false;
    bool keypad = false;
    int model = 0;
    // "section/key/subkey" to value.
    std::map<std::string, std::string> oem;
    std::string title;
    std::map<int, std::string> customisation;
    std::map<std::string, std::string> settings;

private:
    std::string setting(const std::string& name) const;
};

}  // namespace korvel::test
