// The end of the program: everything the start-up and the boot made is
// released in an order where timers go first, every worker thread stops
// before what it uses, and the databases close after everything that could
// still write to them.
#include "app/AppAlertMaps.h"
#include "app/AppDataConnection.h"
#include "app/AppDemo.h"
#include "app/AppFavouritesHost.h"
#include "app/AppItinerary.h"
#include "app/AppMenuHost.h"
#include "app/AppNavigationSession.h"
#include "app/AppRouting.h"
#include "app/AppScreensaver.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppWings.h"
#include "app/Application.h"
#include "app/ApplicationOwners.h"
#include "app/BootThread.h"
#include "core/Publications.h"
#include "core/io/ErrorLog.h"
#include "graphics/3d/Map3DObjects.h"
#include "platform/EglContext.h"
#include "screens/map/MapScreenHost.h"
#include "screens/map/VolumeControl.h"
#include "screens/search/SearchService.h"

namespace korvel {

void Application::shutdown() {
    countryChange().cancel();
    screensaver().release();
    wings_->online.trgWatcher.reset();
    wings_->online.trgLock.reset();
    // The boot thread may still be opening the databases: it stops first.
    if (wings_->platform.bootThread) {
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
        wings_->stores.favourites->storeTrafficEvents();
    }
    // The backlight goes back to the system as it was found.
    wings_->platform.power.reset();
    wings_->platform.messaging.reset();
    if (wings_->platform.connection) {
        detachDataConnection(*wings_->platform.connection);
        wings_->platform.connection.reset();
    }
    if (wings_->platform.sysWatch) {
        wings_->platform.sysWatch->stop();
        wings_->platform.sysWatch.reset();
    }
    if (DBManager* db = wings_->stores.mainDb.get(); db != nullptr) {
        db->directQuery("PRAGMA synchronous = ON;");
    }
    // A driven itinerary is offered again at the next start.
    if (wings_->navigation.itinerary) {
        wings_->navigation.itinerary->keepForNextStart();
    }
    wings_->navigation.gpsSource.reset();
    // The log writes out what it holds before the recorder goes.
    // A running upload reads the recorder's logs: it ends first.
    wings_->navigation.trackLogUploader.reset();
    wings_->navigation.trackLogHttp.reset();
    if (wings_->navigation.gpsLog) {
        wings_->navigation.gpsFix->removeListener(wings_->navigation.gpsLog.get());
        wings_->navigation.gpsLog->stop();
        wings_->navigation.gpsLog.reset();
    }
    if (wings_->screens.splash != nullptr && !wings_->screens.splashOwnedByStack) {
        delete wings_->screens.splash;
    }
    wings_->screens.splash = nullptr;
    if (wings_->screens.dialogStack && wings_->screens.searchEngines) {
        // The search screens leave the service before it stops.
        wings_->screens.dialogStack->closeToRoot();
        wings_->screens.dialogStack->purgePending();
    }
    // No search runs once the engines and the maps they read go.
    if (wings_->screens.search) {
        wings_->screens.search->stop();
        wings_->screens.search->setEngines(nullptr);
    }
    setSearchWorker(nullptr);
    wings_->screens.searchEngines.reset();
    if (wings_->screens.dialogStack) {
        wings_->screens.dialogStack->destroyAll();
        wings_->screens.dialogStack.reset();
    }
    wings_->screens.mapScreen = nullptr;
    // The online workers stop once no dialog observes them, before the timers go.
    wings_->online.content.reset();
    wings_->navigation.itinerary.reset();
    wings_->navigation.session.reset();
    wings_->navigation.routing.reset();
    wings_->screens.mapViewHost.reset();
    wings_->screens.overlay.reset();
    // The landmark models and the GL context go after the map view that drew
    // them; the display goes with the program, and the driver's threads with it.
    Map3DObjects::shutdown3DRenderer();
    platform::EglContext::terminateDisplay();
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
        wings_->stores.community->detachExpiredItems();
        wings_->stores.community->detachTemporaryItems();
        wings_->stores.community.reset();
    }
    wings_->stores.alerts.reset();
    wings_->stores.alertMaps.reset();
    wings_->stores.favourites.reset();
    wings_->stores.demoFavourites.reset();
    wings_->online.trafficEvents.reset();
    wings_->stores.recents.reset();
    wings_->stores.demoRecents.reset();
    if (wings_->stores.settings) {
        published().settings = nullptr;
        wings_->stores.settings.reset();
    }
    published().database = nullptr;
    for (std::unique_ptr<DBManager>* db : {&wings_->stores.mainDb, &wings_->stores.demoDb}) {
        if (*db) {
            (*db)->close();
            db->reset();
        }
    }
    wings_->maps.registry.reset();
    wings_->maps.shields.reset();
    wings_->maps.modelFiles.reset();
    if (wings_->maps.pageCache) {
        published().pageCache = nullptr;
        wings_->maps.pageCache.reset();
    }
    wings_->screens.imageCache.setImagesArchive(nullptr);
    if (globalImageCache() == &wings_->screens.imageCache) {
        setGlobalImageCache(nullptr);
    }
    wings_->maps.images.reset();
    wings_->maps.imagesOpen = false;
    closeErrorLog();
    removeToolkitEnvironment(&toolkit());
    wings_->platform.appConfig.reset();
    wings_->platform.oemConfig.free();
    dialogQueue().clear();
}

}  // namespace korvel
