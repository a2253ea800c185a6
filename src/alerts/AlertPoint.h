// The records of the speed-camera store: one loaded alert, one alert being
// imported, and the codes of the alert type names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

inline constexpr uint16_t kNoAlertCountry = 65535;
inline constexpr int kMaxLoadedAlerts = 10000;
// World units per metre, for alert ranges and distances.
inline constexpr double kUnitsPerMetre = 5.3995680809;

// One alert of the current country.
struct AlertPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t rangeSquared = 0;  // range in world units, squared
    int16_t speed = 0;         // as stored: km/h or mph of the source
    int16_t heading = 0;       // degrees; -1 for any direction
    uint16_t type = 0;
    int32_t dirX = 0;  // heading vector x 4096 (filled when heading >= 0)
    int32_t dirY = 0;
    int32_t distanceSquared = 0;  // written by the warning check
};

// One alert of an import file.
struct AlertImportRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t range = 0;  // metres
    int16_t speed = 0;
    int16_t heading = -1;
    std::string name;
    std::string description;
    std::string distanceUnits;
    std::string speedUnits;
    std::string type;
    double lon = 0;
    double lat = 0;
    uint16_t countryCode = 0;
};

// The code of a type name ("fixed" 8, "trigger_f" 1, ...); 0 for others.
uint16_t alertTypeCode(std::string_view name);

// The range of an alert without one: 200 m below 60, else 500 m.
inline int32_t defaultAlertRange(int speed) {
    return speed < 60 ? 200 : 500;
}

}  // namespace korvel
