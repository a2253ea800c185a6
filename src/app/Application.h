// The one application object that holds the running program together: the
// composition root. Its services are grouped per wing (AppWings.h) with
// their ownership in the type; what the program does with them lives in
// small owners beside it, each reached through its accessor; the platform
// answers the operations of AppPlatform.
#pragma once

#include "app/AppCountryChange.h"
#include "app/AppDataReset.h"
#include "app/AppDemoControl.h"
#include "app/AppDialogQueue.h"
#include "app/AppEventHandler.h"
#include "app/AppGps.h"
#include "app/AppLaunchRequests.h"
#include "app/AppLocationMessages.h"
#include "app/AppPlatform.h"
#include "app/AppPowerEvents.h"
#include "app/AppStartUp.h"
#include "app/AppStorageCard.h"
#include "app/AppStoreOffer.h"
#include "app/AppTrackLogs.h"
#include "app/AppTrafficRefresh.h"
#include "app/AppWings.h"
#include "app/BootServices.h"
#include "core/config/AppEnvironment.h"
#include "platform/MessageSink.h"

#include <atomic>
#include <memory>
#include <string>

namespace korvel {

class AppCommunityHost;
class AppFavouritesHost;
class AppInfoHost;
class AppMenuHost;
class AppScreensaver;
class AppSearchHost;
class AppStackHost;
class AppStoreHost;
class AppToolkitEnvironment;
class CommunityHost;
class FavouritesHost;
class InfoHost;
class MenuHost;
class PoiHost;
class SearchHost;
class StackHost;
class StartHost;
class StoreHost;

class Application : public AppPlatform {
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The owners of the program's behaviour.
    AppStartUp& startUp() { return startUp_; }
    AppGps& gps() { return gps_; }
    AppStorageCard& card() { return card_; }
    AppPowerEvents& powerEvents() { return powerEvents_; }
    AppScreensaver& screensaver() { return *screensaver_; }
    AppDemoControl& demoControl() { return demoControl_; }
    AppLaunchRequests& launchRequests() { return launchRequests_; }
    AppLocationMessages& locationMessages() { return locationMessages_; }
    AppStoreOffer& storeOffer() { return storeOffer_; }
    AppTrafficRefresh& traffic() { return traffic_; }
    AppTrackLogs& trackLogs() { return trackLogs_; }
    AppDataReset& dataReset() { return dataReset_; }
    AppEventHandler& events() { return events_; }
    AppCountryChange& countryChange() { return countryChange_; }
    AppDialogQueue& dialogQueue() { return dialogQueue_; }
    // Makes the application's toolkit environment the process's
    // (toolkitEnvironment()); the other hosts go to what is built with them.
    void installHosts();
    AppToolkitEnvironment& toolkit() { return *toolkit_; }
    // What the program's dialog stack asks of the program.
    StackHost& stackHost();

    // Posting works from any thread; false when there is no main window or
    // the message was not queued.
    bool postAppEvent(int code, intptr_t param = 0);
    // Posts a copy of the text as the event's parameter; the handler frees it.
    bool postAppEventText(int code, const std::string& text);

    // Releases everything the start-up and the boot made, in order
    // (AppShutdown.cpp). Safe after a failed start and when run twice.
    void shutdown();

    // The lock around dialog creation and dialog-stack changes, and the lock
    // around the GPS fix and the state the online clients share.
    platform::RecursiveLock& applicationLock() { return *applicationLock_; }
    platform::RecursiveLock& sharedDataLock() { return *sharedDataLock_; }
    // Creates the two locks; the platform layer calls it once the object exists.
    void createLocks();

    DialogStack* dialogStack() const { return screens.dialogStack.get(); }
    // The program's answers to the menus; it builds the screens that other
    // areas open by dialog id.
    MenuHost& menus();
    // The program's answers to the search screens.
    SearchHost& search();
    // The program's answers to the store, voice list and update screens.
    StoreHost& store();
    // The program's answers to the information screens and to the start
    // screens (one owner answers both).
    InfoHost& info();
    StartHost& startScreens();
    // The program's answers to the favourites, itinerary and POI screens.
    FavouritesHost& favourites();
    PoiHost& poi();
    // The program's answers to the community screens.
    CommunityHost& community();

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

    // The start has completed.
    std::atomic<bool> running{false};

private:
    std::unique_ptr<AppToolkitEnvironment> toolkit_;
    std::unique_ptr<AppStackHost> stackHost_;
    std::unique_ptr<AppMenuHost> menuHost_;
    std::unique_ptr<AppSearchHost> searchHost_;
    std::unique_ptr<AppStoreHost> storeHost_;
    std::unique_ptr<AppInfoHost> infoHost_;
    std::unique_ptr<AppFavouritesHost> favouritesHost_;
    std::unique_ptr<AppCommunityHost> communityHost_;
    std::unique_ptr<AppScreensaver> screensaver_;
    AppEventHandler events_{*this};
    AppStartUp startUp_{*this};
    AppDialogQueue dialogQueue_{*this};
    AppGps gps_{*this};
    AppStorageCard card_{*this};
    AppPowerEvents powerEvents_{*this};
    AppDemoControl demoControl_{*this};
    AppCountryChange countryChange_{*this};
    AppLaunchRequests launchRequests_{*this};
    AppLocationMessages locationMessages_{*this};
    AppStoreOffer storeOffer_{*this};
    AppTrafficRefresh traffic_{*this};
    AppTrackLogs trackLogs_{*this};
    AppDataReset dataReset_{*this};
    std::unique_ptr<platform::RecursiveLock> applicationLock_;
    std::unique_ptr<platform::RecursiveLock> sharedDataLock_;
};

// The one application object, or null before it exists and after it is gone.
Application* theApplication();
void setTheApplication(Application* application);

}  // namespace korvel
