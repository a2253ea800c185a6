// The one long initialisation of the program, run on the boot thread while
// the splash screen shows its progress: folders, the user database and its
// settings, the map data, the configuration, the map screen and the
// dialogs to show once the start is complete. It reports each step as a
// progress event, a fatal failure as event 14, a damaged database as event
// 15 and its end as event 13; a raised stop flag ends it between two steps
// without an event.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace korvel {

class AlertDisplay;
class AlertSound;
class AppDialogQueue;
class AppEnvironment;
class AppEventHandler;
class AppGps;
class AppItinerary;
class AppLocationMessages;
class AppMenuHost;
class AppPlatform;
class AppRouting;
class AppStartUp;
class AppStorageCard;
class AppStoreOffer;
class AppTrafficRefresh;
class AppUiThread;
class DBManager;
class InfoHost;
class StartHost;
struct BootServices;
struct MapsWing;
struct NavigationWing;
struct OnlineWing;
struct PlatformWing;
struct ScreensWing;
struct StoresWing;

namespace platform {
class MessageSink;
}

// What the boot makes of the parts that still stand on the whole
// application (the routing with its itinerary, the map screen's hold on
// routing and alerts, the volume of the screen taps): closures of the root.
struct BootParts {
    std::function<std::unique_ptr<AppRouting>()> routing;
    std::function<std::unique_ptr<AppItinerary>(AppRouting& routing)> itinerary;
    std::function<void()> attachRouting;
    std::function<AlertSound*()> alertSound;
    std::function<AlertDisplay*()> alertDisplay;
    std::function<void()> attachAlerts;
    std::function<void()> muteScreenTaps;
};

// The wings the boot fills, the creators of other wings' services, the
// queue with its lock, the platform's operations, the owners whose part
// of the start it runs (the start's flags, the event handler's progress
// and failures, the dialogs queued for after the start, the GPS, the
// store's offer, the traffic refresh, the card and received
// messages), the hosts of the screens it queues, and the parts above.
struct BootSequencePorts {
    MapsWing& maps;
    NavigationWing& navigation;
    StoresWing& stores;
    ScreensWing& screens;
    OnlineWing& online;
    PlatformWing& platform;
    AppEnvironment& environment;
    const BootServices& services;
    AppUiThread& ui;
    AppPlatform& program;
    platform::MessageSink* const& mainWindow;
    AppEventHandler& events;
    AppStartUp& startUp;
    AppDialogQueue& dialogQueue;
    AppLocationMessages& locationMessages;
    AppGps& gps;
    AppStoreOffer& storeOffer;
    AppTrafficRefresh& traffic;
    AppStorageCard& card;
    AppMenuHost& menus;
    InfoHost& info;
    StartHost& startScreens;
    BootParts parts;
};

class BootSequence {
public:
    static constexpr int kStepCount = 54;

    BootSequence(BootSequencePorts ports, const std::atomic<bool>& stop);
    void run();

    // The standard folders below the installed data, made when missing.
    static constexpr const char* kDataFolders[] = {"voices",           "templates", "setup",     "maps",
                                                   "images_favorites", "fonts",     "alerts_db", "itineraries",
                                                   "favourites",       "speedcams"};

private:
    enum class Next { Go, Stop };

    // The stop flag between two steps.
    bool cancelled() const { return stop_.load(); }
    // Stopped, or the user database refused a write for a full disk (which
    // ends the boot with a message saying so): looked at between stages.
    bool halted();
    void progress(const char* text);
    // A failure that ends the boot.
    Next fatal(const std::string& text);
    // A failure reported while the boot goes on.
    void reported(const std::string& text);
    Next damagedDatabase(const char* text);
    // Logs that a step waits for a service no wing builds yet.
    static void skipped(int step, const char* service);
    bool settingIs(const char* key, const char* value);
    void setSetting(const char* key, const char* value);

    Next folders();
    // Boot3DLayer.cpp: the 3D layer's model store (step 2), the landmarks (step 40).
    void graphics3D();
    void landmarks();
    Next database();
    Next loadPrecreatedDatabase();
    Next upgradeDatabase();
    Next settings();
    void routingOptions();
    Next timers();
    void mapSupport();
    Next configuration();
    Next icons();
    Next maps();
    void scheme();
    // The steps that call the creators of BootServices (BootServiceSteps.cpp).
    void recentsStore();
    void favouritesStore();
    void purgeRecents();
    Next voices();
    bool selectVoiceFile(const std::string& fileName);
    bool selectVoiceForLanguage(const std::string& language);
    void poiVisibilityStore();
    void convertFavourites();
    Next storeTableChecks(DBManager& db);
    void soundOutput();
    void cardWatch();
    void powerManager();
    void screenTapSound();
    void messagingService();
    void communityClient();
    void commsCheck();
    void legalNotice();
    void languageDialog();
    void connectionManager();
    void poiSettings();
    void speedCameras();
    Next databaseChecks();
    void firstStartSettings();
    Next mapScreen();
    void routeFinder();
    void gpsLogRecorder();
    void gpsSource();
    void initialCountry();
    void queueReleaseNotice();
    void profileSettings();
    void finish();

    BootSequencePorts ports_;
    const std::atomic<bool>& stop_;
    // Step 25 chose the voice of the device's language.
    bool voiceOfDeviceLanguage_ = false;
};

}  // namespace korvel
