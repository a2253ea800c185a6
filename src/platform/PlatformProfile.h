// The device profile: the INI file that describes the device the program
// runs on and the device model code. The device's own file has a common
// section "Settings" and a section named after the device (its OEM string),
// whose "GPS." and "Power." entries are numbers of that device and whose
// "Key." entries are its key bindings. Names compare without letter case.
#pragma once

#include "platform/KeyBindings.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace korvel::platform {

class PlatformProfile {
public:
    // Reads "[Section]" headers and "name=value" lines (';' and '#' start
    // comments); false when the file cannot be read, leaving the profile as it was.
    bool load(const std::string& path);
    // Reads the text of the device's profile file (its reader makes sure
    // it is a regular file of a sensible size): "Settings", then the section of the
    // device's OEM string ("OemInfo" of Settings, else the machine's product
    // name). A section's entries run from the line after its header to the
    // first blank line, line without "=", or line with "[" before "="; a
    // value of the device section hides the same key of Settings. True
    // when both sections were read (Settings alone still serves text()).
    bool readDevice(std::string_view file);
    bool loaded() const { return loaded_; }
    // The section name of the device.
    const std::string& oemInfo() const { return oemInfo_; }
    // The system's platform: "Platform" of the profile, else "Linux".
    std::string platformName() const;
    KeyBindings& keyBindings() { return keyBindings_; }

    // The value of "Section.name"; empty when missing.
    // Two keys of device profiles are read by nothing here, for they switch
    // what a Linux machine does not have: "DisableSpKeyboardQuirks" turns
    // off the input quirks of a phone's system keyboard and
    // "DisableNumericMode" its numeric input mode, while this program draws
    // its own keyboard and each screen chooses that keyboard's mode.
    std::string text(std::string_view key) const;
    bool has(std::string_view key) const;
    // The value read as a decimal, `fallback` when missing or not a number.
    int32_t number(std::string_view key, int32_t fallback) const;
    // True when the value is "true" in any case.
    bool isTrue(std::string_view key) const;

    // The receiver's own port and rate: "GPS.Port" and "GPS.Baud", -1 when missing.
    int32_t gpsPort() const { return number("GPS.Port", -1); }
    int32_t gpsBaudRate() const { return number("GPS.Baud", -1); }

    int modelCode() const { return modelCode_; }
    void setModelCode(int code) { modelCode_ = code; }

private:
    // Orders names without letter case.
    struct FoldedLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Values = std::map<std::string, std::string, FoldedLess>;

    Values values_;
    KeyBindings keyBindings_;
    std::string oemInfo_;
    bool loaded_ = false;
    int modelCode_ = 0;
};

}  // namespace korvel::platform
