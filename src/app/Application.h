// The one application object that holds the running program together: the
// long-lived services and screens, the folders it works in, and the
// platform's services as virtual operations that the platform layer
// implements. The rest of the program asks it for those services.
#pragma once

#include "core/config/AppEnvironment.h"
#include "core/threading/TimerSlot.h"
#include "platform/RecursiveLock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

// Services of the subsystems the application holds. Those that exist are
// owned here; the others are reached through pointers until their
// subsystems arrive.
class BootThread;
class CePowerManagerEx;
class CommunityClient;
class ConfigTree;
class ConnectionManagerClient;
class CustomisationTable;
class DBManager;
class DemoPlayer;
class DialogStack;
class FavouritesDB;
class GpsLogRecorder;
class HttpClient;
class LandmarkFiles;
class LanguageManager;
class MapDialog;
class MapRegistry;
class MessagingService;
class MotionModel;
class PlatformProfile;
class PoiVisibilityStore;
class RecentsDB;
class RouteFinder;
class ScreensaverTimer;
class SearchProviderClient;
class ShieldLibrary;
class SoundPlayer;
class StoreClient;
class SysWatch;
class TrackFileList;
class TrgWatcher;
class UIDialog;
class UpdateManager;
class NetVoiceClient;
class WindowTimer;
struct VoiceEntry;

// Makes the locks the program shares between threads.
class LockFactory {
public:
    virtual ~LockFactory() = default;
    // A new lock owned by the caller.
    virtual std::unique_ptr<platform::RecursiveLock> createLock() = 0;
};

// Optional extension of the sound controls; the default one is never available.
class AudioExtension {
public:
    virtual ~AudioExtension() = default;
    virtual void unused() {}
    virtual bool isAvailable() { return false; }
    virtual void activate() {}
};

// What the application asks of the GPS source it holds.
class GpsSourceControl {
public:
    virtual ~GpsSourceControl() = default;
    virtual int statusWord() const = 0;
    virtual int secondStatusWord() const = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool on) = 0;
};

// A dialog the boot wants shown once it has completed.
struct QueuedDialog {
    UIDialog* dialog = nullptr;
    // The dialog above which it goes; none for the top.
    UIDialog* anchor = nullptr;
    uint32_t priority = 0;
    uint32_t sequence = 0;
};

class Application : public LockFactory {
public:
    static constexpr uint16_t kNoPendingCountry = 65535;
    static constexpr int kNoGpsSourceStatus = -3;
    static constexpr int kDialogQueueCapacity = 10;
    static constexpr int kDefaultDemoIdleTime = 15000;

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Platform operations, in their slot order. What a create operation
    // answers belongs to the caller.
    virtual void onMapScreenReady() {}
    virtual int destroyMainWindow() = 0;
    virtual bool dataBesideProgram() = 0;
    virtual uint64_t freeVirtualMemory() = 0;
    virtual WindowTimer* createTimer() = 0;
    virtual DialogStack* createDialogStack(int width, int height) = 0;
    virtual MessagingService* createMessaging() = 0;
    virtual HttpClient* createHttpClient() = 0;
    virtual CePowerManagerEx* createPowerManager() = 0;
    virtual TrackFileList* createTrackFileList() { return nullptr; }
    virtual SoundPlayer* createSoundOutput() = 0;
    virtual AudioExtension* createAudioExtension() = 0;
    virtual GpsSourceControl* openGpsSource() = 0;
    virtual ConnectionManagerClient* createConnectionManager() = 0;
    virtual ScreensaverTimer* createScreensaver() = 0;
    virtual void onGpsOff() = 0;
    virtual void onGpsOn() = 0;
    virtual std::string platformName() = 0;
    // Serial speeds ending with 0; none by default.
    virtual const uint32_t* gpsBaudRates() { return nullptr; }
    virtual int platformFlag() { return 0; }
    virtual int gpsPortCount() { return 0; }
    virtual int gpsSourceStatus();
    virtual int gpsSourceValue();
    virtual void openGpsPort(int /*port*/, uint32_t /*speed*/) {}
    virtual void setGpsEnabled(bool on);
    virtual bool isGpsEnabled();
    virtual int reservedQuery() { return 1; }
    virtual void reservedAction() {}
    virtual int launchExternalApp(const std::string& /*path*/) { return 0; }
    virtual bool hasDataPath() { return true; }

    // Appends a dialog to be shown when the boot completes.
    void queueDialog(UIDialog* dialog, UIDialog* anchor, uint32_t priority);
    // Shows the queued dialogs in ascending priority (ties in queuing order),
    // each above the previous one, and empties the queue.
    void showQueuedDialogs();
    const std::vector<QueuedDialog>& dialogQueue() const { return dialogQueue_; }

