/*
 * Gives the map list screens access to the rest of the program: the map registry, search, the map
 * screen, the route finder and the alert databases. Most calls are forwarded to a part that may
 * not exist yet, and then do nothing or return an empty result. The camera figures are read afresh
 * from a per-country database file on each call.
 */
#include "app/AppMapListHost.h"

#include "app/AppRouting.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "core/io/FolderOperations.h"
#include "graphics/3d/Map3DObjects.h"
#include "mapdata/MapRegistry.h"
#include "mapview/MapView.h"
#include "screens/map/MapDialog.h"
#include "screens/map/MapPane.h"
#include "screens/search/SearchHost.h"
#include "search/RecentDestination.h"
#include "search/SearchEngines.h"
#include "storage/DBManager.h"
#include "ui/DialogStack.h"

#include <ctime>

namespace korvel {

MapRegistry* AppMapListHost::registry() {
    return ports_.maps.registry.get();
}

MapSearchAttachment* AppMapListHost::searchAttachment() {
    return ports_.screens.searchEngines ? &ports_.screens.searchEngines->active() : nullptr;
}

void AppMapListHost::forgetCentrePick() {
    if (MapDialog* screen = mapScreen()) screen->pane().forgetPickedMap();
}

// Null when there is no map screen or the stored dialog is of another type, so every caller checks
// the result.
MapDialog* AppMapListHost::mapScreen() const {
    return dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
}

void AppMapListHost::setActiveCountry(uint16_t country) {
    ports_.search.setActiveCountry(country, kNoState);
}

void AppMapListHost::setMapView(int32_t x, int32_t y, float scale) {
    if (MapDialog* screen = mapScreen()) screen->pane().setView(x, y, scale, 0, true);
}

void AppMapListHost::requestMapRedraw() {
    if (MapDialog* screen = mapScreen()) screen->pane().requestRedraw();
}

void AppMapListHost::rebuildMapAdjacency() {
    if (ports_.navigation.routing) ports_.navigation.routing->finder().reloadMaps();
}

void AppMapListHost::returnToMap() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) return;
    stack->closeToRoot();
    if (UIDialog* root = stack->root()) root->invalidate();
}

// Suspensions nest: after two calls with true, the first false only lowers the count to 1, and the
// second brings it to 0 and redraws the top dialog. A surplus false leaves the count at 0 but
// still redraws.
void AppMapListHost::suspendUpdates(bool suspend) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) return;
    if (suspend) {
        ++stack->suspended;
        return;
    }
    if (stack->suspended > 0) --stack->suspended;
    if (stack->suspended == 0 && stack->top() != nullptr) stack->top()->invalidate();
}

// False means the job was not accepted, either for want of a map screen or because the view
// refused it twice. The first request gets a copy, since the job is needed again for the second,
// which may move it.
bool AppMapListHost::runJob(std::function<void(const std::atomic<bool>& abort)> job) {
    MapDialog* screen = mapScreen();
    if (screen == nullptr) return false;
    MapView& view = screen->mapView();
    if (view.requestCallbackJob(job)) return true;
    // A frame is being drawn: it gives way to the job.
    view.stopJobs();
    return view.requestCallbackJob(std::move(job));
}

UIDialog* AppMapListHost::createMapInfo(MapFile& map) {
    return new MapInfoDialog(map, *this);
}

void AppMapListHost::startDemo() {
    ports_.ui.postAppEvent(kEventStartDemo, 0);
}

// Empty without a map screen, without loaded 3D objects or when they have no section for this map.
// A section that exists but is not loaded is still reported, with its loaded flag false.
std::optional<Map3DSectionInfo> AppMapListHost::objects3D(const std::string& mapPath) {
    MapDialog* screen = mapScreen();
    const Map3DObjects* objects = screen != nullptr ? screen->mapView().objects3D() : nullptr;
    if (objects == nullptr || !objects->hasSection(mapPath)) return std::nullopt;
    Map3DSectionInfo info;
    info.loaded = objects->isLoaded(mapPath);
    info.versionOk = objects->isVersionOk(mapPath);
    info.name = objects->setName(mapPath);
    info.versionText = objects->versionText(mapPath);
    info.objectCount = objects->objectCount(mapPath);
    return info;
}

// Country 49 gives alerts_db/alerts.49 under the root folder. An empty string stands for a file
// that does not exist, and both readers below test for it before opening.
std::string AppMapListHost::alertDatabase(uint16_t country) const {
    const std::string path =
        joinPath(joinPath(ports_.environment.rootFolder, "alerts_db"), "alerts." + std::to_string(country));
    return pathExists(path) ? path : std::string();
}

// A missing file, a failed open and a failed query all give 0, the same as a database without
// cameras for the country.
uint32_t AppMapListHost::cameraCount(uint16_t country) {
    const std::string path = alertDatabase(country);
    DBManager db;
    int count = 0;
    if (path.empty() || db.openReadOnly(path) != 0 ||
        db.count("alerts", DBManager::format("country_code=%u", unsigned(country)).c_str(), count) != 0) {
        return 0;
    }
    return count > 0 ? uint32_t(count) : 0;
}

// Takes the creation date of the INFO row with the highest version, in seconds since 1970, and
// writes it as a local date: 86400 becomes 1970-01-02 where local time is UTC. Zero or negative
// values count as no date.
std::string AppMapListHost::cameraListDate(uint16_t country) {
    const std::string path = alertDatabase(country);
    DBManager db;
    int seconds = 0;
    if (path.empty() || db.openReadOnly(path) != 0 ||
        db.queryInt(seconds, "SELECT creation_date FROM INFO ORDER BY version DESC LIMIT 1") != 0 || seconds <= 0) {
        return {};
    }
    const std::time_t time = seconds;
    std::tm local{};
    char text[32] = {};
    if (localtime_r(&time, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0) return {};
    return text;
}

}  // namespace korvel
