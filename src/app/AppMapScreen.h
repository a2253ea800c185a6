// The map screen as the boot builds it: the map view's host (folders,
// settings, the application lock) and the owner that builds the screen and
// attaches routing and the speed-camera store to it.
#pragma once

#include "mapview/MapViewHost.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

struct AlertImportProgress;
class AlertDisplay;
class AlertSound;
class AppEnvironment;
class MenuHost;
class PlacesMenuHost;
class AppPlatform;
class AppRouting;
class AppToolkitEnvironment;
class AppUiThread;
class FavouritesHost;
class MapDialog;
class MapFile;
class MapPane;
class PoiHost;
class UIDialog;
struct BootServices;
struct MapDialogSetup;
struct MapsWing;
struct NavigationWing;
struct OnlineWing;
struct PlatformWing;
struct ScreensWing;
struct StoresWing;

// What the map screen is built and driven with: the wings it reads and
// fills, the boot services (the registry the volume widget writes), the
// user-interface thread, the platform (device profile, restart), the
// toolkit's customisation texts, the menus and places it opens, the
// favourites and POI screens' hosts a picked object opens, and whether the
// start has completed.
struct MapScreenPorts {
    ScreensWing& screens;
    MapsWing& maps;
    NavigationWing& navigation;
    StoresWing& stores;
    PlatformWing& platform;
    const OnlineWing& online;
    const AppEnvironment& environment;
    const BootServices& boot;
    AppUiThread& ui;
    AppPlatform& program;
    AppToolkitEnvironment& toolkit;
    MenuHost& menus;
    PlacesMenuHost& places;
    FavouritesHost& favourites;
    PoiHost& poi;
    const std::atomic<bool>& running;
};

class AppMapViewHost : public MapViewHost {
public:
    explicit AppMapViewHost(const MapScreenPorts& ports) : ports_(ports) {}

    std::string dataFolder() const override;
    std::string mapsFolder() const override;
    // "Hysteresis".
    std::optional<int32_t> orientationHysteresis() const override;
    void showRestartMessage(const std::string& text) override;
    platform::RecursiveLock& applicationLock() override;
    // Posts the map redraw event, unless the note of an earlier frame is
    // still on its way: the screen shows the newest frame when it arrives.
    void frameReady() override;
    // The customisation table's text entry, empty when missing.
    std::string customEntry(int index) const override;
    // Routing as the user-interface thread last published it; idle and no
    // maneuver near without routing.
    bool routeIdle() const override;
    bool reroutePending() const override;
    uint32_t distanceToManeuver() const override;
    bool hasMapScreen() const override { return true; }
    // The car as the routing's motion model placed it; none before the
    // routing is attached.
    MatchRecord vehicle() const override;
    // Set once the routing exists; cleared before it goes.
    void setRouting(const AppRouting* routing) { routing_.store(routing); }

    // The zone of the first map the view draws whose bounds hold the point;
    // the maps carry no zone of their own, so a map's zone is the one of
    // its middle, which keeps one grid over the whole map.
    int mapZoneCode(int32_t x, int32_t y) const override;
    // Called on the user-interface thread whenever the view's maps change.
    void setMaps(const std::vector<const MapFile*>& maps);

    // The map pane's state as its tick published it, and the modes the
    // view asks of it (taken up at the pane's next tick); neutral before
    // the pane exists.
    bool viewBusy() const override;
    void setImageryMode(bool on) override;
    void setWorldRasterMode(bool on) override;
    bool forceWorldRaster() const override;
    uint32_t lastAnimationStepMs() const override;
    // Set when the map screen is built; the pane outlives the view's drawing.
    void setPane(MapPane* pane) { pane_.store(pane); }

private:
    struct MapZone {
        int32_t minX, minY, maxX, maxY;
        int code;
    };

    MapScreenPorts ports_;
    std::atomic<const AppRouting*> routing_{nullptr};
    std::atomic<MapPane*> pane_{nullptr};
    // Read by the drawing thread, written by the user-interface thread.
    mutable std::mutex zonesMutex_;
    std::vector<MapZone> zones_;
};

// The owner of the map screen: builds it over the registry's open maps,
// attaches routing and the speed-camera store to it, and answers the
// program's events that reach it.
class AppMapScreen {
public:
    explicit AppMapScreen(const MapScreenPorts& ports) : ports_(ports) {}

    const MapScreenPorts& ports() const { return ports_; }

    // The map template the screen starts with: the day template of the
    // installed "templates" folder, else the installed data's "day.xml".
    std::string startTemplatePath() const;

    // Builds the map screen over the registry's open maps; null (with the
    // reason logged) when it cannot be built.
    UIDialog* createMapScreen();

    // The map screen follows routing and speaks through it, and shows what
    // routing tells it (app/AppMapRouting); its view draws the route
    // finder's route. Nothing without either.
    void attachRouting();
    // A route from the current position to a place (world units); nothing
    // without routing.
    void routeFromHere(int32_t x, int32_t y);

    // The map screen on top takes its view's newest frame to show (a screen
    // over it takes the frames beneath at its tick).
    void showNewMapFrame() const;

    // The map screen's battery indicator shows the power manager's level;
    // nothing without the map screen.
    void showBatteryLevel(int level) const;

    // Where the speed-camera warnings show and how they sound (null without
    // the map screen).
    AlertDisplay* mapAlertDisplay() const;
    AlertSound* mapAlertSound() const;
    // The map screen's once-a-second alert check runs the alert store's, its
    // end of navigation withdraws the store's warning, and its activation
    // offers the store's import list.
    void attachAlerts();
    // Imports speed-camera files (AppAlertImports.cpp): the request's one
    // path or its list, on the map view's drawing thread behind a progress
    // pane; false when there is no map screen or alert store, or the view
    // would not take the job.
    bool startAlertImport(AlertImportProgress request);

    // The map screen lets go of the maps of a card that went (its drawing
    // stops; no route is dropped, there is none to drop yet) and draws the
    // registry's maps again when the card is back.
    bool releaseMapScreenMaps();
    void reloadMapScreenMaps(bool routeDropped);

private:
    MapDialog* mapDialog() const;
    // createMapScreen makes the view's host before the screen.
    AppMapViewHost& viewHost();
    std::vector<const MapFile*> registryMaps() const;
    void installSearchEngines();
    void installPickedObjectOpener(MapDialog& screen);
    void installAlertCountry(MapDialog& screen);
    void applyConfiguredOptions(MapDialogSetup& setup) const;

    MapScreenPorts ports_;
};

}  // namespace korvel
