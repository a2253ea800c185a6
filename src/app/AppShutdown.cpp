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
    online_.trgWatcher.reset();
    online_.trgLock.reset();
    // The boot thread may still be opening the databases: it stops first.
    if (platform_.bootThread) {
        platform_.bootThread->interrupt();
        platform_.bootThread.reset();
    }
    // The favourites screens' searches go while the stores and maps they
    // read still stand.
    owners_->favouritesHost.releaseSearch();
    // The demo player posts input to the screens: it stops before them.
    navigation_.demo.reset();
    // A demonstration's data set goes; the user's stores are written back.
    demoControl().useMainData();
    online_.trafficTimer.cancel();
    // The route finder's traffic events are kept for the next start.
    if (stores_.favourites && navigation_.routing) {
        stores_.favourites->storeTrafficEvents();
    }
    // The backlight goes back to the system as it was found.
    platform_.power.reset();
    platform_.messaging.reset();
    if (platform_.connection) {
        detachDataConnection(*platform_.connection);
        platform_.connection.reset();
    }
    if (platform_.sysWatch) {
        platform_.sysWatch->stop();
        platform_.sysWatch.reset();
    }
    if (DBManager* db = stores_.mainDb.get(); db != nullptr) {
        db->directQuery("PRAGMA synchronous = ON;");
    }
    // A driven itinerary is offered again at the next start.
    if (navigation_.itinerary) {
        navigation_.itinerary->keepForNextStart();
    }
    navigation_.gpsSource.reset();
    // The log writes out what it holds before the recorder goes.
    // A running upload reads the recorder's logs: it ends first.
    navigation_.trackLogUploader.reset();
    navigation_.trackLogHttp.reset();
    if (navigation_.gpsLog) {
        navigation_.gpsFix->removeListener(navigation_.gpsLog.get());
        navigation_.gpsLog->stop();
        navigation_.gpsLog.reset();
    }
    if (screens_.splash != nullptr && !screens_.splashOwnedByStack) {
        delete screens_.splash;
    }
    screens_.splash = nullptr;
    if (screens_.dialogStack && screens_.searchEngines) {
        // The search screens leave the service before it stops.
        screens_.dialogStack->closeToRoot();
        screens_.dialogStack->purgePending();
    }
    // No search runs once the engines and the maps they read go.
    if (screens_.search) {
        screens_.search->stop();
        screens_.search->setEngines(nullptr);
    }
    setSearchWorker(nullptr);
    screens_.searchEngines.reset();
    if (screens_.dialogStack) {
        screens_.dialogStack->destroyAll();
        screens_.dialogStack.reset();
    }
    screens_.mapScreen = nullptr;
    // The online workers stop once no dialog observes them, before the timers go.
    online_.content.reset();
    navigation_.itinerary.reset();
    navigation_.session.reset();
    navigation_.routing.reset();
    screens_.mapViewHost.reset();
    screens_.overlay.reset();
    // The landmark models and the GL context go after the map view that drew
    // them; the display goes with the program, and the driver's threads with it.
    Map3DObjects::shutdown3DRenderer();
    platform::EglContext::terminateDisplay();
    if (appTimer() == platform_.timer.get()) {
        setAppTimer(nullptr);
    }
    platform_.timer.reset();
    // The player's thread stops before the settings and archives it reads go.
    platform_.voices.reset();
    platform_.audioExtension.reset();
    // The stores write their last changes before the database closes.
    if (stores_.poiVisibility) {
        stores_.poiVisibility->flush();
        stores_.poiVisibility.reset();
    }
    stores_.poiFavourites.reset();
    if (stores_.community) {
        stores_.community->detachExpiredItems();
        stores_.community->detachTemporaryItems();
        stores_.community.reset();
    }
    stores_.alerts.reset();
    stores_.alertMaps.reset();
    stores_.favourites.reset();
    stores_.demoFavourites.reset();
    online_.trafficEvents.reset();
    stores_.recents.reset();
    stores_.demoRecents.reset();
    if (stores_.settings) {
        published().settings = nullptr;
        stores_.settings.reset();
    }
    published().database = nullptr;
    for (std::unique_ptr<DBManager>* db : {&stores_.mainDb, &stores_.demoDb}) {
        if (*db) {
            (*db)->close();
            db->reset();
        }
    }
    maps_.registry.reset();
    maps_.shields.reset();
    maps_.modelFiles.reset();
    if (maps_.pageCache) {
        published().pageCache = nullptr;
        maps_.pageCache.reset();
    }
    screens_.imageCache.setImagesArchive(nullptr);
    if (globalImageCache() == &screens_.imageCache) {
        setGlobalImageCache(nullptr);
    }
    maps_.images.reset();
    maps_.imagesOpen = false;
    closeErrorLog();
    removeToolkitEnvironment(&toolkit());
    platform_.appConfig.reset();
    platform_.oemConfig.free();
    dialogQueue().clear();
}

}  // namespace korvel
