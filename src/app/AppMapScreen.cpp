#include "app/AppMapScreen.h"

#include "app/AppMenuHost.h"
#include "screens/map/VolumeControl.h"
#include "screens/search/MapSearchWorker.h"

#include "alerts/AlertsDB.h"
#include "app/AppItinerary.h"
#include "app/AppMapRouting.h"
#include "app/AppMapScreenHost.h"
#include "app/AppNavigationSession.h"
#include "app/AppRestartMessage.h"
#include "app/AppRouting.h"
#include "app/AppSettings.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppTraffic.h"
#include "app/AppVolumeHost.h"
#include "app/Application.h"
#include "core/config/AppConfig.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "core/io/FolderOperations.h"
#include "geometry/UtmProjection.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "screens/map/MapDialog.h"
#include "screens/maps/MapActivation.h"
#include "screens/maps/MapTemplatesListDialog.h"
#include "screens/poi/PickedObjectOpener.h"
#include "ui/DialogStack.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace korvel {

std::string AppMapViewHost::dataFolder() const {
    return app_.environment().rootFolder;
}

std::string AppMapViewHost::mapsFolder() const {
    return joinPath(app_.environment().rootFolder, "maps");
}

std::optional<int32_t> AppMapViewHost::orientationHysteresis() const {
    return settingNumber(app_, "Hysteresis");
}

void AppMapViewHost::showRestartMessage(const std::string& text) {
    korvel::showRestartMessage({app_.screens(), app_.platform(), app_, app_}, text);
}

MatchRecord AppMapViewHost::vehicle() const {
    const AppRouting* routing = routing_.load();
    return routing != nullptr ? routing->vehicle() : MatchRecord{};
}

platform::RecursiveLock& AppMapViewHost::applicationLock() {
    return app_.applicationLock();
}

void AppMapViewHost::frameReady() {
    const MapPane* pane = pane_.load();
    if (pane != nullptr && pane->showedEarlierFrames()) {
        app_.postAppEvent(kEventMapRedraw);
    }
}

std::string AppMapViewHost::customEntry(int index) const {
    std::string text;
    return app_.toolkit().customisationText(index, text) ? text : std::string();
}

bool AppMapViewHost::routeIdle() const {
    return !app_.navigation().routing || app_.navigation().routing->viewState().idle;
}

bool AppMapViewHost::reroutePending() const {
    return app_.navigation().routing && app_.navigation().routing->viewState().reroutePending;
}

uint32_t AppMapViewHost::distanceToManeuver() const {
    return app_.navigation().routing ? app_.navigation().routing->viewState().distanceToManeuver : UINT32_MAX;
}

int AppMapViewHost::mapZoneCode(int32_t x, int32_t y) const {
    std::lock_guard<std::mutex> guard(zonesMutex_);
    if (zones_.empty()) {
        return -1;
    }
    for (const MapZone& zone : zones_) {
        if (x >= zone.minX && x <= zone.maxX && y >= zone.minY && y <= zone.maxY) {
            return zone.code;
        }
    }
    return 0;
}

void AppMapViewHost::setMaps(const std::vector<const MapFile*>& maps) {
    std::vector<MapZone> zones;
    for (const MapFile* map : maps) {
        const GridDescriptor& grid = map->overviewGrid();
        if (!grid.isValid()) {
            continue;
        }
        const MapPoint middle = mapCentre(*map);
        zones.push_back({grid.minX, grid.minY, grid.maxX, grid.maxY,
                         UtmProjection::zoneCodeAt(unitsToDegreesD(middle.x), unitsToDegreesD(middle.y))});
    }
    std::lock_guard<std::mutex> guard(zonesMutex_);
    zones_ = std::move(zones);
}

bool AppMapViewHost::viewBusy() const {
    const MapPane* pane = pane_.load();
    return pane != nullptr && pane->viewBusy();
}

void AppMapViewHost::setImageryMode(bool on) {
    if (MapPane* pane = pane_.load(); pane != nullptr) {
        pane->requestImageryMode(on);
    }
}

void AppMapViewHost::setWorldRasterMode(bool on) {
    if (MapPane* pane = pane_.load(); pane != nullptr) {
        pane->requestWorldRasterMode(on);
    }
}

bool AppMapViewHost::forceWorldRaster() const {
    const MapPane* pane = pane_.load();
    return pane != nullptr && pane->forceWorldRaster();
}

