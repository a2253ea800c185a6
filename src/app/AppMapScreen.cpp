#include "app/AppMapScreen.h"

#include "app/Application.h"
#include "core/config/AppEnvironment.h"
#include "core/io/FolderOperations.h"
#include "mapdata/MapFile.h"
#include "screens/map/MapDialog.h"
#include "screens/maps/MapActivation.h"
#include "screens/maps/MapTemplatesListDialog.h"
#include "ui/UiHost.h"

#include <cstdio>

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
    // Only a plain name inside the folder: anything else is the default.
    if (MapTemplatesListDialog::plainName(chosen)) {
        const std::string path = joinPath(joinPath(root, "templates"), chosen);
        if (pathExists(path)) {
            return path;
        }
    }
    return joinPath(joinPath(root, "data"), "day.xml");
}

UIDialog* createMapScreen(Application& app) {
    if (!app.screens.mapViewHost) {
        app.screens.mapViewHost = std::make_unique<AppMapViewHost>(app);
    }
    MapDialogSetup setup;
    setup.host = app.screens.mapViewHost.get();
    setup.templatePath = startTemplatePath(app);
    setup.fontFolder = app.environment.fontsFolder;
    if (app.maps.registry) {
        for (int i = 0; i < app.maps.registry->count(); ++i) {
            const MapEntry* entry = app.maps.registry->entry(i);
            if (entry != nullptr && entry->mapFile) {
                if (setup.maps.empty() && entry->mapFile->overviewGrid().isValid()) {
                    setup.startCentre = mapCentre(*entry->mapFile);
                }
                setup.maps.push_back(entry->mapFile.get());
            }
        }
    }
    if (app.navigation.gpsFix) {
        GpsFix* fix = app.navigation.gpsFix.get();
        setup.fixSample = [fix] { return fix->sample(); };
    }
    std::string error;
    std::unique_ptr<MapDialog> screen = MapDialog::create(setup, error);
    if (!screen) {
        std::fprintf(stderr, "boot: map screen: %s\n", error.c_str());
        return nullptr;
    }
    return screen.release();
}

}  // namespace korvel
