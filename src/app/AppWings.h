// The services the application holds, grouped by the wing they belong to.
// A std::unique_ptr is owned by the application and released by its
// shutdown; a plain pointer is borrowed (its owner is named beside it).
#pragma once

#include "alerts/AlertsDB.h"
#include "app/AppPlatform.h"
#include "community/CommunityClient.h"
#include "content/OnlineContent.h"
#include "core/config/AppConfig.h"
#include "core/config/ConfigTree.h"
#include "core/threading/TimerSlot.h"
#include "core/threading/WindowTimer.h"
#include "datafile/PageCache.h"
#include "datafile/PoiIconTable.h"
#include "datafile/ZbiArchive.h"
#include "favourites/FavouritesDB.h"
#include "graphics/cache/ImageCache.h"
#include "mapdata/LandmarkFiles.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/PoiVisibility.h"
#include "mapdata/ShieldLibrary.h"
#include "mapview/MapViewHost.h"
#include "mapview/OverlayPainter.h"
#include "navigation/gpslog/GpsLogRecorder.h"
#include "navigation/gpslog/GpsLogUploader.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/routing/RouteFinderHost.h"
#include "net/HttpClient.h"
#include "platform/ConnectionManager.h"
#include "platform/MessagingService.h"
#include "platform/PowerManager.h"
#include "platform/SysWatch.h"
#include "platform/TrgWatcher.h"
#include "search/PoiFavouritesSource.h"
#include "search/PoiVisibilityStore.h"
#include "search/RecentsDB.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "ui/DialogStack.h"
#include "ui/UIDialog.h"
#include "ui/panes/ProgressChannel.h"
#include "voice/VoiceSystem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class AppAlertMaps;
class AppDemo;
class AppItinerary;
class AppNavigationSession;
class AppRouting;
class BootThread;
class CustomisationTable;
// The screens' services the application holds; their owners include them.
class SearchService;
class SearchEngines;
class VolumeControlHost;
class MapScreenHost;

// The maps and what is read with them.
struct MapsWing {
    std::unique_ptr<PageCache> pageCache;
    std::unique_ptr<MapRegistry> registry;
    std::unique_ptr<ShieldLibrary> shields;
    std::unique_ptr<LandmarkFiles> modelFiles;
    // "images.zbi" of the installed data, opened by the path set-up.
    std::unique_ptr<ZbiArchive> images;
    bool imagesOpen = false;
    PoiIconTable poiIcons;
    // Which point-of-interest groups and categories are shown; the POI
    // visibility store loads and saves them.
    PoiVisibility poiTables;
};

// Positions and routes.
struct NavigationWing {
    // Where the fix posts its first-fix event (the main window); it
    // outlives the fix.
    std::unique_ptr<AppEventPoster> fixEvents;
    // The device's one published fix, guarded by the application lock;
    // made with the locks, so it outlives every source writing into it.
    std::unique_ptr<GpsFix> gpsFix;
    std::unique_ptr<GpsSourceControl> gpsSource;
    bool gpsEnabled = false;
    bool gpsWasEnabled = false;
    // The settings' "AdventureMode" (the other routing options are read
    // from the settings when a route is asked for).
    bool adventureMode = false;
    bool routeDroppedByCard = false;
    // The route finder, its route monitor and the motion model (boot step
    // 35); released before the maps and the voices they read.
    std::unique_ptr<AppRouting> routing;
    // The session that steps the routing's parts on its own timer; it goes
    // before the routing.
    std::unique_ptr<AppNavigationSession> session;
    // The itinerary driven with the route finder; released before it.
    std::unique_ptr<AppItinerary> itinerary;
    // Records the published fixes into the user folder's track logs while
    // the user allows it; it listens to gpsFix, which outlives it.
    std::unique_ptr<GpsLogRecorder> gpsLog;
    // The track-log upload and its own HTTP client; the uploader reads the
    // recorder's chunks, so both go before the recorder.
    std::unique_ptr<HttpClient> trackLogHttp;
    std::unique_ptr<GpsLogUploader> trackLogUploader;
    // What the running upload's pane shows; done once it ended.
    std::shared_ptr<ProgressChannel> trackLogProgress;
    // The demo player (boot step 52); released before the screens it drives.
    std::unique_ptr<AppDemo> demo;
};

