// The settings' defaults, apart from the store: a program that reads them
// without a settings database (the tools) links no database code.
#include "storage/SettingsStore.h"

namespace korvel {

// Looks a key up in one fixed table of default settings, comparing names exactly, and answers a
// copy of its text. The same table fills a new settings table, adds missing rows to an existing
// one when a store is constructed, and supplies the fallback for numbers outside their range.
std::optional<std::string> SettingsStore::defaultValue(std::string_view key) {
    for (const DefaultSetting& d : defaults()) {
        if (key == d.key) return std::string(d.value);
    }
    // No value means the key is not in the table; a key such as WorldX, whose default is an empty
    // text, answers that empty text instead.
    return std::nullopt;
}

const std::vector<SettingsStore::DefaultSetting>& SettingsStore::defaults() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The last field tells that the value goes into SQL as a bare number, so such a value
    // must be a valid number literal; the others are quoted as texts.
    static const std::vector<DefaultSetting> kDefaults = {
        {"SpeakerVolume", "4", false},
        {"LightMode", "always_on", false},
        {"Lang", "0", false},
        {"Keyboard", "abc", false},
        {"DistanceUnits", "kph", false},
        {"TimeFormat", "24h", false},
        {"MapControlButtonsOn", "false", false},
        {"MapTemplate", "default.xml", false},
        {"MapTemplateAutoToggle", "false", false},
        {"DayMapTemplate", "default.xml", false},
        {"NightMapTemplate", "night.xml", false},
        {"RoutingMode", "fastest", false},
        {"AvoidTolls", "false", false},
        {"BlockUnsafeRoads", "true", false},
        {"AdventureMode", "false", false},
        {"LaneAssistant", "detailed", false},
        {"Traffic", "false", false},
        {"TrafficUpdateTime", "0", false},
        {"SpeedAlarm", "0", false},
        {"SpeedAlert", "visual", false},
        {"RadarAlert", "true", false},
        {"LastGpsPort", "-1", false},
        {"LastGpsBaudRate", "57600", false},
        {"CoordFormat", "DDD", false},
        {"ScaleOn", "true", false},
        {"FullScreenOn", "true", false},
        {"MapRotationOn", "true", false},
        {"SnapOn", "true", false},
        {"DemoRoutingOn", "true", false},
        {"ShowLegalInfo", "true", false},
        {"ShowPrivacyStatement", "true", false},
        {"VoiceFile", "VoxaEN.zbi", false},
        {"RoutingLimitSpeed", "0", false},
        {"PNDCommEnable", "false", false},
        {"WorldX", "", false},
        {"WorldY", "", false},
        {"ScaleFactor", "16", false},
        {"DestinationX", "", false},
        {"DestinationY", "", false},
        {"DestinationName", "", false},
        {"HomeX", "0", true},
        {"HomeY", "0", true},
        {"ActivePackage", "ZQ-EUR-PRT-*-*.*", false},
        {"WindowMode", "fullscreen", false},
        {"WindowSize", "800x600", false},
        {"Screensaver", "true", false},
        {"FreeRoadTogglerSet", "Speed Hour", false},
        {"NavigationTogglerSet", "TimeDestination DistanceDestination", false},
        {"AdventureNavigationTogglerSet", "Altitude TravelledDistance", false},
        {"RequestInternetAuth", "true", false},
    };
    return kDefaults;
}

}  // namespace korvel
