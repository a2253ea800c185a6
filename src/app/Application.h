// The one application object that holds the running program together: the
// composition root. Its services are grouped per wing (AppWings.h) with
// their ownership in the type; the platform's services are virtual
// operations that the platform layer implements. The start-up, the boot,
// the event handler and the shutdown have files of their own beside it.
#pragma once

#include "app/AppCountryChange.h"
#include "app/AppDemoControl.h"
#include "app/AppEventRouter.h"
#include "app/AppLaunchRequests.h"
#include "app/AppMenuHost.h"
#include "app/AppScreensaver.h"
#include "app/AppUiHost.h"
#include "app/AppWings.h"
#include "app/BootServices.h"
#include "core/config/AppEnvironment.h"
#include "platform/MessageSink.h"
#include "platform/PlatformProfile.h"
#include "platform/RecursiveLock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvel {

struct DemoCommandRecord;
struct ReplayKeyRecord;
struct ReplayPointerRecord;

// Makes the locks the program shares between threads.
class LockFactory {
public:
    virtual ~LockFactory() = default;
    // A new lock owned by the caller.
    virtual std::unique_ptr<platform::RecursiveLock> createLock() = 0;
};

// A dialog the boot wants shown once it has completed.
struct QueuedDialog {
    UIDialog* dialog = nullptr;
    // The dialog above which it goes; none for the top.
    UIDialog* anchor = nullptr;
    uint32_t priority = 0;
    uint32_t sequence = 0;
};

// The parameter of application event 17: a dialog made on another thread
// and the stacked dialog above which it goes (null: on top).
struct ShowDialogRecord {
    UIDialog* dialog = nullptr;
    UIDialog* anchor = nullptr;
};

// What the start-up decided.
enum class StartOutcome {
    // The boot runs on the boot thread.
    Booting,
    // The installed data is missing or damaged: the program stays usable
    // only for repairing it.
    Repair,
    // The screen could not be set up.
    ScreenFailed,
    // The installed data is newer than the program (bootErrorText says so).
    DataNewer,
};

class Application : public LockFactory {
public:
    static constexpr int kNoGpsSourceStatus = -3;
    static constexpr int kDialogQueueCapacity = 10;
    // The longest wait of the boot thread for the user-interface thread to
    // take a progress text.
    static constexpr int kProgressPauseMs = 50;

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Platform operations, in their slot order.
    virtual void onMapScreenReady() {}
    // Ends the program: the main loop stops.
    virtual int destroyMainWindow() = 0;
    virtual bool dataBesideProgram() = 0;
    virtual uint64_t freeVirtualMemory() = 0;
    // None while no main window exists.
    virtual std::unique_ptr<WindowTimer> createTimer() = 0;
    // The dialog stack with the screen output that shows it; none when it cannot be made.
    virtual std::unique_ptr<DialogStack> createDialogStack(int width, int height) = 0;
    virtual std::unique_ptr<AudioExtension> createAudioExtension() { return std::make_unique<AudioExtension>(); }
    virtual std::unique_ptr<GpsSourceControl> openGpsSource() = 0;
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
    // Event 11 (after an update): the program starts again from its splash
    // screen. The platform ends this run in order and starts anew; by
    // default the program only ends.
    virtual void restartProgram() { destroyMainWindow(); }
    // Starts a program; 0 when nothing started.
    virtual int launchExternalApp(const std::string& /*path*/) { return 0; }
    // Asks the programs started from `path` to end.
    virtual void stopExternalApp(const std::string& /*path*/) {}
    virtual bool hasDataPath() { return !environment.rootFolder.empty(); }
    // The device profile; none where the platform has none.
    virtual const platform::PlatformProfile* deviceProfile() const { return nullptr; }
    // The language of the system's locale ("de"); "" for none.
    virtual std::string systemLocale() const { return {}; }
    // The device's power manager; none where the platform has none.
    virtual std::unique_ptr<platform::PowerManager> createPowerManager() { return nullptr; }
    // The phone's messaging; none where the platform has none.
    virtual std::unique_ptr<platform::MessagingService> createMessaging() { return nullptr; }
    // The data connection's client; none where the platform has none.
    virtual std::unique_ptr<platform::ConnectionManager> createConnectionManager() { return nullptr; }

    // Kinds of a received message.
    static constexpr int kReceivedCategory = 0;
    static constexpr int kReceivedLocation = 1;

    // Commands (AppCommands.cpp), on the user-interface thread.
    // Events 46 and 47: the POI screens changed which groups (or
    // categories) show; every map group's (category's) flag is written.
    void onPoiVisibilityChanged(bool groups);