    // The lock around dialog creation and dialog-stack changes, and the lock
    // around the GPS fix and the state the online clients share.
    platform::RecursiveLock& applicationLock() { return *applicationLock_; }
    platform::RecursiveLock& sharedDataLock() { return *sharedDataLock_; }
    // Creates the two locks; the platform layer calls it once the object exists.
    void createLocks();

    // The user's databases of one mode: the normal ones, or the separate
    // set the demonstration runs on so it never touches the user's data.
    struct UserDatabases {
        std::unique_ptr<DBManager> db;
        RecentsDB* recents = nullptr;
        FavouritesDB* favourites = nullptr;
    };
    // The set in use: the demonstration's while it runs, else the user's.
    UserDatabases& activeUserData() { return demoUserDataActive ? demoUserData : userData; }

    bool running = false;
    bool externalAppRunning = false;
    bool bootFailed = false;
    bool screenEnabled = false;
    MapDialog* mapDialog = nullptr;
    TimerSlot searchTimer;
    UIDialog* downloadListener = nullptr;
    bool askLanguage = false;
    MessagingService* messaging = nullptr;
    DialogStack* dialogStack = nullptr;
    CePowerManagerEx* powerManager = nullptr;
    std::unique_ptr<WindowTimer> timer;
    SoundPlayer* soundOutput = nullptr;
    std::unique_ptr<AudioExtension> audioExtension;
    const CustomisationTable* customisation = nullptr;
    TimerSlot drawTimer;
    LanguageManager* languageManager = nullptr;
    UserDatabases userData;
    UserDatabases demoUserData;
    bool demoUserDataActive = false;
    PlatformProfile* profile = nullptr;
    VoiceEntry* currentVoice = nullptr;
    AppEnvironment environment;
    bool gpsEnabled = false;
    std::unique_ptr<MapRegistry> mapRegistry;
    RouteFinder* routeFinder = nullptr;
    GpsSourceControl* gpsSource = nullptr;
    MotionModel* motionModel = nullptr;
    BootThread* bootThread = nullptr;
    TimerSlot trafficTimer;
    std::unique_ptr<ConfigTree> oemConfig;
    bool resetConfirmed = false;
    GpsLogRecorder* gpsLogRecorder = nullptr;
    UIDialog* splashDialog = nullptr;
    std::unique_ptr<ShieldLibrary> shieldLibrary;
    std::unique_ptr<LandmarkFiles> modelFiles;
    UpdateManager* updateManager = nullptr;
    NetVoiceClient* netVoiceClient = nullptr;
    StoreClient* storeClient = nullptr;
    TrackFileList* trackFiles = nullptr;
    SearchProviderClient* searchProviders = nullptr;
    std::string osLanguage;
    TimerSlot countryTimer;
    uint16_t pendingCountry = kNoPendingCountry;
    bool databaseCreated = false;
    PoiVisibilityStore* poiVisibility = nullptr;
    ScreensaverTimer* screensaver = nullptr;
    CommunityClient* community = nullptr;
    int32_t launchAction = 0;
    bool storedMessagesRead = false;
    bool bootDone = false;
    bool routeDroppedByCard = false;
    // Route options of the settings.
    struct RouteOptions {
        bool avoidTolls = false;
        bool fastest = false;
        bool shortest = false;
        bool pedestrian = false;
        bool adventureMode = false;
        bool blockUnsafeRoads = false;
    };
    RouteOptions routeOptions;
    bool trafficEnabled = false;
    bool trafficAvailable = false;
    int32_t trafficInterval = 0;
    SysWatch* sysWatch = nullptr;
    uint32_t uiFlags = 0;
    int32_t demoIdleTime = kDefaultDemoIdleTime;
    DemoPlayer* demoPlayer = nullptr;
    bool gpsWasEnabled = false;
    ConnectionManagerClient* connectionManager = nullptr;
    bool bootErrorFlag = false;
    TrgWatcher* trgWatcher = nullptr;

protected:
    // Clears the current GPS fix and tells the map screen its position is no
    // longer valid; the navigation layer and the map screen provide it.
    virtual void invalidateGpsPosition() {}
    // Inserts a queued dialog into the dialog stack above its anchor.
    virtual void insertQueuedDialog(UIDialog* dialog, UIDialog* anchor) = 0;
    // Hands a queued dialog to the user-interface thread (application event 17).
    virtual void postShowDialog(UIDialog* dialog, UIDialog* anchor) = 0;

private:
    std::vector<QueuedDialog> dialogQueue_;
    std::unique_ptr<platform::RecursiveLock> applicationLock_;
    std::unique_ptr<platform::RecursiveLock> sharedDataLock_;
};

// The one application object, or null before it exists and after it is gone.
Application* theApplication();
void setTheApplication(Application* application);

}  // namespace korvel
