/*
 * Ties the program together: the constructor makes the wings, which hold the services and shared
 * data, and then the owners, which hold the behaviour and are given references to the wings and to
 * one another. Other code reaches both through the accessors here. assemble fills the boot
 * services with functions, createLocks makes the locks and the GPS fix, and bootPorts gathers what
 * the boot sequence works on when the start-up runs it. Application events travel as messages to
 * the main window, so posting fails while there is none. shutdown, which the destructor calls,
 * takes the services down in an order that follows who uses whom.
 */
#include "app/Application.h"

#include "app/AppAlertMaps.h"
#include "app/AppCommunityHost.h"
#include "app/AppCountryChange.h"
#include "app/AppDataConnection.h"
#include "app/AppDataReset.h"
#include "app/AppDemo.h"
#include "app/AppDemoControl.h"
#include "app/AppDialogQueue.h"
#include "app/AppEventHandler.h"
#include "app/AppFavouritesHost.h"
#include "app/AppGps.h"
#include "app/AppInfoHost.h"
#include "app/AppItinerary.h"
#include "app/AppLaunchRequests.h"
#include "app/AppLocationMessages.h"
#include "app/AppMapScreen.h"
#include "app/AppMenuHost.h"
#include "app/AppNavigationSession.h"
#include "app/AppPowerEvents.h"
#include "app/AppRestartMessage.h"
#include "app/AppRouting.h"
#include "app/AppScreensaver.h"
#include "app/AppSearchHost.h"
#include "app/AppStackHost.h"
#include "app/AppStartUp.h"
#include "app/AppStorageCard.h"
#include "app/AppStoreHost.h"
#include "app/AppStoreOffer.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppTrackLogs.h"
#include "app/AppTraffic.h"
#include "app/AppTrafficRefresh.h"
#include "app/AppVolumeHost.h"
#include "app/AppWings.h"
#include "app/BootSequence.h"
#include "app/BootThread.h"
#include "core/Publications.h"
#include "core/events/AppEvents.h"
#include "core/io/ErrorLog.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/Map3DObjects.h"
#include "platform/EglContext.h"
#include "screens/map/MapScreenHost.h"
#include "screens/map/VolumeControl.h"
#include "screens/search/SearchService.h"

#include <algorithm>
#include <atomic>

namespace korvel {

// The owners of the program's behaviour and the hosts that answer the
// screens, which the application makes in this order and holds.
struct Application::Owners {
    // What the hosts that show the restart notice hand it.
    static RestartMessagePorts restartPorts(Application& app) { return {app.screens(), app.platform(), app, app}; }