// The user's databases and settings.
struct StoresWing {
    std::unique_ptr<DBManager> mainDb;
    std::unique_ptr<DBManager> demoDb;
    // The demonstration runs on its own database so it never touches the user's.
    bool demoActive = false;
    std::unique_ptr<SettingsStore> settings;
    // The database was made (or its settings restored) in this start.
    bool databaseCreated = false;
    // The stores in use: the user's, or the demo's while a demonstration
    // runs on its own data set; the user's wait in mainRecents and
    // mainFavourites meanwhile. After a demonstration its stores stay
    // (over the closed demo database) until the next one or the shutdown,
    // since a screen closing at its end may still hold them.
    std::unique_ptr<RecentsDB> recents;
    std::unique_ptr<FavouritesDB> favourites;
    std::unique_ptr<RecentsDB> mainRecents;
    std::unique_ptr<FavouritesDB> mainFavourites;
    std::unique_ptr<RecentsDB> demoRecents;
    std::unique_ptr<FavouritesDB> demoFavourites;
    // Counts the switches between the user's and the demo's stores, so that
    // what is made over the store in use is made again after one.
    uint32_t dataSetSwitches = 0;
    // Null without the favourites store: no community functions then.
    std::unique_ptr<CommunityClient> community;
    // The favourites as the POI visibility store asks them; outlives it.
    std::unique_ptr<PoiFavouritesSource> poiFavourites;
    std::unique_ptr<PoiVisibilityStore> poiVisibility;
    // The speed cameras; the store asks the maps through alertMaps, which
    // outlives it.
    std::unique_ptr<AppAlertMaps> alertMaps;
    std::unique_ptr<AlertsDB> alerts;

    DBManager* db() const { return demoActive && demoDb ? demoDb.get() : mainDb.get(); }
};

// The dialog stack and the screens the application itself knows.
struct ScreensWing {
    // What the map screen's view asks of the application; released after
    // the dialog stack, whose map screen owns the view.
    std::unique_ptr<MapViewHost> mapViewHost;
    // What the map screen's volume widget asks; released after the stack too.
    std::unique_ptr<VolumeControlHost> volumeHost;
    // What the map screen keeps in the settings; released after the stack too.
    std::unique_ptr<MapScreenHost> mapScreenHost;
    // The favourites and traffic events the map draws; released with the host.
    std::unique_ptr<OverlaySource> overlay;
    std::unique_ptr<DialogStack> dialogStack;
    // Owned until it becomes the stack's root; the stack owns it then.
    UIDialog* splash = nullptr;
    bool splashOwnedByStack = false;
    // The map screen: the stack's root, which owns it.
    UIDialog* mapScreen = nullptr;
    // The search engines of the open maps, made with the map screen, and the
    // service that runs the search screens' searches on its own thread,
    // made with the application and stopped before the maps close.
    std::unique_ptr<SearchEngines> searchEngines;
    std::unique_ptr<SearchService> search;
    // Borrowed: the dialog that follows the running transfer.
    UIDialog* downloadListener = nullptr;
    // The images every screen draws from; published process-wide.
    ImageCache imageCache;
    TimerSlot searchTimer;
    TimerSlot drawTimer;
    bool askLanguage = false;
};

// What the program fetches and offers online.
struct OnlineWing {
    bool trafficEnabled = false;
    bool trafficAvailable = false;
    int32_t trafficInterval = 0;
    TimerSlot trafficTimer;
    // The route finder's traffic events as the favourites store reads and
    // fills them; made before the store, released after it.
    std::unique_ptr<TrafficEventTable> trafficEvents;
    // Updates, the content store and the voice list (BootServices::onlineContent).
    std::unique_ptr<OnlineContent> content;
    // The trigger files that announce an offer of the store, and the lock
    // of what the watcher found; the watcher goes first.
    std::unique_ptr<platform::RecursiveLock> trgLock;
    std::unique_ptr<platform::TrgWatcher> trgWatcher;
};

// The device: timers, the start-up's thread, the configuration.
struct PlatformWing {
    std::unique_ptr<WindowTimer> timer;
    std::unique_ptr<BootThread> bootThread;
    std::unique_ptr<AudioExtension> audioExtension;
    // The voices and the sound output; guidance speaks through its language manager.
    std::unique_ptr<VoiceSystem> voices;
    // Borrowed from the program's entry, which read it before the window existed.
    const CustomisationTable* customisation = nullptr;
    ConfigTree oemConfig;
    std::unique_ptr<AppConfig> appConfig;
    std::string osLanguage;
    int32_t demoIdleTime = 15000;
    // The keypad's letters for digits from the device profile ("Alpha2NumericMap").
    std::string alphaNumericMap;
    // Watches the installed data's folder on its storage card.
    std::unique_ptr<platform::SysWatch> sysWatch;
    // The backlight, the battery and the system's power notifications.
    std::unique_ptr<platform::PowerManager> power;
    // Calls, links, text messages in and out; and whether it can send.
    std::unique_ptr<platform::MessagingService> messaging;
    bool canSendMessages = false;
    // Makes sure a web request's network can be reached; the online
    // clients call it on their workers.
    std::unique_ptr<platform::ConnectionManager> connection;
};

// Every wing, as the root holds them.
struct AppWings {
    MapsWing maps;
    NavigationWing navigation;
    StoresWing stores;
    ScreensWing screens;
    OnlineWing online;
    PlatformWing platform;
};

}  // namespace korvel
