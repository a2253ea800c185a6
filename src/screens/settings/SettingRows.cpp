/*
 * Holds the tables behind the settings pages, which tie each row to its group, key, values and
 * default, and the small rules that go with them. Both tables are built on first use and then
 * shared unchanged, so a pointer from settingRow() stays good while the program runs. Rows are
 * found by position and not by a search, so the order of the table and the row numbers have to
 * change together. The other functions work from their arguments: group numbers of the menu, light
 * modes and port captions.
 */
#include "screens/settings/SettingRows.h"

#include "core/text/LanguageTable.h"

namespace korvel {
namespace {

using V = SettingValue;
using K = SettingKind;
using S = SettingValues;
using W = SettingVisibility;

constexpr int kLanguageTable = 6;

// For rows that list "true" before "false" under the captions 180 and 181. A row with another
// order or other captions writes out its own pair, as AdventureMode does with "false" first.
const V kOnOff[] = {{180, nullptr, "true"}, {181, nullptr, "false"}};

std::vector<SettingRow> buildRows() {
    const std::vector<V> onOff(std::begin(kOnOff), std::end(kOnOff));
    // The rows must follow the numbers of SettingRowNumber without a gap, because settingRow()
    // reads row n at index n - 1. A row put in the middle means renumbering all the constants
    // after it. Rows whose source is not Fixed leave their values empty here, since those are made
    // at run time, but still name the default as stored text, such as "57600" for the baud rate.
    return {
        {kRowSpeakerVolume,
         1,
         "SpeakerVolume",
         63,
         K::Toggler,
         S::Fixed,
         {{181, nullptr, "0"}, {0, "1", "1"}, {0, "2", "2"}, {0, "3", "3"}, {0, "4", "4"}, {0, "5", "5"}},
         "4",
         W::SoundWithoutHardwareVolume},
        {kRowLightMode, 1, "LightMode", 64, K::Toggler, S::LightModes, {}, "always_on", W::Backlight},
        {kRowLanguage, 2, nullptr, 65, K::Action, S::Fixed, {}, nullptr, W::Always},
        {kRowKeyboard,
         2,
         "Keyboard",
         147,
         K::Toggler,
         S::Fixed,
         {{0, "ABC", "abc"}, {0, "QWERTY", "qwerty"}},
         "abc",
         W::SoftKeyboard},
        {kRowDistanceUnits,
         2,
         "DistanceUnits",
         67,
         K::Toggler,
         S::Fixed,
         {{187, nullptr, "kph"}, {188, nullptr, "mph"}},
         "kph",
         W::Always},
        {kRowLaneAssistant,
         3,
         "LaneAssistant",
         585,
         K::Toggler,
         S::Fixed,
         {{568, nullptr, "detailed"}, {569, nullptr, "simplified"}},
         "detailed",
         W::Always},
        {kRowMapTemplates, 3, nullptr, 66, K::Action, S::Fixed, {}, nullptr, W::Always},
        {kRowFavouriteCategories, 3, nullptr, 23, K::Action, S::Fixed, {}, nullptr, W::Always},
        {kRowPoiGroups, 3, nullptr, 13, K::Action, S::Fixed, {}, nullptr, W::Always},
        {kRowRoutingMode,
         4,
         "RoutingMode",
         71,
         K::Toggler,
         S::Fixed,
         {{88, nullptr, "fastest"}, {89, nullptr, "shortest"}, {91, nullptr, "pedestrian"}},
         "fastest",
         W::Always},
        // Shown inverted: the row says whether toll roads may be used.
        {kRowAvoidTolls,
         4,
         "AvoidTolls",
         92,
         K::Toggler,
         S::Fixed,
         {{184, nullptr, "false"}, {182, nullptr, "true"}},
         "false",
         W::Always},
        {kRowAdventureMode,
         4,
         "AdventureMode",
         375,
         K::Toggler,
         S::Fixed,
         {{181, nullptr, "false"}, {180, nullptr, "true"}},
         "false",
         W::Always},
        {kRowBlockUnsafeRoads,
         4,
         "BlockUnsafeRoads",
         422,
         K::Toggler,
         S::Fixed,
         {{183, nullptr, "false"}, {182, nullptr, "true"}},
         "true",
         W::UnsafeRoadsCountry},
        {kRowTraffic, kTrafficGroup, "Traffic", 292, K::Toggler, S::Fixed, onOff, "false", W::Always},
        {kRowTrafficUpdateTime,
         kTrafficGroup,
         "TrafficUpdateTime",
         293,
         K::Toggler,
         S::Fixed,
         {{0, "Manual", "0"},
          {0, "10m", "10"},
          {0, "20m", "20"},
          {0, "30m", "30"},
          {0, "40m", "40"},
          {0, "50m", "50"},
          {0, "60m", "60"}},
         "0",
         W::Always},
        {kRowSpeedAlarm, kSafetyGroup, "SpeedAlarm", 166, K::Toggler, S::SpeedAlarm, {}, "0", W::Always},
        {kRowSpeedAlert,
         kSafetyGroup,
         "SpeedAlert",
         167,
         K::Toggler,
         S::Fixed,
         {{185, nullptr, "visual"}, {186, nullptr, "audio_visual"}, {181, nullptr, "off"}},
         "visual",
         W::Always},
        {kRowRadarAlert, kSafetyGroup, "RadarAlert", 168, K::Toggler, S::Fixed, onOff, "true", W::RadarToggler},
        {kRowTimeFormat,
         7,
         "TimeFormat",
         143,
         K::Toggler,
         S::Fixed,
         {{0, "24H", "24h"}, {0, "12H", "12h"}},
         "24h",
         W::Always},
        {kRowScreensaver, 7, "Screensaver", 523, K::Toggler, S::Fixed, onOff, "true", W::Screensaver},
        {kRowTimeZone, 7, nullptr, 265, K::Action, S::Fixed, {}, nullptr, W::Never},
        {kRowReset, 7, nullptr, 245, K::Action, S::Fixed, {}, nullptr, W::Always},
        {kRowPowerOff, 7, nullptr, 588, K::Action, S::Fixed, {}, nullptr, W::PowerOff},
        {kRowGpsSwitch, 8, nullptr, 54, K::Toggler, S::Fixed, onOff, nullptr, W::Always},
        {kRowGpsPort, 8, "LastGpsPort", 107, K::Toggler, S::GpsPorts, {}, "-1", W::Always},
        {kRowBaudRate, 8, "LastGpsBaudRate", 111, K::Toggler, S::BaudRates, {}, "57600", W::Always},
        {kRowCoordFormat,
         8,
         "CoordFormat",
         148,
         K::Toggler,
         S::Fixed,
         {{0, "DDD", "DDD"}, {0, "DMM", "DMM"}, {0, "DMS", "DMS"}},
         "DDD",
         W::Always},
        {kRowAlertImport, 9, nullptr, 229, K::Action, S::Fixed, {}, nullptr, W::Always},
    };
}

}  // namespace

const std::vector<SettingRow>& settingRows() {
    // A local static is built at the first call, so other code can ask for the rows even while its
    // own statics are being set up.
    static const std::vector<SettingRow> rows = buildRows();
    return rows;
}

// The speed cameras' group shows a camera: the recents' books there would
// send the user to the wrong place.
const std::vector<SettingGroup>& settingGroups() {
    // The group numbers run from 1 without a gap, in table order. The settings menu uses the
    // number less one as an index into its rows and counts its entries along this order, so a
    // moved or missing group would upset both.
    static const std::vector<SettingGroup> groups = {
        {1, "wrench", 139},           {2, "text_code_cplusplus", 142},
        {3, "palette2", 140},         {4, "gears", 71},
        {5, "traffic_settings", 291}, {6, "warning", 141},
        {7, "system", 164},           {8, "compass", 54},
        {9, "speed_cameras", 209},
    };
    return groups;
}

const SettingRow* settingRow(int row) {
    const std::vector<SettingRow>& rows = settingRows();
    // Row 14 is read at index 13, the Traffic row. Row 0, negative numbers and anything above the
    // 28 rows give null; the sign is checked before the cast, which would turn a negative number
    // into a huge one.
    return row >= 1 && size_t(row) <= rows.size() ? &rows[size_t(row) - 1] : nullptr;
}

int settingsGroupOfNumber(int number, bool trafficOffered) {
    // Menu numbers start at 0. Number 3 is group 4 in either case, but number 4 is group 5 with
    // traffic and group 6 without it. Without traffic the last group, 9, is therefore number 7.
    // The number is not checked against the table, so the caller must pass one that the menu gave
    // out.
    if (number < kTrafficGroup - 1 || trafficOffered) return number + 1;
    return number + 2;
}

std::vector<SettingValue> lightModes(int deviceClass) {
    std::vector<SettingValue> modes;
    // Class 30 gets "always_on" and "system", class 27 and class 35 get "automatic" and "system",
    // and class 33 gets "system" alone. The list is thus never empty, and its order is the order
    // of the pushes.
    if (deviceClass != 27 && (deviceClass < 31 || deviceClass > 36)) modes.push_back({162, nullptr, "always_on"});
    if (deviceClass == 27 || (deviceClass >= 34 && deviceClass <= 36)) modes.push_back({163, nullptr, "automatic"});
    modes.push_back({164, nullptr, "system"});
    return modes;
}

std::string gpsPortName(int32_t port, const std::string& devicePath) {
    // The three automatic entries are settled by number alone, and a device path passed with them
    // is ignored.
    switch (port) {
        case -3:
            return getString(110, kLanguageTable);
        case -2:
            return getString(109, kLanguageTable);
        case -1:
            return getString(108, kLanguageTable);
        default:
            break;
    }
    // Tested before the path, so a port below -3 is "Unknown!" even when it comes with one. Port 3
    // without a path gives "COM-3".
    if (port < -3) return "Unknown!";
    return devicePath.empty() ? "COM-" + std::to_string(port) : devicePath;
}

}  // namespace korvel