    // Many owners receive references to siblings that are made later; toolkit, the first, is given
    // startUp. An owner's constructor may keep such a reference but must not use the object behind
    // it yet. The same goes for the application's accessors to owners: owners_ is not set until
    // this constructor has finished, so siblings are named directly here and calls such as
    // app.mapScreen() stand inside lambdas that run later.
    explicit Owners(Application& app)
        : toolkit({app.platform(), startUp, app, app.environment(), app.stores()}),
          stackHost({app.screens(), app.navigation(), app.platform(), app.environment(), screensaver, demoControl,
                     menuHost, events, app, app}),
          menuHost({app.maps(),     app.navigation(),  app.stores(), app.screens(), app.platform(),
                    app.online(),   app.environment(), app,          app,           toolkit,
                    stackHost,      infoHost,          storeHost,    searchHost,    communityHost,
                    favouritesHost, favouritesHost,    mapScreen,    gps,           screensaver,
                    demoControl,    traffic,           trackLogs}),
          searchHost({app.maps(), app.navigation(), app.stores(), app.screens(), app.environment(), app,
                      restartPorts(app), stackHost, favouritesHost}),
          storeHost(app.environment(), restartPorts(app), menuHost),
          infoHost({app.stores(), app.platform(), app.environment(), toolkit, startUp, app, app}),
          favouritesHost({app.stores(), app.maps(), app.screens(), app.navigation(), app.platform(), app.online(),
                          app.environment(), app, toolkit, communityHost, menuHost}),
          communityHost(
              {app.stores(), app.maps(), app.screens(), app.platform(), searchHost, favouritesHost, menuHost}),
          screensaver({app.stores(), app.navigation(), gps, infoHost, app, app, app.running}),
          startUp({app.platform(), app.environment(), app.maps(), app.screens(), app.online(), app.bootServices(), app,
                   app, toolkit, infoHost, storeHost, card, events,
                   [&app](const std::atomic<bool>& stop) { BootSequence(app.bootPorts(), stop).run(); }, app.running}),
          events({app.screens(),
                  app.navigation(),
                  app.stores(),
                  app.platform(),
                  app.environment(),
                  app.bootServices(),
                  app,
                  app,
                  stackHost,
                  screensaver,
                  demoControl,
                  dataReset,
                  storeOffer,
                  countryChange,
                  card,
                  locationMessages,
                  launchRequests,
                  dialogQueue,
                  powerEvents,
                  gps,
                  [&app] { app.mapScreen().showNewMapFrame(); },
                  [&app](int level) { app.mapScreen().showBatteryLevel(level); },
                  [&app] { app.makeDemo(); },
                  startUp.bootFailed,
                  startUp.screenEnabled,
                  app.running}),
          dialogQueue(startUp, app.screens(), app),
          gps(app.navigation(), app.screens(), app.platform(), app),
          card({app.navigation(), app.maps(), app.stores(), app.screens(), app.platform(), app.environment(),
                app.bootServices(), app, app, events, startUp.bootDone, app.running}),
          powerEvents({app.platform(), card, app.stores(), app.navigation(), app}),
          demoControl(
              {app.navigation(), app.stores(), app.maps(), app.screens(), app.environment(), gps, app.bootServices()}),
          countryChange({app.maps(), app.platform(), app.screens(), app.bootServices()}),
          launchRequests({app.screens(), app.navigation(), app.stores(), app.bootServices(), app.running}),
          locationMessages({app.bootServices(), app.screens(), app, app.platform(), app.running}),
          storeOffer({app.online(), app.environment(), app, app.screens(), app, dialogQueue, storeHost, app.running}),
          traffic(app.online(), app.screens(), app.stores(), app.navigation()),
          trackLogs(app.navigation(), app.screens(), app.environment(), app, app),
          dataReset({app.screens(), app.stores(), app.environment(), app, app}),
          mapScreen({app.screens(), app.maps(), app.navigation(), app.stores(), app.platform(), app.online(),
                     app.environment(), app.bootServices(), app, app, toolkit, menuHost, menuHost, favouritesHost,
                     favouritesHost, app.running}) {}

