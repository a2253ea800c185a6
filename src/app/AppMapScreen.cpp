/*
 * Builds the map screen, connects it to the program's stores, maps, search and routing, and
 * answers what the map view asks while it runs. createMapScreen makes the hosts and the dialog,
 * then hands the dialog its callbacks; attachRouting and attachAlerts add the rest once the dialog
 * is registered as the current map screen. Most callbacks look their service up when called, so a
 * missing one yields a neutral answer. The view host is shared state: it holds the pane, the
 * routing pointer and the map zones. Closing maps needs releaseMapScreenMaps first and
 * reloadMapScreenMaps afterwards.
 */
#include "app/AppMapScreen.h"

#include "screens/map/VolumeControl.h"
#include "screens/search/SearchService.h"

#include "alerts/AlertsDB.h"
#include "app/AppItinerary.h"
#include "app/AppMapRouting.h"
#include "app/AppMapScreenHost.h"
#include "app/AppNavigationSession.h"
#include "app/AppPlatform.h"
#include "app/AppRestartMessage.h"
#include "app/AppRouting.h"
#include "app/AppSettings.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppTraffic.h"
#include "app/AppUiThread.h"
#include "app/AppVolumeHost.h"
#include "app/AppWings.h"
#include "core/config/AppConfig.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "core/io/FolderOperations.h"
#include "core/text/TextFold.h"
#include "geometry/UtmProjection.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "platform/PlatformProfile.h"
#include "screens/map/MapDialog.h"
#include "screens/maps/MapActivation.h"
#include "screens/maps/MapTemplatesListDialog.h"
#include "screens/poi/PickedObjectOpener.h"
#include "ui/DialogStack.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace korvel {

std::string AppMapViewHost::dataFolder() const {
    return ports_.environment.rootFolder;
}

std::string AppMapViewHost::mapsFolder() const {
    return joinPath(ports_.environment.rootFolder, "maps");
}

std::optional<int32_t> AppMapViewHost::orientationHysteresis() const {
    return settingNumber(ports_.stores, "Hysteresis");
}

void AppMapViewHost::showRestartMessage(const std::string& text) {
    // The namespace is needed: inside this class the plain name finds the member, which hides the
    // free function that takes the ports.
    korvel::showRestartMessage({ports_.screens, ports_.platform, ports_.ui, ports_.program}, text);
}

MatchRecord AppMapViewHost::vehicle() const {
    // The pointer is loaded once into a local, so the null test and the call use the same value
    // even if another thread changes it in between. Until setRouting has run, the answer is a
    // default MatchRecord.
    const AppRouting* routing = routing_.load();
    return routing != nullptr ? routing->vehicle() : MatchRecord{};
}

platform::RecursiveLock& AppMapViewHost::applicationLock() {
    return ports_.ui.applicationLock();
}

void AppMapViewHost::frameReady() {
    const MapPane* pane = pane_.load();
    // The redraw is posted as an application event rather than done here, and only when the pane
    // reports that it showed earlier frames. Without a pane nothing is posted.
    if (pane != nullptr && pane->showedEarlierFrames()) {
        ports_.ui.postAppEvent(kEventMapRedraw);
    }
}

std::string AppMapViewHost::customEntry(int index) const {
    std::string text;
    // The text counts only when the lookup succeeds; otherwise the result is empty, whatever the
    // lookup may have left in the variable.
    return ports_.toolkit.customisationText(index, text) ? text : std::string();
}

bool AppMapViewHost::routeIdle() const {
    // Missing routing counts as idle, whereas reroutePending answers false for it, so the view
    // behaves as if no route work were going on.
    return !ports_.navigation.routing || ports_.navigation.routing->viewState().idle;
}

bool AppMapViewHost::reroutePending() const {
    return ports_.navigation.routing && ports_.navigation.routing->viewState().reroutePending;
}

uint32_t AppMapViewHost::distanceToManeuver() const {
    // With no routing the distance is the largest value, so a test such as "closer than 500" fails
    // instead of seeing a manoeuvre at distance 0.
    return ports_.navigation.routing ? ports_.navigation.routing->viewState().distanceToManeuver : UINT32_MAX;
}

