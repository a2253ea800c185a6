// The device profile: the INI file that describes the device the program
// runs on ("[GPS]" entries become "GPS.<name>") and the device model code.
#pragma once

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

    // The value of "Section.name"; empty when missing.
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
    std::map<std::string, std::string, std::less<>> values_;
    int modelCode_ = 0;
};

}  // namespace korvel::platform
