/*
 * Joins the map template settings to the live map screen. Storing a template or the automatic
 * switch touches the settings only; the shown map changes when applyTemplate runs or when the
 * chooser's closing callback selects the template again. The map screen is looked up at each use,
 * and without one the light state is a default and applying does nothing.
 */
#include "app/AppMapTemplatesHost.h"

#include "app/AppSettings.h"
#include "app/AppWings.h"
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

// The cast gives null both for a missing screen and for one of another type.
MapDialog* AppMapTemplatesHost::mapScreen() const {
    return dynamic_cast<MapDialog*>(screens_.mapScreen);
}

// A settings file of an older edition names the day template "MapTemplate".
std::string AppMapTemplatesHost::storedTemplate(bool night) {
    const std::string name = settingText(stores_, templateKey(night));
    // Only the day template has the older key to fall back on; an empty night name is returned as
    // it is.
    return name.empty() && !night ? settingText(stores_, "MapTemplate") : name;
}

void AppMapTemplatesHost::storeTemplate(bool night, const std::string& fileName) {
    storeSetting(stores_, templateKey(night), fileName);
}

bool AppMapTemplatesHost::automaticSwitch() {
    return settingText(stores_, "MapTemplateAutoToggle") == "true";
}

void AppMapTemplatesHost::setAutomaticSwitch(bool on) {
    storeSetting(stores_, "MapTemplateAutoToggle", on ? "true" : "false");
}

LightState AppMapTemplatesHost::lightState() {
    const MapDialog* map = mapScreen();
    return map != nullptr ? map->lightState() : LightState{};
}

UIDialog* AppMapTemplatesHost::createChooser(bool night, DialogStack& stack) {
    MapDialog* screen = mapScreen();
    MapView* view = screen != nullptr ? &screen->mapView() : nullptr;
    // The callback keeps this host and the stack by reference, so both must outlive the chooser.
    // Without a map screen the chooser gets a null view.
    return new MapTemplatesListDialog(*this, stack, night, view, joinPath(environment_.rootFolder, "templates"),
                                      [this, &stack] {
                                          // Looked up again, since the screen found at creation
                                          // may be gone by now.
                                          MapDialog* map = mapScreen();
                                          if (map == nullptr) return;
                                          // The template of the time of day, as the settings now choose it.
                                          if (!map->selectMapTemplate()) {
                                              map->mapView().loadTemplate(startTemplate_());
                                          }
                                          MapPane& pane = map->pane();
                                          // The pane's own centre, scale and angle are applied
                                          // again, which undoes where the preview left the view.
                                          pane.setView(pane.centerX, pane.centerY, pane.scale, pane.angle, false);
                                          map->layout(map->bounds(), stack.canvas());
                                      });
}

void AppMapTemplatesHost::applyTemplate() {
    if (MapDialog* map = mapScreen(); map != nullptr) map->selectMapTemplate();
}

}  // namespace korvel