uint32_t AppMapViewHost::lastAnimationStepMs() const {
    const MapPane* pane = pane_.load();
    return pane != nullptr ? pane->lastAnimationStepMs() : 0;
}

std::string startTemplatePath(const Application& app) {
    const std::string& root = app.environment().rootFolder;
    const std::string chosen = settingText(app, "DayMapTemplate");
    // Only a plain name inside the folder: anything else is the default.
    if (MapTemplatesListDialog::plainName(chosen)) {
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
    for (int i = 0; app.maps().registry && i < app.maps().registry->count(); ++i) {
        const MapEntry* entry = app.maps().registry->entry(i);
        if (entry != nullptr && entry->mapFile) {
            maps.push_back(entry->mapFile.get());
        }
    }
    return maps;
}

MapDialog* mapDialogOf(const Application& app) {
    return dynamic_cast<MapDialog*>(app.screens().mapScreen);
}

// createMapScreen makes the view's host before the screen.
AppMapViewHost& viewHostOf(Application& app) {
    return static_cast<AppMapViewHost&>(*app.screens().mapViewHost);
}

// The search screens' jobs run on the view's drawing thread; the view's
// abort flag stops a running search.
void installSearchWorker(Application& app, MapDialog& screen) {
    if (!app.maps().registry) return;
    MapView& view = screen.mapView();
    app.screens().searchEngines = std::make_unique<SearchEngines>(*app.maps().registry, &view.abort);
    app.screens().searchEngines->setPoiTables(&app.maps().poiTables);
    app.screens().searchEngines->attachActive();
    app.screens().searchWorker = std::make_unique<MapSearchWorker>(view, *app.screens().searchEngines);
    setSearchWorker(app.screens().searchWorker.get());
}

// A tap on the bubble of a picked object opens the object's screen.
void installPickedObjectOpener(Application& app, MapDialog& screen) {
    screen.openPickedObject = [&app](MapDialog& map) {
        const MapPickedObject& picked = map.pane().picked();
        PickedObject object;
        object.kind = static_cast<int32_t>(picked.kind);
        object.id = picked.id;
        // The detail screen reads the map; it never writes it.
        object.map = const_cast<MapFile*>(picked.map);
        object.element = picked.element;
        object.category = picked.type;
        object.position = picked.position;
        object.name = picked.kind == MapPickKind::Poi ? picked.text : picked.title;
        object.landmark = picked.landmark;
        FavouritesDB* store = app.stores().favourites.get();
        DialogStack* stack = app.dialogStack();
        if (stack == nullptr) return;
        const PickedObjectOpener opener({app.poi(), app.favourites(), *stack}, store,
                                        store != nullptr ? store->setup().traffic : nullptr);
        const uint16_t country = app.maps().registry ? app.maps().registry->currentCountry : 65535;
        stack->show(opener.screenFor(object, 0, country));
    };
}

// The map screen's automatic light over the device's power manager.
class PowerBacklight : public MapBacklight {
public:
    explicit PowerBacklight(platform::PowerManager& power) : power_(power) {}
    bool automatic() const override { return power_.automaticLight; }
    bool released() const override { return power_.backlightReleased; }
    void setReleased(bool released) override { power_.backlightReleased = released; }
    void hold(bool on) override { power_.setBacklight(on); }

private:
    platform::PowerManager& power_;
};

// The country whose alerts are loaded; the registry's while there is no
// alert store.
void installAlertCountry(Application& app, MapDialog& screen) {
    screen.alertCountry = [&app]() -> uint16_t {
        if (app.stores().alerts) {
            return app.stores().alerts->currentCountry();
        }
        return app.maps().registry ? app.maps().registry->currentCountry : uint16_t(65535);
    };
}

// The configuration's fix sounds, buildings, icon size, tilt and keyboard
// cursor; two device models have no fix sounds at all, and one keeps the
// icons at 5 mm whatever the configuration says.
void applyConfiguredOptions(const Application& app, MapDialogSetup& setup) {
    constexpr int kSilentModels[] = {38, 40};
    constexpr int kFixedIconModel = 38;
    constexpr int kMaxElevation = 45;
    const AppConfig* config = app.platform().appConfig.get();
    const std::string* sound = config != nullptr ? config->playOnOffWarning() : nullptr;
    const std::string* buildings = config != nullptr ? config->drawBuildingsWithGpsFix() : nullptr;
    const platform::PlatformProfile* profile = app.deviceProfile();
    const int model = profile != nullptr ? profile->modelCode() : 0;
    setup.playOnOffWarning =
        (sound == nullptr || *sound != "false") &&
        std::find(std::begin(kSilentModels), std::end(kSilentModels), model) == std::end(kSilentModels);
    setup.drawBuildingsWithFix = buildings == nullptr || *buildings != "false";
    if (config != nullptr) {
        const float iconSize = config->getConfigFloat("MinIconSizeInMm");
        setup.minIconSizeMm = iconSize > 0 && model != kFixedIconModel ? iconSize : 5.0f;
        // Absent numbers read as -1: no tilt, no cursor.
        const int elevation = int(config->getConfigFloat("Elevation"));
        setup.elevation = elevation >= 0 && elevation <= kMaxElevation ? elevation : 0;
        setup.cursorMode = int(config->getConfigFloat("CursorMode")) == 1;
    }
}

}  // namespace