// Tells two misses apart: -1 means no zones are stored, 0 means the point lies outside the stored
// ones. Edges are inclusive and the first match in map order wins, so with areas 0 to 100 and 100
// to 200 in x, and y inside both, a point at x = 100 gets the code of whichever map is listed
// first.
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

// Builds the new list without the lock and holds it just for the swap, so mapZoneCode waits
// briefly and sees either the old list or the new one, never a half-filled one.
void AppMapViewHost::setMaps(const std::vector<const MapFile*>& maps) {
    std::vector<MapZone> zones;
    for (const MapFile* map : maps) {
        const GridDescriptor& grid = map->overviewGrid();
        // A map without a valid overview grid has no area to test against. If no map has one, the
        // list ends up empty and mapZoneCode returns -1.
        if (!grid.isValid()) {
            continue;
        }
        // One code, taken at the centre, stands for the whole rectangle, even near the edges of a
        // map that reaches into a neighbouring zone.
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
    // The mode is passed on as a request to the pane. With no pane set it is dropped, not
    // remembered for a later one.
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

std::string AppMapScreen::startTemplatePath() const {
    const std::string& root = ports_.environment.rootFolder;
    const std::string chosen = settingText(ports_.stores, "DayMapTemplate");
    // Only a plain name inside the folder: anything else is the default.
    if (MapTemplatesListDialog::plainName(chosen)) {
        const std::string path = joinPath(joinPath(root, "templates"), chosen);
        // A well-formed name whose file has gone falls through to the default too. For example
        // "night.xml" gives templates/night.xml under the root folder if that exists, and
        // data/day.xml otherwise.
        if (pathExists(path)) {
            return path;
        }
    }
    return joinPath(joinPath(root, "data"), "day.xml");
}

// The registry's open maps, as the map screen draws them.
std::vector<const MapFile*> AppMapScreen::registryMaps() const {
    std::vector<const MapFile*> maps;
    // The registry is tested in the loop condition, so without one the list is simply empty. The
    // pointers are borrowed from the registry's entries, so whoever keeps them must let go before
    // those maps are closed.
    for (int i = 0; ports_.maps.registry && i < ports_.maps.registry->count(); ++i) {
        const MapEntry* entry = ports_.maps.registry->entry(i);
        if (entry != nullptr && entry->mapFile) {
            maps.push_back(entry->mapFile.get());
        }
    }
    return maps;
}

MapDialog* AppMapScreen::mapDialog() const {
    return dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
}

AppMapViewHost& AppMapScreen::viewHost() {
    // Dereferences without a test, so it may be called only after createMapScreen has made the
    // host. The static cast relies on that method being the one that fills mapViewHost, with an
    // AppMapViewHost.
    return static_cast<AppMapViewHost&>(*ports_.screens.mapViewHost);
}

// The search screens' searches run on the search service's thread; its
// abort flag stops a running search.
void AppMapScreen::installSearchEngines() {
    if (!ports_.maps.registry) return;
    SearchService& search = *ports_.screens.search;
    // The engines get the search service's own abort flag, so an abort raised there reaches the
    // search loops here.
    auto engines = std::make_unique<SearchEngines>(*ports_.maps.registry, search.abortFlag());
    engines->setPoiTables(&ports_.maps.poiTables);
    engines->attachActive();
    // The running search settles before the engines it reads are replaced.
    search.setEngines(engines.get());
    // Moving the owner does not move the engines, so the address just given to the service stays
    // valid. Any previous engines are destroyed here, which is why the service must have switched
    // over first.
    ports_.screens.searchEngines = std::move(engines);
    setSearchWorker(&search);
}

// A tap on the bubble of a picked object opens the object's screen.
void AppMapScreen::installPickedObjectOpener(MapDialog& screen) {
    // The callback captures this object and reads the stores, the stack and the registry at the
    // time of the tap, so this object must outlive the screen.
    screen.openPickedObject = [this](MapDialog& map) {
        const MapPickedObject& picked = map.pane().picked();
        PickedObject object;
        object.kind = static_cast<int32_t>(picked.kind);
        object.id = picked.id;
        // The detail screen reads the map; it never writes it.
        object.map = const_cast<MapFile*>(picked.map);
        object.element = picked.element;
        object.category = picked.type;
        object.position = picked.position;
        // A point of interest carries its name in the text; the other kinds carry it in the title.
        object.name = picked.kind == MapPickKind::Poi ? picked.text : picked.title;
        object.landmark = picked.landmark;
        FavouritesDB* store = ports_.stores.favourites.get();
        DialogStack* stack = ports_.screens.dialogStack.get();
        // Without a dialog stack there is nowhere to show the detail screen, so the tap has no
        // effect. A missing favourites store is tolerated and passed on as null, with no traffic
        // either.
        if (stack == nullptr) return;
        const PickedObjectOpener opener({ports_.poi, ports_.favourites, *stack}, store,
                                        store != nullptr ? store->setup().traffic : nullptr);
        const uint16_t country = ports_.maps.registry ? ports_.maps.registry->currentCountry : 65535;
        stack->show(opener.screenFor(object, 0, country));
    };
}

namespace {

// The map screen's automatic light over the device's power manager.
class PowerBacklight : public MapBacklight {
public:
    // Keeps a reference and no copy of the state, so the power manager must outlive the map screen
    // that owns this object.
    explicit PowerBacklight(platform::PowerManager& power) : power_(power) {}
    bool automatic() const override { return power_.automaticLight; }
    bool released() const override { return power_.backlightReleased; }
    void setReleased(bool released) override { power_.backlightReleased = released; }
    void hold(bool on) override { power_.setBacklight(on); }

private:
    platform::PowerManager& power_;
};

}  // namespace

// The country whose alerts are loaded; the registry's while there is no
// alert store.
void AppMapScreen::installAlertCountry(MapDialog& screen) {
    screen.alertCountry = [this]() -> uint16_t {
        if (ports_.stores.alerts) {
            return ports_.stores.alerts->currentCountry();
        }
        return ports_.maps.registry ? ports_.maps.registry->currentCountry : uint16_t(65535);
    };
}

// The configuration's fix sounds, buildings, icon size, tilt and keyboard
// cursor; two device models have no fix sounds at all, and one keeps the
// icons at 5 mm whatever the configuration says.
void AppMapScreen::applyConfiguredOptions(MapDialogSetup& setup) const {
    constexpr int kSilentModels[] = {38, 40};
    constexpr int kFixedIconModel = 38;
    constexpr int kMaxElevation = 45;
    const AppConfig* config = ports_.platform.appConfig.get();
    // Null means there is no configuration or no such entry, which the tests below treat as
    // switched on; just the exact text "false" switches the option off.
    const std::string* sound = config != nullptr ? config->playOnOffWarning() : nullptr;
    const std::string* buildings = config != nullptr ? config->drawBuildingsWithGpsFix() : nullptr;
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    // Without a profile the model is 0, which is in neither model list, so the configuration alone
    // decides.
    const int model = profile != nullptr ? profile->modelCode() : 0;
    // Both conditions must hold: model 40 stays silent even when the configuration says "true",
    // and another model with no entry gets the sounds.
    setup.playOnOffWarning =
        (sound == nullptr || *sound != "false") &&
        std::find(std::begin(kSilentModels), std::end(kSilentModels), model) == std::end(kSilentModels);
    setup.drawBuildingsWithFix = buildings == nullptr || *buildings != "false";
    // A device with a slow screen draws the map at half its resolution and
    // doubles every pixel.
    setup.stretchMap = profile != nullptr && foldedEquals(profile->text("StretchMap"), "true");
    // Without a configuration the icon size, tilt and cursor keep the values that the setup was
    // created with.
    if (config != nullptr) {
        const float iconSize = config->getConfigFloat("MinIconSizeInMm");
        // An absent, zero or negative size falls back to the default. A configured 7.5 is used as
        // it stands, except on the fixed-icon model, which gets the default too.
        setup.minIconSizeMm = iconSize > 0 && model != kFixedIconModel ? iconSize : OverlayPainter::kDefaultIconSizeMm;
        // Absent numbers read as -1: no tilt, no cursor.
        const int elevation = int(config->getConfigFloat("Elevation"));
        // The fraction is cut off first, then a value out of range becomes 0 rather than the
        // nearest limit: 30.9 gives 30, 45 stays 45, and 46 gives 0.
        setup.elevation = elevation >= 0 && elevation <= kMaxElevation ? elevation : 0;
        setup.cursorMode = int(config->getConfigFloat("CursorMode")) == 1;
    }
}

UIDialog* AppMapScreen::createMapScreen() {
    // The three hosts are made only when missing and stay in the screens wing, so a later call
    // reuses them, and they remain even if creating the dialog fails below. The dialog gets plain
    // pointers to them.
    if (!ports_.screens.mapViewHost) {
        ports_.screens.mapViewHost = std::make_unique<AppMapViewHost>(ports_);
    }
    if (!ports_.screens.volumeHost) {
        ports_.screens.volumeHost = std::make_unique<AppVolumeHost>(ports_.platform, ports_.boot);
    }
    if (!ports_.screens.mapScreenHost) {
        ports_.screens.mapScreenHost = std::make_unique<AppMapScreenHost>(ports_.stores, ports_.ui, ports_.poi);
    }
    MapDialogSetup setup;
    setup.host = ports_.screens.mapViewHost.get();
    setup.menuHost = &ports_.menus;
    setup.places = &ports_.places;
    setup.stack = ports_.screens.dialogStack.get();
    setup.volumeHost = ports_.screens.volumeHost.get();
    setup.screenHost = ports_.screens.mapScreenHost.get();
    setup.templatePath = startTemplatePath();
    setup.fontFolder = ports_.environment.fontsFolder;
    // Starts true and turns false at the first open map, after which it cannot turn back. With no
    // registry or an empty one it stays true.
    setup.noMapsLoaded = true;
    if (ports_.maps.registry) {
        setup.damagedMaps = ports_.maps.registry->refusedMapNames(false);
        setup.unreadableMaps = ports_.maps.registry->refusedMapNames(true);
    }
    for (const MapFile* map : registryMaps()) {
        setup.noMapsLoaded = setup.noMapsLoaded && !map->isOpen();
        const GridDescriptor& grid = map->overviewGrid();
        // The first map with an area: a base map or an imagery card listed
        // before it has none to start at.
        if (setup.startCentre.x == MapView::kUnset && grid.isValid()) {
            setup.startCentre = mapCentre(*map);
        }
        setup.maps.push_back(map);
    }
    if (ports_.navigation.gpsFix) {
        // The callback holds this plain pointer, so the fix object must outlive the screen and
        // must not be replaced while the screen exists.
        GpsFix* fix = ports_.navigation.gpsFix.get();
        setup.fixSample = [fix] { return fix->sample(); };
    }
    setup.autoZoomRules = MapDialog::readAutoZoomRules(ports_.platform.oemConfig.find("MapDialog"));
    applyConfiguredOptions(setup);
    std::fprintf(stderr, "map: icons of at least %.1f mm, tilt %d, keyboard cursor %s\n", double(setup.minIconSizeMm),
                 setup.elevation, setup.cursorMode ? "on" : "off");
    setup.dataFolder = ports_.environment.rootFolder;
    setup.poiTables = &ports_.maps.poiTables;
    setup.timer = ports_.platform.timer.get();
    // Routing is looked up at each call, not captured, so the callback also works for routing that
    // is built after the screen. Until then it returns an unset point.
    setup.routeOrigin = [this] {
        return ports_.navigation.routing ? ports_.navigation.routing->lastRoutePosition()
                                         : MapPoint{kUnsetCoordinate, kUnsetCoordinate};
    };
    std::string error;
    std::unique_ptr<MapDialog> screen = MapDialog::create(setup, error);
    if (!screen) {
        std::fprintf(stderr, "boot: map screen: %s\n", error.c_str());
        return nullptr;
    }
    // The host learns of the maps and the pane only now, because the pane exists only once the
    // dialog has been created. A failed creation therefore leaves the host's pane and zones
    // untouched.
    viewHost().setMaps(setup.maps);
    viewHost().setPane(&screen->pane());
    // The appearance scheme's label sizes replace the built-in ones of both
    // tables the map draws with, normal and refined frames alike.
    UIScheme::current().applyFontSizes([&view = screen->mapView()](const std::string& name, uint16_t size) {
        view.lodTable(0).setLabelSize(name, size);
        view.lodTable(1).setLabelSize(name, size);
    });
    ports_.screens.overlay = std::make_unique<AppOverlaySource>(ports_.stores, ports_.environment);
    // The painter gets a plain pointer while the screens wing owns the source, so the source has
    // to stay there as long as the painter draws.
    screen->mapView().painter().setOverlaySource(ports_.screens.overlay.get());
    installSearchEngines();
    installPickedObjectOpener(*screen);
    installAlertCountry(*screen);
    screen->adventureMode = [this] { return ports_.navigation.adventureMode; };
    // Without a power manager the screen gets neither a backlight nor a battery level.
    if (ports_.platform.power) {
        screen->setBacklight(std::make_unique<PowerBacklight>(*ports_.platform.power));
        screen->pane().setBatteryLevel(ports_.platform.power->batteryLevel());
    }
    // Ownership passes to the caller. The pointer is not stored here, yet attachRouting and
    // attachAlerts look for it in the screens wing, so it must be registered there before they can
    // do anything.
    return screen.release();
}

// Needs both the registered map screen and routing, and returns quietly if either is missing, so
// it takes effect only when called after both have been made.
void AppMapScreen::attachRouting() {
    auto* screen = dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
    AppRouting* routing = ports_.navigation.routing.get();
    if (screen == nullptr || routing == nullptr) {
        return;
    }
    // Routing holds the map screen's side of it, which the screen asks and
    // routing tells; the screen goes before routing.
    auto side = std::make_unique<AppMapRouting>(ports_.screens, ports_.ui, *routing);
    // The same object is passed twice, once for each interface the screen uses: navigation and
    // sound. The plain pointers must be taken before the move below, which leaves the local one
    // null.
    screen->setNavigation(side.get(), side.get());
    routing->setDisplay(std::move(side));
    if (ports_.navigation.session) {
        screen->followSession(&ports_.navigation.session->session());
    }
    TrafficControl& traffic = routing->traffic();
    screen->mapView().setRouteSource(&routing->finder(), &traffic);
    viewHost().setRouting(routing);
    RouteFinder& finder = routing->finder();
    screen->trafficIcon().attach(&finder);
    screen->pane().picker().traffic = &traffic;
    if (AppItinerary* itinerary = ports_.navigation.itinerary.get(); itinerary != nullptr) {
        // The itinerary is captured by pointer, so it must outlive the picker that holds this
        // callback.
        screen->pane().picker().itineraryFlags = [itinerary](ItineraryFlags& flags) {
            return itinerary->drivenFlags(flags);
        };
    }
    // The column shows while the traffic service is on and has news on the route.
    screen->trafficShown = [this, &traffic] {
        return ports_.online.trafficEnabled && !traffic.trafficOnRoute().empty();
    };
}

void AppMapScreen::routeFromHere(int32_t x, int32_t y) {
    if (ports_.navigation.routing) {
        ports_.navigation.routing->navigateTo(MapPoint{x, y});
    }
}

void AppMapScreen::showNewMapFrame() const {
    MapDialog* screen = mapDialog();
    const DialogStack* stack = ports_.screens.dialogStack.get();
    // The frame is taken only while the map is the topmost dialog; under another dialog the call
    // leaves it with the pane.
    if (screen != nullptr && stack != nullptr && stack->top() == screen) {
        screen->pane().takeNewFrame();
    }
}

void AppMapScreen::showBatteryLevel(int level) const {
    if (MapDialog* screen = mapDialog(); screen != nullptr) {
        screen->pane().setBatteryLevel(level);
    }
}

// The display belongs to the map screen, so the pointer must not be kept beyond that screen's
// life. It is null while there is no map screen, and the same goes for mapAlertSound.
AlertDisplay* AppMapScreen::mapAlertDisplay() const {
    MapDialog* screen = mapDialog();
    return screen != nullptr ? &screen->alertDisplay() : nullptr;
}

AlertSound* AppMapScreen::mapAlertSound() const {
    MapDialog* screen = mapDialog();
    return screen != nullptr ? &screen->alertSound() : nullptr;
}

void AppMapScreen::attachAlerts() {
    MapDialog* screen = mapDialog();
    if (screen == nullptr) {
        return;
    }
    // The store is looked up at each check, so the callback may be installed before the store
    // exists; until then a check does nothing.
    screen->alertCheck = [this](MapPoint position, int32_t speedKmh, uint16_t heading, bool milesCountry) {
        if (ports_.stores.alerts) {
            ports_.stores.alerts->check(position.x, position.y, speedKmh, heading, milesCountry);
        }
    };
    screen->alertReset = [this] {
        if (ports_.stores.alerts) {
            ports_.stores.alerts->resetState();
        }
    };
    screen->programRunning = [this] { return ports_.running.load(); };
    screen->alertImportWaiting = [this] {
        const AlertsDB* store = ports_.stores.alerts.get();
        // The question is put only when the import list has been read and names at least one path.
        // An unread list thus counts as nothing waiting.
        return store != nullptr && !store->nothingToImport() && store->importListRead() &&
               !store->importPaths().empty();
    };
    screen->alertImportAnswer = [this](bool accepted) {
        AlertsDB* store = ports_.stores.alerts.get();
        if (store == nullptr) {
            return;
        }
        // Refusing deletes the list. Accepting leaves it in place here and hands its paths over in
        // the import request.
        if (!accepted) {
            store->deleteImportList();
            return;
        }
        AlertImportProgress request;
        request.paths = store->importPaths();
        startAlertImport(std::move(request));
    };
}

// Makes the map screen and the search let go of the registry's maps, and has to finish before they
// are closed. The result is false on every path. Drawing stays stopped until reloadMapScreenMaps
// resumes it.
bool AppMapScreen::releaseMapScreenMaps() {
    if (MapDialog* screen = mapDialog(); screen != nullptr) {
        // The drawing stops before the maps it reads are closed.
        screen->pane().abortDrawing();
        screen->mapView().setMaps({});
        // The zones go together with the view's maps, so mapZoneCode answers -1 until the reload.
        viewHost().setMaps({});
    }
    if (ports_.screens.searchEngines) {
        // A running search reads the maps too.
        ports_.screens.search->settle(true);
        // Cleared only after the search has settled. The engines object itself stays, so the
        // service's pointer to it remains valid and the reload can attach the maps to it again.
        ports_.screens.searchEngines->clear();
    }
    return false;
}

// Counterpart of releaseMapScreenMaps, to be called once the registry holds the new maps. Screen,
// stored choices and search are each skipped when absent, so it also works without a map screen.
void AppMapScreen::reloadMapScreenMaps(bool /*routeDropped*/) {
    if (MapDialog* screen = mapDialog(); screen != nullptr) {
        const std::vector<const MapFile*> maps = registryMaps();
        screen->mapView().setMaps(maps);
        viewHost().setMaps(maps);
        screen->mapView().collectPoiCategories();
        // Drawing resumes last, so the first new frame finds the maps, their zones and their
        // categories in place.
        screen->pane().resumeDrawing();
    }
    // The maps' categories are assigned again: the stored choices and last
    // uses go with them.
    if (ports_.stores.poiVisibility && ports_.maps.registry && ports_.maps.registry->count() > 0) {
        ports_.stores.poiVisibility->load();
    }
    if (ports_.screens.searchEngines) {
        // The engines pick up the registry's maps again, which ends the empty state left by clear.
        ports_.screens.searchEngines->attachActive();
    }
}

}  // namespace korvel
