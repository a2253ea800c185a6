#include "app/AppMapTemplatesHost.h"

#include "app/AppMapScreen.h"
#include "app/Application.h"
#include "core/config/AppEnvironment.h"
#include "mapview/MapView.h"
#include "screens/map/MapDialog.h"
#include "screens/map/MapPane.h"
#include "screens/maps/MapTemplatesListDialog.h"
#include "storage/SettingsStore.h"
#include "ui/DialogStack.h"

namespace korvel {

namespace {

const char* templateKey(bool night) {
    return night ? "NightMapTemplate" : "DayMapTemplate";
}

}  // namespace

MapDialog* AppMapTemplatesHost::mapScreen() const {
    return dynamic_cast<MapDialog*>(app_.screens.mapScreen);
}

std::string AppMapTemplatesHost::setting(const char* key) const {
    const std::optional<std::string> value = app_.stores.settings ? app_.stores.settings->find(key) : std::nullopt;
    return value.value_or(std::string());
}

void AppMapTemplatesHost::store(const char* key, const std::string& value) {
    if (app_.stores.settings) app_.stores.settings->setSetting(key, value);
}

std::string AppMapTemplatesHost::storedTemplate(bool night) {
    return setting(templateKey(night));
}

void AppMapTemplatesHost::storeTemplate(bool night, const std::string& fileName) {
    store(templateKey(night), fileName);
}

bool AppMapTemplatesHost::automaticSwitch() {
    return setting("MapTemplateAutoToggle") == "true";
}

void AppMapTemplatesHost::setAutomaticSwitch(bool on) {
    store("MapTemplateAutoToggle", on ? "true" : "false");
}

LightState AppMapTemplatesHost::lightState() {
    const MapDialog* map = mapScreen();
    return map != nullptr ? map->lightState() : LightState{};
}

UIDialog* AppMapTemplatesHost::createChooser(bool night, DialogStack& stack) {
    MapDialog* screen = mapScreen();
    MapView* view = screen != nullptr ? &screen->mapView() : nullptr;
    Application& app = app_;
    return new MapTemplatesListDialog(*this, stack, night, view, joinPath(app_.environment.rootFolder, "templates"),
                                      [&app, &stack] {
                                          auto* map = dynamic_cast<MapDialog*>(app.screens.mapScreen);
                                          if (map == nullptr) return;
                                          // The template of the time of day, as the settings now choose it.
                                          if (!map->selectMapTemplate()) {
                                              map->mapView().loadTemplate(startTemplatePath(app));
                                          }
                                          MapPane& pane = map->pane();
                                          pane.setView(pane.centerX, pane.centerY, pane.scale, pane.angle, false);
                                          map->layout(map->bounds(), stack.canvas());
                                      });
}

void AppMapTemplatesHost::applyTemplate() {
    if (MapDialog* map = mapScreen(); map != nullptr) map->selectMapTemplate();
}

}  // namespace korvel