UIDialog* createMapScreen(Application& app) {
    if (!app.screens().mapViewHost) {
        app.screens().mapViewHost = std::make_unique<AppMapViewHost>(app);
    }
    if (!app.screens().volumeHost) {
        app.screens().volumeHost = std::make_unique<AppVolumeHost>(app);
    }
    if (!app.screens().mapScreenHost) {
        app.screens().mapScreenHost = std::make_unique<AppMapScreenHost>(app);
    }
    MapDialogSetup setup;
    setup.host = app.screens().mapViewHost.get();
    setup.menuHost = &app.menus();
    setup.places = &app.menus();
    setup.stack = app.dialogStack();
    setup.volumeHost = app.screens().volumeHost.get();
    setup.screenHost = app.screens().mapScreenHost.get();
    setup.templatePath = startTemplatePath(app);
    setup.fontFolder = app.environment().fontsFolder;
    setup.noMapsLoaded = true;
    for (const MapFile* map : registryMaps(app)) {
        setup.noMapsLoaded = setup.noMapsLoaded && !map->isOpen();
        const GridDescriptor& grid = map->overviewGrid();
        // The first map with an area: a base map or an imagery card listed
        // before it has none to start at.
        if (setup.startCentre.x == MapView::kUnset && grid.isValid()) {
            setup.startCentre = mapCentre(*map);
        }
        setup.maps.push_back(map);
    }
    if (app.navigation().gpsFix) {
        GpsFix* fix = app.navigation().gpsFix.get();
        setup.fixSample = [fix] { return fix->sample(); };
    }
    setup.autoZoomRules = MapDialog::readAutoZoomRules(app.platform().oemConfig.find("MapDialog"));
    applyConfiguredOptions(app, setup);
    std::fprintf(stderr, "map: icons of at least %.1f mm, tilt %d, keyboard cursor %s\n", double(setup.minIconSizeMm),
                 setup.elevation, setup.cursorMode ? "on" : "off");
    setup.dataFolder = app.environment().rootFolder;
    setup.poiTables = &app.maps().poiTables;
    setup.timer = app.platform().timer.get();
    setup.routeOrigin = [&app] {
        return app.navigation().routing ? app.navigation().routing->lastRoutePosition()
                                        : MapPoint{kUnsetCoordinate, kUnsetCoordinate};
    };
    std::string error;
    std::unique_ptr<MapDialog> screen = MapDialog::create(setup, error);
    if (!screen) {
        std::fprintf(stderr, "boot: map screen: %s\n", error.c_str());
        return nullptr;
    }
    viewHostOf(app).setMaps(setup.maps);
    viewHostOf(app).setPane(&screen->pane());
    app.screens().overlay = std::make_unique<AppOverlaySource>(app);
    screen->mapView().painter().setOverlaySource(app.screens().overlay.get());
    installSearchWorker(app, *screen);
    installPickedObjectOpener(app, *screen);
    installAlertCountry(app, *screen);
    screen->adventureMode = [&app] { return app.navigation().adventureMode; };
    if (app.platform().power) {
        screen->setBacklight(std::make_unique<PowerBacklight>(*app.platform().power));
        screen->pane().setBatteryLevel(app.platform().power->batteryLevel());
    }
    return screen.release();
}

