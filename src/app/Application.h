// The one application object that holds the running program together: the
// composition root. It owns the program's services, grouped per wing
// (AppWings.h) with their ownership in the type, the small owners of what
// the program does with them (Application.cpp), and the hosts that answer
// the screens; the platform answers the operations of AppPlatform.
#pragma once

#include "app/AppPlatform.h"
#include "app/AppUiThread.h"
#include "app/BootServices.h"
#include "app/ProgramAssembly.h"
#include "core/config/AppEnvironment.h"
#include "platform/MessageSink.h"

#include <atomic>
#include <memory>
#include <string>

namespace korvel {

struct AppWings;
struct MapsWing;
struct NavigationWing;
struct OnlineWing;
struct PlatformWing;
struct ScreensWing;
struct StoresWing;
class AppCountryChange;
class AppDataReset;
class AppDemoControl;
class AppDialogQueue;
class AppEventHandler;
class AppGps;
class AppLaunchRequests;
class AppLocationMessages;
class AppMapScreen;
class AppMenuHost;
class AppPowerEvents;
class AppScreensaver;
class AppStartUp;
class AppStorageCard;
class AppStoreOffer;
class AppToolkitEnvironment;
class AppTrackLogs;
class AppTrafficRefresh;
struct RoutingPorts;
class CommunityHost;
class FavouritesHost;
class InfoHost;
class PoiHost;
class SearchHost;
class StackHost;
class StartHost;
class StoreHost;
struct BootSequencePorts;

class Application : public AppPlatform, public AppUiThread {
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The owners of the program's behaviour.
    AppStartUp& startUp();
    AppGps& gps();
    AppStorageCard& card();
    AppPowerEvents& powerEvents();
    AppScreensaver& screensaver();
    AppDemoControl& demoControl();
    AppLaunchRequests& launchRequests();
    AppLocationMessages& locationMessages();
    AppStoreOffer& storeOffer();
    AppTrafficRefresh& traffic();
    AppTrackLogs& trackLogs();
    AppDataReset& dataReset();
    AppEventHandler& events();
    AppCountryChange& countryChange();
    AppDialogQueue& dialogQueue();
    // Builds the map screen and drives it.
    AppMapScreen& mapScreen();
    // What routing is built with: the wings, the toolkit, the main window,
    // and the boot services that hear what guidance says and plays.
    RoutingPorts routingPorts();

    // The answers to the toolkit and the screens: the start makes the
    // toolkit environment the process's (toolkitEnvironment()); the other
    // hosts go to what is built with them. The menu host builds the screens
    // that other areas open by dialog id; one owner answers the information
    // and the start screens, one the favourites, itinerary and POI screens.
    AppToolkitEnvironment& toolkit();
    StackHost& stackHost();
    AppMenuHost& menus();
    SearchHost& search();
    StoreHost& store();
    InfoHost& info();
    StartHost& startScreens();
    FavouritesHost& favourites();
    PoiHost& poi();
    CommunityHost& community();

    bool postAppEvent(int code, intptr_t param = 0) override;
    bool postAppEventText(int code, const std::string& text) override;

    // Releases everything the start-up and the boot made, in order
    // (AppShutdown.cpp). Safe after a failed start and when run twice.
    void shutdown();

    // The lock around dialog creation and dialog-stack changes, and the lock
    // around the GPS fix and the state the online clients share, made once
    // the object exists (the platform layer calls createLocks).
    platform::RecursiveLock& applicationLock() override { return *applicationLock_; }
    platform::RecursiveLock& sharedDataLock() { return *sharedDataLock_; }
    void createLocks();

    // The services, per wing (AppWings.h); the creators of the services
    // other wings build.
    MapsWing& maps();
    const MapsWing& maps() const;
    NavigationWing& navigation();
    StoresWing& stores();
    const StoresWing& stores() const;
    ScreensWing& screens();
    const ScreensWing& screens() const;
    OnlineWing& online();
    PlatformWing& platform();
    const PlatformWing& platform() const;
    BootServices& bootServices() { return bootServices_; }
    // What the boot sequence runs over: the wings, the owners whose part of
    // the start it runs, and the root's closures over the parts that still
    // take the whole application.
    BootSequencePorts bootPorts();
    // Puts the program together: fills the boot's creators (the map screen
    // and what it answers, the stores, the dialogs of received messages and
    // of application events, the launch actions' favourites, the voices)
    // over the services they use, with the platform's parts.
    void assemble(PlatformParts parts);
    AppEnvironment& environment() { return environment_; }
    const AppEnvironment& environment() const { return environment_; }
    DialogStack* dialogStack() const;

    // Borrowed: the main window's queue; null before it exists and after it is gone.
    platform::MessageSink* mainWindow = nullptr;
    // The start has completed.
    std::atomic<bool> running{false};

private:
    struct Owners;

    // The demo player over the main window and the screens, made by the
    // user-interface thread when the boot has ended.
    void makeDemo();

    // Made before the owners, which hold references into it, and gone after them.
    std::unique_ptr<AppWings> wings_;
    BootServices bootServices_;
    AppEnvironment environment_;
    std::unique_ptr<Owners> owners_;
    std::unique_ptr<platform::RecursiveLock> applicationLock_;
    std::unique_ptr<platform::RecursiveLock> sharedDataLock_;
};

// The one application object, or null before it exists and after it is gone.
Application* theApplication();
void setTheApplication(Application* application);

}  // namespace korvel