    AppLaunchRequests& launchRequests() { return launchRequests_; }
    AppScreensaver& screensaver() { return screensaver_; }
    // Keeps the machine from sleeping while a route is guided (each tick).
    void holdAwakeWhileGuiding();
    // Event 86: the content store's status (2: show its install list now).
    void onStoreStatus(intptr_t status);
    // Traffic (AppTraffic.cpp): switches the periodic traffic refresh on
    // (its timer armed every online.trafficInterval seconds, the map screen
    // following the download) or off, and with `request` asks for the feed
    // now. The feed is asked of the favourites store for the country under
    // the map view.
    void refreshTraffic(bool enable, bool request);
    void requestTrafficFeed();
    // The traffic feed is being downloaded or imported.
    bool trafficJobRunning() const;
    // The platform blanks its display (true) or shows the frame again.
    virtual void showScreensaver(bool /*on*/) {}
    // Event 66: the first asks again, with the warning that all data will be
    // lost; the second deletes the user database and ends the program.
    void onResetAllData();
    // Shows a received location or category message (not when deferred);
    // true exactly when a dialog was shown, so that the sender keeps or
    // files the message accordingly.
    bool onLocationMessage(const std::string& sender, const std::string& text, bool defer);
    // Lets the messaging service hand over the location messages waiting in
    // the spool (AppMessaging.cpp): at the start they only count (a dialog
    // cannot show yet); once the map screen is ready they are shown and
    // those shown are deleted.
    void readStoredMessages(bool atStart);

    // The content store's offer (AppStoreOffer.cpp): the trigger files are
    // looked for once at the end of the boot; when one is there the store
    // client has an offer pending, and the user is asked whether to see it.
    void startTrgWatcher();
    // Queues the store's question above the map screen when an offer is pending.
    void queueStoreQuestion();
    // The answer to it: Yes shows the store's install list, No declines the
    // offer (the same trigger files ask nothing at the next starts).
    void onStoreAnswer(int result);
    AppDemoControl& demoControl() { return demoControl_; }
    // The account menu's track-log upload (AppTrackLogs.cpp): the recorder
    // stops, what it recorded since the last upload the service took goes
    // to the log service in one request under a progress pane, and event
    // 88 tells the outcome (the recorder then goes on).
    void uploadTrackLogs();

    // Replaces the GPS source by the player of a recording (an NMEA
    // recording, `speed` times faster than recorded, or a track log) from
    // now on; false with the reason when it cannot be read (the source in
    // use stays then).
    bool playGpsRecording(const std::string& path, std::string& reason, uint32_t speed = 1);

    // The start-up on the user-interface thread (AppStartUp.cpp): paths,
    // screen, splash, identity, the installed-data check, then the boot
    // thread or the repair path.
    StartOutcome startApplication(const CustomisationTable* customisation, int width, int height, int dpi,
                                  const std::string& registryDataPath, const std::string& dataFolder);
    bool initScreen(int width, int height);
    // Fills the environment's folders from the customisation table and the
    // requested folders, creates the missing ones and opens the images archive.
    bool setupPaths(const CustomisationTable* customisation, const std::string& registryDataPath,
                    const std::string& dataFolder);
    // Brings the marker file beside the program up to date (never over the
    // OEM configuration).
    void writeOemMarker();

    // Events (AppEventHandler.cpp). Posting works from any thread; false
    // when there is no main window or the message was not queued.
    bool postAppEvent(int code, intptr_t param = 0);
    // Posts a copy of the text as the event's parameter; the handler frees it.
    bool postAppEventText(int code, const std::string& text);
    // Runs on the user-interface thread for window messages 10817 and 10818:
    // the receiver of the code in the event table (AppEventTable.cpp) runs.
    void onAppEvent(int code, intptr_t param);
    // The storage-card watch's messages become card events; false for
    // other messages.
    bool onCardWatchMessage(uint32_t message, uintptr_t wParam);
    // The power thread's messages (AppPowerEvents.cpp): the program parks
    // before a suspend and goes on after it, or waits for its card; the
    // backlight follows. False for other messages.
    bool onPowerMessage(uint32_t message);
    // Whether the window loop hands the message on at all.
    bool acceptsMessage(uint32_t message, int code) const;
    // Frees what a message that is not handed on carries (heap texts and records).
    void discardMessage(uint32_t message, int code, intptr_t param) const;
    // The receivers of the application events.
    const AppEventRouter& eventRouter() const { return events_; }
    void onBootCompleted();
    // Stores the flag, marks the boot failed and posts event 14 with the text.
    void showBootError(const std::string& text, bool flag);

    // Releases everything the start-up and the boot made, in order
    // (AppShutdown.cpp). Safe after a failed start and when run twice.
    void shutdown();

    // Appends a dialog to be shown when the boot completes.
    void queueDialog(UIDialog* dialog, UIDialog* anchor, uint32_t priority);
    // Shows the queued dialogs in ascending priority (ties in queuing order),
    // each above the previous one, and empties the queue.
    void showQueuedDialogs();
    const std::vector<QueuedDialog>& dialogQueue() const { return dialogQueue_; }

    // The boot thread waits after each progress text until the
    // user-interface thread has taken it, at most kProgressPauseMs.
    void waitForProgressTaken();

