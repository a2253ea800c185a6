#include "app/Application.h"
#include "app/AppCommunityHost.h"
#include "app/AppDemo.h"
#include "app/AppFavouritesHost.h"
#include "app/AppInfoHost.h"
#include "app/AppItinerary.h"
#include "app/AppMenuHost.h"
#include "app/AppNavigationSession.h"
#include "app/AppRouting.h"
#include "app/AppScreensaver.h"
#include "app/AppSearchHost.h"
#include "app/AppStackHost.h"
#include "app/AppStoreHost.h"
#include "app/AppToolkitEnvironment.h"
#include "app/BootThread.h"
#include "core/events/AppEvents.h"
#include "screens/map/MapScreenHost.h"
#include "screens/map/VolumeControl.h"
#include "screens/search/MapSearchWorker.h"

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

Application::Application()
    : toolkit_(std::make_unique<AppToolkitEnvironment>(*this)),
      stackHost_(std::make_unique<AppStackHost>(*this)),
      menuHost_(std::make_unique<AppMenuHost>(*this)),
      searchHost_(std::make_unique<AppSearchHost>(*this)),
      storeHost_(std::make_unique<AppStoreHost>(*this)),
      infoHost_(std::make_unique<AppInfoHost>(*this)),
      favouritesHost_(std::make_unique<AppFavouritesHost>(*this)),
      communityHost_(std::make_unique<AppCommunityHost>(*this)),
      screensaver_(std::make_unique<AppScreensaver>(*this)) {}

Application::~Application() {
    shutdown();
}

bool Application::postAppEvent(int code, intptr_t param) {
    return mainWindow != nullptr && mainWindow->postMessage(platform::kAppEventMessage, uintptr_t(code), param);
}

bool Application::postAppEventText(int code, const std::string& text) {
    auto copy = std::make_unique<std::string>(text);
    if (code == kEventBootProgress) {
        events_.progressPosted();
    }
    if (!postAppEvent(code, reinterpret_cast<intptr_t>(copy.get()))) {
        return false;
    }
    copy.release();
    return true;
}

void Application::installHosts() {
    setToolkitEnvironment(toolkit_.get());
}

StackHost& Application::stackHost() {
    return *stackHost_;
}

MenuHost& Application::menus() {
    return *menuHost_;
}

SearchHost& Application::search() {
    return *searchHost_;
}

StoreHost& Application::store() {
    return *storeHost_;
}

InfoHost& Application::info() {
    return *infoHost_;
}

StartHost& Application::startScreens() {
    return *infoHost_;
}

FavouritesHost& Application::favourites() {
    return *favouritesHost_;
}

PoiHost& Application::poi() {
    return *favouritesHost_;
}

CommunityHost& Application::community() {
    return *communityHost_;
}

void Application::createLocks() {
    applicationLock_ = createLock();
    sharedDataLock_ = createLock();
    navigation.gpsFix = std::make_unique<GpsFix>(applicationLock_.get());
}

}  // namespace korvel