    // The order of these declarations is the order of construction, whatever the initialiser list
    // says, and destruction runs backwards from mapScreen to toolkit. Moving a member changes
    // which siblings its constructor may already use.
    AppToolkitEnvironment toolkit;
    AppStackHost stackHost;
    AppMenuHost menuHost;
    AppSearchHost searchHost;
    AppStoreHost storeHost;
    AppInfoHost infoHost;
    AppFavouritesHost favouritesHost;
    AppCommunityHost communityHost;
    AppScreensaver screensaver;
    // Stays ahead of events and card: events is given its flags bootFailed and screenEnabled, and
    // card its bootDone, so those flags have to exist by then.
    AppStartUp startUp;
    AppEventHandler events;
    AppDialogQueue dialogQueue;
    AppGps gps;
    AppStorageCard card;
    AppPowerEvents powerEvents;
    AppDemoControl demoControl;
    AppCountryChange countryChange;
    AppLaunchRequests launchRequests;
    AppLocationMessages locationMessages;
    AppStoreOffer storeOffer;
    AppTrafficRefresh traffic;
    AppTrackLogs trackLogs;
    AppDataReset dataReset;
    AppMapScreen mapScreen;
};

namespace {

// Borrowed, not owned. It is atomic so that one thread can read the pointer while another sets it;
// that protects the pointer alone, not the application behind it.
std::atomic<Application*> application{nullptr};

// Posts to the main window the application has when the event comes: the
// fix, which tells of its first fix, is made before the window.
class MainWindowPoster : public AppEventPoster {
public:
    // The base class gets no window, since none may exist yet; the override of notify posts
    // through the user-interface thread instead.
    explicit MainWindowPoster(AppUiThread& ui) : AppEventPoster(nullptr), ui_(ui) {}
    // Turns the result of the post into 1 for queued and 0 for not queued. Before the window
    // exists a first-fix event therefore gives 0 and is not kept for later.
    int notify(int code, intptr_t param) override { return ui_.postAppEvent(code, param) ? 1 : 0; }

private:
    AppUiThread& ui_;
};

}  // namespace

Application* theApplication() {
    return application.load();
}

void setTheApplication(Application* app) {
    application.store(app);
}

// The wings must come first because the owners take references into them. Members are initialised
// in the order of their declaration in the class, so wings_ has to be declared before owners_. The
// search service is made in the body, after the owners, so their constructors cannot count on it.
Application::Application() : wings_(std::make_unique<AppWings>()), owners_(std::make_unique<Owners>(*this)) {
    wings_->screens.search = std::make_unique<SearchService>();
}

Application::~Application() {
    // Runs while wings_ and owners_ still stand, as shutdown uses both. Leaving the work to the
    // members' own destructors would lose its order and its last writes to the stores.
    shutdown();
}

MapsWing& Application::maps() {
    return wings_->maps;
}

const MapsWing& Application::maps() const {
    return wings_->maps;
}

NavigationWing& Application::navigation() {
    return wings_->navigation;
}

StoresWing& Application::stores() {
    return wings_->stores;
}

const StoresWing& Application::stores() const {
    return wings_->stores;
}

ScreensWing& Application::screens() {
    return wings_->screens;
}

const ScreensWing& Application::screens() const {
    return wings_->screens;
}

OnlineWing& Application::online() {
    return wings_->online;
}

PlatformWing& Application::platform() {
    return wings_->platform;
}

const PlatformWing& Application::platform() const {
    return wings_->platform;
}

// Null until the stack is made and again once shutdown has released it, so callers test the result
// before they use it.
DialogStack* Application::dialogStack() const {
    return wings_->screens.dialogStack.get();
}

bool Application::postAppEvent(int code, intptr_t param) {
    // The code travels as the message's first value and param as its second. True means that the
    // message was queued, not that it has been handled.
    return mainWindow != nullptr && mainWindow->postMessage(platform::kAppEventMessage, uintptr_t(code), param);
}

bool Application::postAppEventText(int code, const std::string& text) {
    // The copy stays with this pointer until the queue has accepted the message, so a failed post
    // frees it on return.
    auto copy = std::make_unique<std::string>(text);
    if (code == kEventBootProgress) {
        // Told before the post, because the user-interface thread may handle the message as soon
        // as it is queued, even before this function returns.
        owners_->events.progressPosted();
    }
    if (!postAppEvent(code, reinterpret_cast<intptr_t>(copy.get()))) {
        return false;
    }
    // Ownership passes to the message, whose handler frees the text. Releasing before the post
    // would leak the copy when the post fails; not releasing would free text that the handler has
    // yet to read.
    copy.release();
    return true;
}

AppStartUp& Application::startUp() {
    return owners_->startUp;
}

AppGps& Application::gps() {
    return owners_->gps;
}

AppStorageCard& Application::card() {
    return owners_->card;
}

AppPowerEvents& Application::powerEvents() {
    return owners_->powerEvents;
}

AppScreensaver& Application::screensaver() {
    return owners_->screensaver;
}

AppDemoControl& Application::demoControl() {
    return owners_->demoControl;
}

AppLaunchRequests& Application::launchRequests() {
    return owners_->launchRequests;
}

AppLocationMessages& Application::locationMessages() {
    return owners_->locationMessages;
}

AppStoreOffer& Application::storeOffer() {
    return owners_->storeOffer;
}

AppTrafficRefresh& Application::traffic() {
    return owners_->traffic;
}

AppTrackLogs& Application::trackLogs() {
    return owners_->trackLogs;
}

AppDataReset& Application::dataReset() {
    return owners_->dataReset;
}

AppEventHandler& Application::events() {
    return owners_->events;
}

AppCountryChange& Application::countryChange() {
    return owners_->countryChange;
}

AppDialogQueue& Application::dialogQueue() {
    return owners_->dialogQueue;
}

AppMapScreen& Application::mapScreen() {
    return owners_->mapScreen;
}

RoutingPorts Application::routingPorts() {
    // The two empty braces at the end are the speech callbacks. They stay empty unless the boot
    // services offer the matching function, so the receiver can tell whether there is somebody to
    // call.
    RoutingPorts ports{wings_->maps,
                       wings_->navigation,
                       wings_->platform,
                       wings_->stores,
                       wings_->screens,
                       owners_->toolkit,
                       mainWindow,
                       {},
                       {}};
    // Wrapped only when there is a function behind it; an unconditional lambda would look usable
    // and then have nothing to call. The lambda looks the function up in bootServices_ at the time
    // of the call, so a later replacement is picked up.
    if (bootServices_.spokenSentence) {
        ports.spokenSentence = [this](int metres, const std::string& sentence) {
            bootServices_.spokenSentence(metres, sentence);
        };
    }
    if (bootServices_.playedPrompt) {
        ports.playedPrompt = [this](const std::string& prompt) { bootServices_.playedPrompt(prompt); };
    }
    return ports;
}

AppToolkitEnvironment& Application::toolkit() {
    return owners_->toolkit;
}

StackHost& Application::stackHost() {
    return owners_->stackHost;
}

AppMenuHost& Application::menus() {
    return owners_->menuHost;
}

SearchHost& Application::search() {
    return owners_->searchHost;
}

StoreHost& Application::store() {
    return owners_->storeHost;
}

InfoHost& Application::info() {
    return owners_->infoHost;
}

// The info host plays two parts: this returns the same object as info(), seen through another
// interface.
StartHost& Application::startScreens() {
    return owners_->infoHost;
}

FavouritesHost& Application::favourites() {
    return owners_->favouritesHost;
}

// The same object as favourites(): one host answers for favourites and for points of interest, so
// state it keeps is shared by both.
PoiHost& Application::poi() {
    return owners_->favouritesHost;
}

CommunityHost& Application::community() {
    return owners_->communityHost;
}

// Until this has run, the services set here are empty; a registry write through AppVolumeHost, for
// example, answers kNoRegistry. The parts come by value because the sound output and the registry
// function are moved out of them.
void Application::assemble(PlatformParts parts) {
    // These four lambdas fetch the map screen owner at the time of the call, so setting them
    // creates no screen and loads no map.
    bootServices_.mapScreen = [this] { return mapScreen().createMapScreen(); };
    bootServices_.routeTo = [this](int32_t x, int32_t y) { mapScreen().routeFromHere(x, y); };
    bootServices_.releaseMapsForCard = [this] { return mapScreen().releaseMapScreenMaps(); };
    bootServices_.reloadMapsAfterCard = [this](bool routeDropped) { mapScreen().reloadMapScreenMaps(routeDropped); };
    // The traffic events are handed over as a maker and not as a finished object: each call gives
    // a new table over the navigation wing, owned by the caller.
    fillStoreCreators(bootServices_,
                      {wings_->stores, wings_->maps, wings_->online, wings_->screens, wings_->platform, environment_,
                       *this, mainWindow, [this] { return std::make_unique<AppTrafficEvents>(wings_->navigation); }});
    fillMessageCreators(bootServices_,
                        {wings_->stores, wings_->screens, *this, owners_->stackHost, owners_->favouritesHost});
    fillEventNotice(bootServices_, owners_->infoHost, wings_->screens);
    fillFavouritesList(bootServices_, owners_->favouritesHost, wings_->screens);
    fillVoices(bootServices_, environment_, *this, std::move(parts.soundOutput));
    bootServices_.writeRegistryNumber = std::move(parts.writeRegistryNumber);
}

void Application::makeDemo() {
    // Assigning replaces an earlier player: the new one is built first, then the old one is
    // destroyed. The two callbacks let the player report recording to the demo control and have
    // the event handler discard an application message, without knowing either owner.
    wings_->navigation.demo = std::make_unique<AppDemo>(DemoPorts{
        mainWindow, environment_, wings_->screens, wings_->maps, wings_->stores,
        [this](bool recording) { demoControl().setRecording(recording); },
        [this](int code, intptr_t param) { events().discardMessage(platform::kAppEventMessage, code, param); }});
}

// Called when the start-up's boot function runs, so the ports show the application as it is then.
// Nothing is built here: the parts are makers and hooks for the boot sequence to call at the right
// step.
BootSequencePorts Application::bootPorts() {
    BootParts parts;
    // routingPorts is called inside the lambda, so the routing gets the main window and the speech
    // callbacks as they are when it is made.
    parts.routing = [this] { return std::make_unique<AppRouting>(routingPorts()); };
    // The itinerary is given the routing by reference, so the routing must be made before it and
    // released after it, which is the order shutdown keeps.
    parts.itinerary = [this](AppRouting& routing) {
        return std::make_unique<AppItinerary>(ItineraryPorts{wings_->stores, wings_->screens, wings_->navigation,
                                                             owners_->favouritesHost, *this, owners_->toolkit},
                                              routing);
    };
    parts.attachRouting = [this] { mapScreen().attachRouting(); };
    parts.alertSound = [this] { return mapScreen().mapAlertSound(); };
    parts.alertDisplay = [this] { return mapScreen().mapAlertDisplay(); };
    parts.attachAlerts = [this] { mapScreen().attachAlerts(); };
    parts.muteScreenTaps = [this] {
        // This volume host lives for the one call below; it is separate from the host that the map
        // screen's volume widget uses.
        AppVolumeHost volume(wings_->platform, bootServices_);
        VolumeControl::writeScreenTapVolume(volume, false);
    };
    return {wings_->maps,
            wings_->navigation,
            wings_->stores,
            wings_->screens,
            wings_->online,
            wings_->platform,
            environment_,
            bootServices_,
            *this,
            *this,
            mainWindow,
            owners_->events,
            owners_->startUp,
            owners_->dialogQueue,
            owners_->locationMessages,
            owners_->gps,
            owners_->storeOffer,
            owners_->traffic,
            owners_->card,
            owners_->menuHost,
            owners_->infoHost,
            owners_->infoHost,
            std::move(parts)};
}

// Must run before a GPS source starts, since the fix is made here. The fix is given bare pointers
// to the application lock and to the poster, so both are made before it and have to outlive it.
// The poster needs no window yet: it asks for one when an event comes.
void Application::createLocks() {
    applicationLock_ = createLock();
    sharedDataLock_ = createLock();
    NavigationWing& navigation = wings_->navigation;
    navigation.fixEvents = std::make_unique<MainWindowPoster>(*this);
    navigation.gpsFix = std::make_unique<GpsFix>(applicationLock_.get());
    navigation.gpsFix->setEventPoster(navigation.fixEvents.get());
}

// The end of the program: everything the start-up and the boot made is
// released in an order where timers go first, every worker thread stops
// before what it uses, and the databases close after everything that could
// still write to them.
void Application::shutdown() {
    countryChange().cancel();
    screensaver().release();
    // The watcher goes before the lock that guards what it found, so it cannot reach for a lock
    // that no longer exists.
    wings_->online.trgWatcher.reset();
    wings_->online.trgLock.reset();
    // The boot thread may still be opening the databases: it stops first.
    if (wings_->platform.bootThread) {
        // The boot is told to end before its thread object is released; a reset alone would skip
        // that request.
        wings_->platform.bootThread->interrupt();
        wings_->platform.bootThread.reset();
    }
    // The favourites screens' searches go while the stores and maps they
    // read still stand.
    owners_->favouritesHost.releaseSearch();
    // The demo player posts input to the screens: it stops before them.
    wings_->navigation.demo.reset();
    // A demonstration's data set goes; the user's stores are written back.
    demoControl().useMainData();
    wings_->online.trafficTimer.cancel();
    // The route finder's traffic events are kept for the next start.
    if (wings_->stores.favourites && wings_->navigation.routing) {
        // useMainData above has put the user's store back into favourites, so the events go to the
        // user's database and not to the demo's. The routing must still stand because the events
        // are its own; it is released further down.
        wings_->stores.favourites->storeTrafficEvents();
    }
    // The backlight goes back to the system as it was found.
    wings_->platform.power.reset();
    wings_->platform.messaging.reset();
    if (wings_->platform.connection) {
        // The online clients call the connection manager on their workers, and the online content
        // is released much later, so the manager is detached before it goes.
        detachDataConnection(*wings_->platform.connection);
        wings_->platform.connection.reset();
    }
    if (wings_->platform.sysWatch) {
        // Ends the watch on the storage card early, so that a card pulled out during the shutdown
        // does not start a release or reload of maps that are being taken down.
        wings_->platform.sysWatch->stop();
        wings_->platform.sysWatch.reset();
    }
    if (DBManager* db = wings_->stores.mainDb.get(); db != nullptr) {
        // With this setting SQLite waits at critical moments until its data is on the disk. It is
        // set ahead of the last writes of the stores below, and on the user's database by name,
        // not through db(), which can mean the demo's.
        db->directQuery("PRAGMA synchronous = ON;");
    }
    // A driven itinerary is offered again at the next start.
    if (wings_->navigation.itinerary) {
        // Done while the itinerary, the stores and the settings still stand; the itinerary itself
        // is released further down, before the routing it drives.
        wings_->navigation.itinerary->keepForNextStart();
    }
    // The source writes into the fix, so it stops before the listeners of the fix are taken away.
    wings_->navigation.gpsSource.reset();
    // The log writes out what it holds before the recorder goes.
    // A running upload reads the recorder's logs: it ends first.
    wings_->navigation.trackLogUploader.reset();
    // Goes after the uploader, whose transfer runs over this client.
    wings_->navigation.trackLogHttp.reset();
    if (wings_->navigation.gpsLog) {
        // The fix is not released in this function and would go on calling a recorder that no
        // longer exists, so the recorder leaves the list before it is stopped and destroyed.
        wings_->navigation.gpsFix->removeListener(wings_->navigation.gpsLog.get());
        wings_->navigation.gpsLog->stop();
        wings_->navigation.gpsLog.reset();
    }
    // The splash is deleted here only while it is still the application's own. Once it has become
    // the stack's root the stack destroys it, and a delete here would free it twice.
    if (wings_->screens.splash != nullptr && !wings_->screens.splashOwnedByStack) {
        delete wings_->screens.splash;
    }
    wings_->screens.splash = nullptr;
    // This early closing is for the search screens; without engines it is skipped, and destroyAll
    // below clears the stack in either case.
    if (wings_->screens.dialogStack && wings_->screens.searchEngines) {
        // The search screens leave the service before it stops.
        wings_->screens.dialogStack->closeToRoot();
        wings_->screens.dialogStack->purgePending();
    }
    // No search runs once the engines and the maps they read go.
    if (wings_->screens.search) {
        // The order matters: a running search still reads the engines, so it is stopped first,
        // then the service forgets them, and then they are released below. The service object
        // itself stays until the wings go.
        wings_->screens.search->stop();
        wings_->screens.search->setEngines(nullptr);
    }
    setSearchWorker(nullptr);
    wings_->screens.searchEngines.reset();
    if (wings_->screens.dialogStack) {
        wings_->screens.dialogStack->destroyAll();
        wings_->screens.dialogStack.reset();
    }
    // The stack owned the map screen and has just destroyed it. Code such as AppUiHost tests this
    // pointer for null before it uses the map, so it must not keep the old address.
    wings_->screens.mapScreen = nullptr;
    // The online workers stop once no dialog observes them, before the timers go.
    wings_->online.content.reset();
    // The itinerary and the session both work on the routing, so they go first and the routing
    // last.
    wings_->navigation.itinerary.reset();
    wings_->navigation.session.reset();
    wings_->navigation.routing.reset();
    // The map view inside the map screen asks this host, so it is released after the stack has
    // destroyed that screen.
    wings_->screens.mapViewHost.reset();
    wings_->screens.overlay.reset();
    // The landmark models and the GL context go after the map view that drew
    // them; the display goes with the program, and the driver's threads with it.
    Map3DObjects::shutdown3DRenderer();
    // A context still being made keeps the display: the process ends
    // without its teardown (see main).
    if (!LandmarkRenderer::makingLeftBehind()) platform::EglContext::terminateDisplay();
    // The process-wide timer is cleared only if it is this application's own, so one that somebody
    // else has published stays in place. It is cleared before the release so that no stale pointer
    // can be fetched.
    if (appTimer() == wings_->platform.timer.get()) {
        setAppTimer(nullptr);
    }
    wings_->platform.timer.reset();
    // The player's thread stops before the settings and archives it reads go.
    wings_->platform.voices.reset();
    wings_->platform.audioExtension.reset();
    // The stores write their last changes before the database closes.
    if (wings_->stores.poiVisibility) {
        wings_->stores.poiVisibility->flush();
        wings_->stores.poiVisibility.reset();
    }
    wings_->stores.poiFavourites.reset();
    if (wings_->stores.community) {
        // Both steps need the community client, which works over the favourites store, so they
        // come before either is released. Without a client there is nothing to detach.
        wings_->stores.community->detachExpiredItems();
        wings_->stores.community->detachTemporaryItems();
        wings_->stores.community.reset();
    }
    // The alerts store asks the maps through alertMaps, so it goes before it.
    wings_->stores.alerts.reset();
    wings_->stores.alertMaps.reset();
    wings_->stores.favourites.reset();
    wings_->stores.demoFavourites.reset();
    // The favourites stores read and fill this table, so it is released after the user's and the
    // demo's.
    wings_->online.trafficEvents.reset();
    wings_->stores.recents.reset();
    wings_->stores.demoRecents.reset();
    if (wings_->stores.settings) {
        // Unpublished before the release, so that code reading the process-wide pointer finds null
        // and not a destroyed store. The database, the page cache and the image cache below are
        // treated alike.
        published().settings = nullptr;
        wings_->stores.settings.reset();
    }
    published().database = nullptr;
    // Walks over the addresses of the two pointers, since a unique_ptr cannot be copied into the
    // list. The user's database closes first, then the demo's; one that was not opened is skipped.
    for (std::unique_ptr<DBManager>* db : {&wings_->stores.mainDb, &wings_->stores.demoDb}) {
        if (*db) {
            (*db)->close();
            // Closed explicitly first, then released. The stores over both databases are gone by
            // now, so nothing can write to them through a stale pointer.
            db->reset();
        }
    }
    // What read the maps has been released above: the search engines, the map screen, the routing
    // and the alerts. An earlier release would leave them with pointers into closed maps.
    wings_->maps.registry.reset();
    wings_->maps.shields.reset();
    wings_->maps.modelFiles.reset();
    if (wings_->maps.pageCache) {
        published().pageCache = nullptr;
        wings_->maps.pageCache.reset();
    }
    // The image cache is a plain member of the screens wing and outlives this function, so it has
    // to let go of the archive before the archive is released below.
    wings_->screens.imageCache.setImagesArchive(nullptr);
    if (globalImageCache() == &wings_->screens.imageCache) {
        setGlobalImageCache(nullptr);
    }
    wings_->maps.images.reset();
    // Kept in step with the pointer, so that no later check takes the released archive for an open
    // one.
    wings_->maps.imagesOpen = false;
    // The error log closes near the end, so that the releases above can still report to it.
    closeErrorLog();
    removeToolkitEnvironment(&toolkit());
    wings_->platform.appConfig.reset();
    // Held by value in the platform wing, so its content is freed by this call while the object
    // itself stays until the wings go.
    wings_->platform.oemConfig.free();
    dialogQueue().clear();
}

}  // namespace korvel
