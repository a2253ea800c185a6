#include "app/AppMapScreenHost.h"

#include "app/AppSettings.h"
#include "app/Application.h"
#include "core/events/AppEvents.h"
#include "screens/poi/PoiHost.h"

namespace korvel {

namespace {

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
int32_t coordinate(const Application& app, const char* key) {
    return settingNumber(app, key).value_or(kUnsetCoordinate);
}

void storePoint(Application& app, const char* keyX, const char* keyY, MapPoint point) {
    storeSetting(app, keyX, std::to_string(point.x));
    storeSetting(app, keyY, std::to_string(point.y));
}

}  // namespace

StoredMapView AppMapScreenHost::storedView() {
    StoredMapView view;
    view.centre = {coordinate(app_, "WorldX"), coordinate(app_, "WorldY")};
    view.scale = float(settingNumber(app_, "ScaleFactor").value_or(0));
    return view;
}

void AppMapScreenHost::storeView(const StoredMapView& view) {
    storePoint(app_, "WorldX", "WorldY", view.centre);
    storeSetting(app_, "ScaleFactor", std::to_string(int(view.scale)));
}

void AppMapScreenHost::storeRouteOrigin(MapPoint origin) {
    storePoint(app_, "OriginX", "OriginY", origin);
}

// The names are stored in one text, separated by spaces.
std::vector<std::string> AppMapScreenHost::shownFields(HudFieldSet set) {
    const std::string text = settingText(app_, fieldSetKey(set));
    std::vector<std::string> names;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

void AppMapScreenHost::storeShownFields(HudFieldSet set, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    storeSetting(app_, fieldSetKey(set), text);
}

bool AppMapScreenHost::simplifiedLanes() {
    return settingText(app_, "LaneAssistant") == "simplified";
}

void AppMapScreenHost::setSimplifiedLanes(bool simplified) {
    storeSetting(app_, "LaneAssistant", simplified ? "simplified" : "detailed");
}

bool AppMapScreenHost::automaticLight() {
    return settingText(app_, "LightMode") == "automatic";
}

int AppMapScreenHost::speakerVolume() {
    return settingNumber(app_, "SpeakerVolume").value_or(-1);
}

void AppMapScreenHost::setSpeakerVolume(int level) {
    storeSetting(app_, "SpeakerVolume", std::to_string(level));
}

RouteChoices AppMapScreenHost::routeChoices() {
    return {settingText(app_, "RoutingMode"), settingText(app_, "AvoidTolls") == "true"};
}

void AppMapScreenHost::storeRouteChoices(const RouteChoices& choices) {
    storeSetting(app_, "RoutingMode", choices.mode);
    storeSetting(app_, "AvoidTolls", choices.avoidTolls ? "true" : "false");
}

void AppMapScreenHost::countryChanged(uint16_t country) {
    app_.postAppEvent(kEventCountryChanged, intptr_t(country));
}

void AppMapScreenHost::sendLocation(const std::string& name, MapPoint place) {
    app_.poi().sendLocation(name, place);
}

}  // namespace korvel
