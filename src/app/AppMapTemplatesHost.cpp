#include "app/AppMapTemplatesHost.h"

#include "app/AppMapScreen.h"
#include "app/AppSettings.h"
#include "app/Application.h"
#include "core/config/AppEnvironment.h"
#include "mapview/MapView.h"
#include "screens/map/MapDialog.h"
#include "screens/map/MapPane.h"
#include "screens/maps/MapTemplatesListDialog.h"
#include "ui/DialogStack.h"

namespace korvel {

namespace {

const char* templateKey(bool night) {
    return night ? "NightMapTemplate" : "DayMapTemplate";
}

}  // namespace

MapDialog* AppMapTemplatesHost::mapScreen() const {
    return dynamic_cast<MapDialog*>(app_.screens().mapScreen);
}

// A settings file of an older edition names the day template "MapTemplate".
std::string AppMapTemplatesHost::storedTemplate(bool night) {
    const std::string name = settingText(app_, templateKey(night));
    return name.empty() && !night ? settingText(app_, "MapTemplate") : name;
}

void AppMapTemplatesHost::storeTemplate(bool night, const std::string& fileName) {
    storeSetting(app_, templateKey(night), fileName);
}

bool AppMapTemplatesHost::automaticSwitch() {
    return settingText(app_, "MapTemplateAutoToggle") == "true";
}

void AppMapTemplatesHost::setAutomaticSwitch(bool on) {
    storeSetting(app_, "MapTemplateAutoToggle", on ? "true" : "false");
}

LightState AppMapTemplatesHost::lightState() {
    const MapDialog* map = mapScreen();
    return map != nullptr ? map->lightState() : LightState{};
}

UIDialog* AppMapTemplatesHost::createChooser(bool night, DialogStack& stack) {
    MapDialog* screen = mapScreen();
    MapView* view = screen != nullptr ? &screen->mapView() : nullptr;
    Application& app = app_;
    return new MapTemplatesListDialog(*this, stack, night, view, joinPath(app_.environment().rootFolder, "templates"),
                                      [&app, &stack] {
                                          auto* map = dynamic_cast<MapDialog*>(app.screens().mapScreen);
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
