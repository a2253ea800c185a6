// The end of the program: everything the start-up and the boot made is
// released in an order where timers go first, every worker thread stops
// before what it uses, and the databases close after everything that could
// still write to them.
#include "app/AppDataConnection.h"
#include "app/AppDemo.h"
#include "app/AppFavouritesHost.h"
#include "app/AppItinerary.h"
#include "app/AppMenuHost.h"
#include "app/AppNavigationSession.h"
#include "app/AppRouting.h"
#include "app/AppScreensaver.h"
#include "app/AppToolkitEnvironment.h"
#include "app/Application.h"
#include "app/BootThread.h"
#include "core/Publications.h"
#include "core/io/ErrorLog.h"
#include "graphics/3d/Map3DObjects.h"
#include "platform/EglContext.h"
#include "screens/map/MapScreenHost.h"
#include "screens/map/VolumeControl.h"
#include "screens/search/MapSearchWorker.h"

namespace korvel {

void Application::shutdown() {
    countryChange_.cancel();
    screensaver_->release();
    online.trgWatcher.reset();
    online.trgLock.reset();
    // The boot thread may still be opening the databases: it stops first.
    if (platform.bootThread) {
        platform.bootThread->interrupt();
        platform.bootThread.reset();
    }
    // The favourites screens' searches go while the stores and maps they
    // read still stand.
    favouritesHost_->releaseSearch();
    // The demo player posts input to the screens: it stops before them.
    navigation.demo.reset();
    // A demonstration's data set goes; the user's stores are written back.
    demoControl_.useMainData();
    online.trafficTimer.cancel();
    // The route finder's traffic events are kept for the next start.
    if (stores.favourites && navigation.routing) {
        stores.favourites->storeTrafficEvents();
    }
    // The backlight goes back to the system as it was found.
    platform.power.reset();
    platform.messaging.reset();
    if (platform.connection) {
        detachDataConnection(*platform.connection);
        platform.connection.reset();
    }
    if (platform.sysWatch) {
        platform.sysWatch->stop();
        platform.sysWatch.reset();
    }
    if (DBManager* db = stores.mainDb.get(); db != nullptr) {
        db->directQuery("PRAGMA synchronous = ON;");
    }
    // A driven itinerary is offered again at the next start.
    if (navigation.itinerary) {
        navigation.itinerary->keepForNextStart();
    }
    navigation.gpsSource.reset();
    // The log writes out what it holds before the recorder goes.
    // A running upload reads the recorder's logs: it ends first.
    navigation.trackLogUploader.reset();
    navigation.trackLogHttp.reset();
    if (navigation.gpsLog) {
        navigation.gpsFix->removeListener(navigation.gpsLog.get());
        navigation.gpsLog->stop();
        navigation.gpsLog.reset();
    }
    if (screens.splash != nullptr && !screens.splashOwnedByStack) {
        delete screens.splash;
    }
    screens.splash = nullptr;
    if (screens.dialogStack && screens.searchWorker) {
        // The search screens leave the worker before it goes, and the
        // worker gives the view its job back before the map screen goes.
        screens.dialogStack->closeToRoot();
        screens.dialogStack->purgePending();
    }
    screens.searchWorker.reset();
    screens.searchEngines.reset();
    if (screens.dialogStack) {
        screens.dialogStack->destroyAll();
        screens.dialogStack.reset();
    }
    screens.mapScreen = nullptr;
    // The online workers stop once no dialog observes them, before the timers go.
    online.content.reset();
    navigation.itinerary.reset();
    navigation.session.reset();
    navigation.routing.reset();
    screens.mapViewHost.reset();
    screens.overlay.reset();
    // The landmark models and the GL context go after the map view that drew
    // them; the display goes with the program, and the driver's threads with it.
    Map3DObjects::shutdown3DRenderer();
    platform::EglContext::terminateDisplay();
    if (appTimer() == platform.timer.get()) {
        setAppTimer(nullptr);
    }
    platform.timer.reset();
    // The player's thread stops before the settings and archives it reads go.
    platform.voices.reset();
    platform.audioExtension.reset();
    // The stores write their last changes before the database closes.
    if (stores.poiVisibility) {
        stores.poiVisibility->flush();
        stores.poiVisibility.reset();
    }
    stores.poiFavourites.reset();
    if (stores.community) {
        stores.community->detachExpiredItems();
        stores.community->detachTemporaryItems();
        stores.community.reset();
    }
    stores.alerts.reset();
    stores.alertMaps.reset();
    stores.favourites.reset();
    stores.demoFavourites.reset();
    online.trafficEvents.reset();
    stores.recents.reset();
    stores.demoRecents.reset();
    if (stores.settings) {
        published().settings = nullptr;
        stores.settings.reset();
    }
    published().database = nullptr;
    for (std::unique_ptr<DBManager>* db : {&stores.mainDb, &stores.demoDb}) {
        if (*db) {
            (*db)->close();
            db->reset();
        }
    }
    maps.registry.reset();
    maps.shields.reset();
    maps.modelFiles.reset();
    if (maps.pageCache) {
        published().pageCache = nullptr;
        maps.pageCache.reset();
    }
    screens.imageCache.setImagesArchive(nullptr);
    if (globalImageCache() == &screens.imageCache) {
        setGlobalImageCache(nullptr);
    }
    maps.images.reset();
    maps.imagesOpen = false;
    closeErrorLog();
    removeToolkitEnvironment(toolkit_.get());
    platform.appConfig.reset();
    platform.oemConfig.free();
    dialogQueue_.clear();
}

}  // namespace korvel