void attachRouting(Application& app) {
    auto* screen = dynamic_cast<MapDialog*>(app.screens().mapScreen);
    AppRouting* routing = app.navigation().routing.get();
    if (screen == nullptr || routing == nullptr) {
        return;
    }
    // Routing holds the map screen's side of it, which the screen asks and
    // routing tells; the screen goes before routing.
    auto side = std::make_unique<AppMapRouting>(app, *routing);
    screen->setNavigation(side.get(), side.get());
    routing->setDisplay(std::move(side));
    if (app.navigation().session) {
        screen->followSession(&app.navigation().session->session());
    }
    TrafficControl& traffic = routing->traffic();
    screen->mapView().setRouteSource(&routing->finder(), &traffic);
    viewHostOf(app).setRouting(routing);
    RouteFinder& finder = routing->finder();
    screen->trafficIcon().attach(&finder, &finder.guidance());
    screen->pane().picker().traffic = &traffic;
    if (AppItinerary* itinerary = app.navigation().itinerary.get(); itinerary != nullptr) {
        screen->pane().picker().itineraryFlags = [itinerary](ItineraryFlags& flags) {
            return itinerary->drivenFlags(flags);
        };
    }
    // The column shows while the traffic service is on and has news on the route.
    screen->trafficShown = [&app, &traffic] {
        return app.online().trafficEnabled && !traffic.trafficOnRoute().empty();
    };
}

void routeFromHere(Application& app, int32_t x, int32_t y) {
    if (app.navigation().routing) {
        app.navigation().routing->navigateTo(MapPoint{x, y});
    }
}

void showNewMapFrame(const Application& app) {
    MapDialog* screen = mapDialogOf(app);
    if (screen != nullptr && app.dialogStack() != nullptr && app.dialogStack()->top() == screen) {
        screen->pane().takeNewFrame();
    }
}

void showBatteryLevel(const Application& app, int level) {
    if (MapDialog* screen = mapDialogOf(app); screen != nullptr) {
        screen->pane().setBatteryLevel(level);
    }
}

AlertDisplay* mapAlertDisplay(const Application& app) {
    MapDialog* screen = mapDialogOf(app);
    return screen != nullptr ? &screen->alertDisplay() : nullptr;
}

AlertSound* mapAlertSound(const Application& app) {
    MapDialog* screen = mapDialogOf(app);
    return screen != nullptr ? &screen->alertSound() : nullptr;
}

void attachAlerts(Application& app) {
    MapDialog* screen = mapDialogOf(app);
    if (screen == nullptr) {
        return;
    }
    screen->alertCheck = [&app](MapPoint position, int32_t speedKmh, uint16_t heading, bool milesCountry) {
        if (app.stores().alerts) {
            app.stores().alerts->check(position.x, position.y, speedKmh, heading, milesCountry);
        }
    };
    screen->alertReset = [&app] {
        if (app.stores().alerts) {
            app.stores().alerts->resetState();
        }
    };
    screen->programRunning = [&app] { return app.running.load(); };
    screen->alertImportWaiting = [&app] {
        const AlertsDB* store = app.stores().alerts.get();
        return store != nullptr && !store->nothingToImport() && store->importListRead() &&
               !store->importPaths().empty();
    };
    screen->alertImportAnswer = [&app](bool accepted) {
        AlertsDB* store = app.stores().alerts.get();
        if (store == nullptr) {
            return;
        }
        if (!accepted) {
            store->deleteImportList();
            return;
        }
        AlertImportProgress request;
        request.paths = store->importPaths();
        startAlertImport(app, std::move(request));
    };
}

bool releaseMapScreenMaps(Application& app) {
    if (MapDialog* screen = mapDialogOf(app); screen != nullptr) {
        // The drawing stops before the maps it reads are closed.
        screen->pane().abortDrawing();
        screen->mapView().setMaps({});
        viewHostOf(app).setMaps({});
    }
    if (app.screens().searchEngines) {
        app.screens().searchEngines->clear();
    }
    return false;
}

void reloadMapScreenMaps(Application& app, bool /*routeDropped*/) {
    if (MapDialog* screen = mapDialogOf(app); screen != nullptr) {
        const std::vector<const MapFile*> maps = registryMaps(app);
        screen->mapView().setMaps(maps);
        viewHostOf(app).setMaps(maps);
        screen->mapView().collectPoiCategories();
        screen->pane().resumeDrawing();
    }
    // The maps' categories are assigned again: the stored choices and last
    // uses go with them.
    if (app.stores().poiVisibility && app.maps().registry && app.maps().registry->count() > 0) {
        app.stores().poiVisibility->load();
    }
    if (app.screens().searchEngines) {
        app.screens().searchEngines->attachActive();
    }
}

}  // namespace korvel
