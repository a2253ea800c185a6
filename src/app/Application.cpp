#include "app/Application.h"
#include "app/AppAlertMaps.h"
#include "app/AppDemo.h"
#include "app/AppItinerary.h"
#include "app/AppMapScreen.h"
#include "app/AppNavigationSession.h"
#include "app/AppRouting.h"
#include "app/AppTraffic.h"
#include "app/AppVolumeHost.h"
#include "app/AppWings.h"
#include "app/ApplicationOwners.h"
#include "app/BootThread.h"
#include "core/events/AppEvents.h"
#include "screens/map/MapScreenHost.h"
#include "screens/map/VolumeControl.h"
#include "screens/search/SearchService.h"

#include <algorithm>
#include <atomic>

namespace korvel {

namespace {

std::atomic<Application*> application{nullptr};

}  // namespace

Application* theApplication() {
    return application.load();
}

void setTheApplication(Application* app) {
    application.store(app);
}

Application::Application() : wings_(std::make_unique<AppWings>()), owners_(std::make_unique<Owners>(*this)) {
    wings_->screens.search = std::make_unique<SearchService>();
}

Application::~Application() {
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

DialogStack* Application::dialogStack() const {
    return wings_->screens.dialogStack.get();
}

bool Application::postAppEvent(int code, intptr_t param) {
    return mainWindow != nullptr && mainWindow->postMessage(platform::kAppEventMessage, uintptr_t(code), param);
}

bool Application::postAppEventText(int code, const std::string& text) {
    auto copy = std::make_unique<std::string>(text);
    if (code == kEventBootProgress) {
        owners_->events.progressPosted();
    }
    if (!postAppEvent(code, reinterpret_cast<intptr_t>(copy.get()))) {
        return false;
    }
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
    RoutingPorts ports{wings_->maps,
                       wings_->navigation,
                       wings_->platform,
                       wings_->stores,
                       wings_->screens,
                       owners_->toolkit,
                       mainWindow,
                       {},
                       {}};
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

void Application::installHosts() {
    setToolkitEnvironment(&owners_->toolkit);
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

StartHost& Application::startScreens() {
    return owners_->infoHost;
}

FavouritesHost& Application::favourites() {
    return owners_->favouritesHost;
}

PoiHost& Application::poi() {
    return owners_->favouritesHost;
}

CommunityHost& Application::community() {
    return owners_->communityHost;
}

void Application::assemble(PlatformParts parts) {
    bootServices_.mapScreen = [this] { return mapScreen().createMapScreen(); };
    bootServices_.routeTo = [this](int32_t x, int32_t y) { mapScreen().routeFromHere(x, y); };
    bootServices_.releaseMapsForCard = [this] { return mapScreen().releaseMapScreenMaps(); };
    bootServices_.reloadMapsAfterCard = [this](bool routeDropped) { mapScreen().reloadMapScreenMaps(routeDropped); };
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

BootSequencePorts Application::bootPorts() {
    BootParts parts;
    parts.routing = [this] { return std::make_unique<AppRouting>(routingPorts()); };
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
            owners_->demoControl,
            owners_->storeOffer,
            owners_->traffic,
            owners_->card,
            owners_->menuHost,
            owners_->infoHost,
            owners_->infoHost,
            std::move(parts)};
}

void Application::createLocks() {
    applicationLock_ = createLock();
    sharedDataLock_ = createLock();
    wings_->navigation.gpsFix = std::make_unique<GpsFix>(applicationLock_.get());
}

}  // namespace korvel
