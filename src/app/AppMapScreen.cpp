#include "app/AppMapScreen.h"

#include "app/AppRouting.h"
#include "app/Application.h"
#include "core/config/AppEnvironment.h"
#include "core/io/FolderOperations.h"
#include "mapdata/MapFile.h"
#include "screens/map/MapDialog.h"
#include "ui/UiHost.h"

#include <cstdio>
#include <vector>

namespace korvel {

std::string AppMapViewHost::dataFolder() const {
    return app_.environment.rootFolder;
}

std::string AppMapViewHost::mapsFolder() const {
    return joinPath(app_.environment.rootFolder, "maps");
}

std::string AppMapViewHost::setting(const std::string& key) const {
    return uiHost().setting(key);
}

void AppMapViewHost::showRestartMessage(const std::string& text) {
    uiHost().showRestartMessage(text);
}

platform::RecursiveLock& AppMapViewHost::applicationLock() {
    return app_.applicationLock();
}

std::string startTemplatePath(const Application& app) {
    const std::string& root = app.environment.rootFolder;
    const std::string chosen = uiHost().setting("DayMapTemplate");
    if (!chosen.empty()) {
        const std::string path = joinPath(joinPath(root, "templates"), chosen);
        if (pathExists(path)) {
            return path;
        }
    }
    return joinPath(joinPath(root, "data"), "day.xml");
}

namespace {

// The registry's open maps, as the map screen draws them.
std::vector<const MapFile*> registryMaps(const Application& app) {
    std::vector<const MapFile*> maps;
    for (int i = 0; app.maps.registry && i < app.maps.registry->count(); ++i) {
        const MapEntry* entry = app.maps.registry->entry(i);
        if (entry != nullptr && entry->mapFile) {
            maps.push_back(entry->mapFile.get());
        }
    }
    return maps;
}

MapDialog* mapDialogOf(const Application& app) {
    return dynamic_cast<MapDialog*>(app.screens.mapScreen);
}

}  // namespace

UIDialog* createMapScreen(Application& app) {
    if (!app.screens.mapViewHost) {
        app.screens.mapViewHost = std::make_unique<AppMapViewHost>(app);
    }
    MapDialogSetup setup;
    setup.host = app.screens.mapViewHost.get();
    setup.templatePath = startTemplatePath(app);
    setup.fontFolder = app.environment.fontsFolder;
    for (const MapFile* map : registryMaps(app)) {
        const GridDescriptor& grid = map->overviewGrid();
        if (setup.maps.empty() && grid.isValid()) {
            setup.startCentre = {grid.minX / 2 + grid.maxX / 2, grid.minY / 2 + grid.maxY / 2};
        }
        setup.maps.push_back(map);
    }
    if (app.navigation.gpsFix) {
        GpsFix* fix = app.navigation.gpsFix.get();
        setup.fixSample = [fix] { return fix->sample(); };
    }
    setup.autoZoomRules = MapDialog::readAutoZoomRules(app.platform.oemConfig.find("MapDialog"));
    setup.playOnOffWarning = uiHost().setting("PlayOnOffWarning") != "false";
    setup.dataFolder = app.environment.rootFolder;
    std::string error;
    std::unique_ptr<MapDialog> screen = MapDialog::create(setup, error);
    if (!screen) {
        std::fprintf(stderr, "boot: map screen: %s\n", error.c_str());
        return nullptr;
    }
    return screen.release();
}

void attachRouting(Application& app) {
    UIDialog* dialog = app.screens.mapScreen;
    AppRouting* routing = app.navigation.routing.get();
    if (dialog == nullptr || !dialog->isMapScreen() || routing == nullptr) {
        return;
    }
    auto* screen = static_cast<MapDialog*>(dialog);
    screen->setNavigation(routing, routing);
    screen->mapView().setRouteFinder(&routing->finder());
}

bool releaseMapScreenMaps(Application& app) {
    if (MapDialog* screen = mapDialogOf(app); screen != nullptr) {
        // The drawing stops before the maps it reads are closed.
        screen->pane().abortDrawing();
        screen->mapView().setMaps({});
    }
    return false;
}

void reloadMapScreenMaps(Application& app, bool /*routeDropped*/) {
    if (MapDialog* screen = mapDialogOf(app); screen != nullptr) {
        screen->mapView().setMaps(registryMaps(app));
        screen->pane().resumeDrawing();
    }
}

}  // namespace korvel
