/*
 * Translates between the map screen's values and the text entries of the settings store: numbers
 * become decimals, switches become words and field lists become space-separated names. A reader
 * and the writer of the same value share a key, so a change to a key or format has to be made on
 * both sides. Missing entries turn into neutral values at the reader. Country changes and
 * locations bypass the store and go to the event queue and the POI host.
 */
#include "app/AppMapScreenHost.h"

#include "app/AppSettings.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "core/events/AppEvents.h"
#include "screens/poi/PoiHost.h"

namespace korvel {

namespace {

// Context leaves the switch for the final return, so a value outside the enumeration also gets a
// usable key.
const char* fieldSetKey(HudFieldSet set) {
    switch (set) {
        case HudFieldSet::FreeRoad:
            return "FreeRoadTogglerSet";
        case HudFieldSet::Navigation:
            return "NavigationTogglerSet";
        case HudFieldSet::AdventureNavigation:
            return "AdventureNavigationTogglerSet";
        case HudFieldSet::Context:
            break;
    }
    return "ContextTogglerSet";
}

// A coordinate stored as its decimal; the unset value when missing.
int32_t coordinate(const StoresWing& stores, const char* key) {
    return settingNumber(stores, key).value_or(kUnsetCoordinate);
}

// Two separate entries, x first; a reader has to cope with one being present without the other.
void storePoint(StoresWing& stores, const char* keyX, const char* keyY, MapPoint point) {
    storeSetting(stores, keyX, std::to_string(point.x));
    storeSetting(stores, keyY, std::to_string(point.y));
}

}  // namespace

StoredMapView AppMapScreenHost::storedView() {
    StoredMapView view;
    view.centre = {coordinate(stores_, "WorldX"), coordinate(stores_, "WorldY")};
    // A missing scale reads as 0, and each coordinate falls back on its own.
    view.scale = float(settingNumber(stores_, "ScaleFactor").value_or(0));
    return view;
}

void AppMapScreenHost::storeView(const StoredMapView& view) {
    storePoint(stores_, "WorldX", "WorldY", view.centre);
    // The fraction is cut off: 2.9 is stored as "2", and a scale below 1 reads back as 0, just
    // like a missing one.
    storeSetting(stores_, "ScaleFactor", std::to_string(int(view.scale)));
}

void AppMapScreenHost::storeRouteOrigin(MapPoint origin) {
    storePoint(stores_, "OriginX", "OriginY", origin);
}

// The names are stored in one text, separated by spaces.
std::vector<std::string> AppMapScreenHost::shownFields(HudFieldSet set) {
    const std::string text = settingText(stores_, fieldSetKey(set));
    std::vector<std::string> names;
    for (size_t start = 0; start < text.size();) {
        // Without a further space, find gives npos and min turns it into the text's end. "A  B"
        // yields "A", skips the empty piece between the two spaces, then yields "B".
        const size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

void AppMapScreenHost::storeShownFields(HudFieldSet set, const std::vector<std::string>& names) {
    std::string text;
    // A name must not contain a space, or shownFields would read it back as two.
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    storeSetting(stores_, fieldSetKey(set), text);
}

bool AppMapScreenHost::simplifiedLanes() {
    // Any other text, a missing entry included, means detailed lanes.
    return settingText(stores_, "LaneAssistant") == "simplified";
}

void AppMapScreenHost::setSimplifiedLanes(bool simplified) {
    storeSetting(stores_, "LaneAssistant", simplified ? "simplified" : "detailed");
}

bool AppMapScreenHost::automaticLight() {
    return settingText(stores_, "LightMode") == "automatic";
}

int AppMapScreenHost::speakerVolume() {
    // -1 tells the caller that no volume is stored.
    return settingNumber(stores_, "SpeakerVolume").value_or(-1);
}

void AppMapScreenHost::setSpeakerVolume(int level) {
    storeSetting(stores_, "SpeakerVolume", std::to_string(level));
}

RouteChoices AppMapScreenHost::routeChoices() {
    return {settingText(stores_, "RoutingMode"), settingText(stores_, "AvoidTolls") == "true"};
}

void AppMapScreenHost::storeRouteChoices(const RouteChoices& choices) {
    storeSetting(stores_, "RoutingMode", choices.mode);
    storeSetting(stores_, "AvoidTolls", choices.avoidTolls ? "true" : "false");
}

void AppMapScreenHost::countryChanged(uint16_t country) {
    ui_.postAppEvent(kEventCountryChanged, intptr_t(country));
}

void AppMapScreenHost::sendLocation(const std::string& name, MapPoint place) {
    poi_.sendLocation(name, place);
}

}  // namespace korvel
