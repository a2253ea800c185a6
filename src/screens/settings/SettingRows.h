// Every row of the settings list in the order shown: its group, the key it
// edits, its caption, its kind, its fixed values with the text stored for
// each, its default and when it is shown. The lists that depend on the
// device (ports, speeds, light modes) or on another row (the speed alarm)
// are built by the list; the table says which they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// A value of a toggler row: its caption (a text of language table 6, or a
// literal when the number is 0) and the text stored for it.
struct SettingValue {
    int32_t caption = 0;
    const char* literal = nullptr;
    const char* stored = nullptr;
};

enum class SettingKind : uint8_t { Toggler, Action };

// When a row is shown.
enum class SettingVisibility : uint8_t {
    Always,
    // The program has a sound output and the device's own keys set the
    // volume ("HWVolumeControl" not "true").
    SoundWithoutHardwareVolume,
    // The backlight can be set and more than one light mode is offered.
    Backlight,
    // "DisableSoftKeyboard" is not "true".
    SoftKeyboard,
    // A map of country code 104 is available.
    UnsafeRoadsCountry,
    // "HideRadarAlertToggler" of the appearance is not "true".
    RadarToggler,
    Screensaver,
    // The device's power-off: the device profile's "EnableRestorePCSync" is "true".
    PowerOff,
    // The time-zone action: the device has none.
    Never,
};

// Rows whose values are built at run time.
enum class SettingValues : uint8_t { Fixed, LightModes, SpeedAlarm, GpsPorts, BaudRates };

struct SettingRow {
    int row = 0;
    // 1 to 9, the groups of the settings menu in order.
    int group = 0;
    // The key edited; null for actions and the GPS receiver's switch.
    const char* key = nullptr;
    int32_t caption = 0;
    SettingKind kind = SettingKind::Toggler;
    SettingValues source = SettingValues::Fixed;
    std::vector<SettingValue> values;
    // The settings store's default; null for rows without a key.
    const char* defaultValue = nullptr;
    SettingVisibility visibility = SettingVisibility::Always;
};

struct SettingGroup {
    int group = 0;
    const char* icon = nullptr;
    int32_t caption = 0;
};

// Row numbers the list treats specially.
enum SettingRowNumber : int {
    kRowSpeakerVolume = 1,
    kRowLightMode = 2,
    kRowLanguage = 3,
    kRowKeyboard = 4,
    kRowDistanceUnits = 5,
    kRowLaneAssistant = 6,
    kRowMapTemplates = 7,
    kRowFavouriteCategories = 8,
    kRowPoiGroups = 9,
    kRowRoutingMode = 10,
    kRowAvoidTolls = 11,
    kRowAdventureMode = 12,
    kRowBlockUnsafeRoads = 13,
    kRowTraffic = 14,
    kRowTrafficUpdateTime = 15,
    kRowSpeedAlarm = 16,
    kRowSpeedAlert = 17,
    kRowRadarAlert = 18,
    kRowTimeFormat = 19,
    kRowScreensaver = 20,
    kRowTimeZone = 21,
    kRowReset = 22,
    kRowPowerOff = 23,
    kRowGpsSwitch = 24,
    kRowGpsPort = 25,
    kRowBaudRate = 26,
    kRowCoordFormat = 27,
    kRowAlertImport = 28,
};

// The groups: 5 is traffic (only when offered), 6 safety (unless hidden).
constexpr int kTrafficGroup = 5;
constexpr int kSafetyGroup = 6;

const std::vector<SettingRow>& settingRows();
const std::vector<SettingGroup>& settingGroups();
// The row of that number, null for none.
const SettingRow* settingRow(int row);

// The group of the table (1 to 9) that a group number of the settings menu
// names: traffic takes a number only when it is offered, safety always.
int settingsGroupOfNumber(int number, bool trafficOffered);

// The light modes offered on a device class: "always_on" except on 27 and
// 31 to 36, "automatic" only on 27 and 34 to 36, and "system".
std::vector<SettingValue> lightModes(int deviceClass);

// Captions of the GPS ports: texts 110, 109 and 108 for -3, -2 and -1, the
// device path for a port of the device (else "COM-%d"), "Unknown!" below -3.
std::string gpsPortName(int32_t port, const std::string& devicePath);

}  // namespace korvel