    // The lock around dialog creation and dialog-stack changes, and the lock
    // around the GPS fix and the state the online clients share.
    platform::RecursiveLock& applicationLock() { return *applicationLock_; }
    platform::RecursiveLock& sharedDataLock() { return *sharedDataLock_; }
    // Creates the two locks; the platform layer calls it once the object exists.
    void createLocks();

    DialogStack* dialogStack() const { return screens.dialogStack.get(); }

    MapsWing maps;
    NavigationWing navigation;
    StoresWing stores;
    ScreensWing screens;
    OnlineWing online;
    PlatformWing platform;
    // Creators of the services other wings build.
    BootServices bootServices;
    AppEnvironment environment;
    // Borrowed: the main window's queue; null before it exists and after it is gone.
    platform::MessageSink* mainWindow = nullptr;

    // The start has completed (or failed, so its notice can be answered).
    std::atomic<bool> running{false};
    std::atomic<bool> bootFailed{false};
    // The boot passed all its steps.
    std::atomic<bool> bootDone{false};
    // The dialog stack may draw; cleared while the boot builds the map screen.
    std::atomic<bool> screenEnabled{false};
    // The storage card with the installed data is present.
    std::atomic<bool> cardPresent{true};
    // The card-removal sequence ran; the return sequence runs only after it.
    bool cardRemovalHandled = false;
    // The device is coming back from a suspend and waits for its card; the
    // card notices show their resume kinds meanwhile.
    std::atomic<bool> resumePending{false};
    // The pen is ignored while a macro's message shows.
    bool penInputHeld = false;
    bool resetConfirmed = false;
    bool bootErrorFlag = false;
    bool storedMessagesRead = false;
    // The text of the last boot error (for the platform's message when the
    // start-up itself fails).
    std::string bootErrorText;

protected:
    // Clears the current GPS fix and tells the map screen its position is no
    // longer valid; the navigation layer and the map screen provide it.
    virtual void invalidateGpsPosition() {}
    // Inserts a queued dialog into the dialog stack above its anchor.
    virtual void insertQueuedDialog(UIDialog* dialog, UIDialog* anchor);
    // Hands a queued dialog to the user-interface thread (application event 17).
    virtual void postShowDialog(UIDialog* dialog, UIDialog* anchor);

private:
    // Event actions (AppEventHandler.cpp).
    void onBootProgress(std::unique_ptr<std::string> text);
    void onBootFailed(std::unique_ptr<std::string> text);
    void onAskDeleteDatabase(std::unique_ptr<std::string> text);
    void onShowDialog(std::unique_ptr<ShowDialogRecord> record);
    void onLaunchApplication(std::unique_ptr<std::string> path);
    // Events 28 to 30 of the data connection (AppConnectionEvents.cpp).
    void onConnectionEvent(int code);
    // The card events (AppCardEvents.cpp).
    void onCardRemoved();
    void onCardInserted();
    void onCardWaitProgress(int percent);
    void onCardWaitTimeout();
    void onPowerSuspend();
    void onPowerResume();
    // The event notice on top, or null.
    UIDialog* topEventNotice() const;
    // Shows a new event notice of the kind over the root, or switches the
    // one on top to it.
    void showEventNotice(int kind, bool closeToRoot);
    // A step of a card sequence: the notice's progress and text, logged.
    void cardStep(int percent, const char* text);
    // The event table (AppEventTable.cpp) and the receivers it names.
    void registerEventReceivers();
    void registerTransferReceivers();
    void onInput(int code, intptr_t param);
    void onRestart();
    void onResize(intptr_t size);
    void onTimerTick();
    void onAbortConnection();
    // Shows the text of that number of the language tables (event 10).
    void showMessage(int textNumber);
    UIDialog* topDialog() const;
    void runDemoCommand(const DemoCommandRecord& command);
    void onReplayKey(const ReplayKeyRecord& record);
    void onReplayPointer(const ReplayPointerRecord& record);
    void refreshScreen();
    // Decides on the installed data and starts the boot or the repair path.
    StartOutcome checkInstalledData();
    void startRepairPath(bool dataMissing);

    AppEventRouter events_;
    AppUiHost uiHost_{*this};
    AppMenuHost menuHost_{*this};
    AppScreensaver screensaver_{*this};
    AppDemoControl demoControl_{*this};
    AppCountryChange countryChange_{*this};
    AppLaunchRequests launchRequests_{*this};
    std::vector<QueuedDialog> dialogQueue_;
    std::unique_ptr<platform::RecursiveLock> applicationLock_;
    std::unique_ptr<platform::RecursiveLock> sharedDataLock_;
    std::mutex progressMutex_;
    std::condition_variable progressCondition_;
    uint64_t progressPosted_ = 0;
    uint64_t progressTaken_ = 0;
};

// The one application object, or null before it exists and after it is gone.
Application* theApplication();
void setTheApplication(Application* application);

}  // namespace korvel
