/*
 * Connects the favourites, itinerary and POI screens to the application's services. A typical
 * method looks its service up in the ports, forwards the call and gives a neutral answer (null,
 * false, an empty value) when the service is absent; since the lookup is repeated at each call, a
 * service exchanged in between is picked up. The state kept here is the favourites search with its
 * engine, which search() builds and rebuilds and releaseSearch() drops. Requests that lead to the
 * map close the dialogs first and then route or move the view.
 */
#include "app/AppFavouritesHost.h"

#include "app/AppItinerary.h"
#include "app/AppMenuHost.h"
#include "app/AppRouting.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootThread.h"
#include "core/config/AppEnvironment.h"
#include "favourites/FavouriteRecord.h"
#include "geometry/LocationMessage.h"
#include "mapdata/MapFile.h"
#include "navigation/itinerary/Itinerary.h"
#include "screens/ScreenId.h"
#include "screens/community/CommunityHost.h"
#include "screens/favourites/ItineraryPreviewDialog.h"
#include "screens/map/MapDialog.h"
#include "screens/map/RoutingConfirmationDialog.h"
#include "screens/poi/PoiDetailDialog.h"
#include "search/RecentsDB.h"
#include "storage/SettingsStore.h"
#include "ui/DialogStack.h"

namespace korvel {

namespace {

constexpr const char* kProviderCodeKey = "OnlineSearchProviderCodename";
constexpr const char* kProviderNameKey = "OnlineSearchProviderName";

}  // namespace

// The stores wing keeps ownership. The pointer can be null, which search() tests before it builds
// an engine on the database.
FavouritesDB* AppFavouritesHost::store() {
    return ports_.stores.favourites.get();
}

// Builds the engine and its search on the first call and hands out the same search until
// dataSetSwitches differs from the number noted at the last build. With 0 noted and the counter at
// 1, the old pair moves to the retired slots and a new one is built on the current database. A
// null store returns null and leaves the existing pair as it is.
FavouritesSearch* AppFavouritesHost::search() {
    FavouritesDB* favourites = store();
    if (favourites == nullptr) return nullptr;
    if (search_ == nullptr || searchDataSet_ != ports_.stores.dataSetSwitches) {
        // A demonstration switched the store: the search follows it. The
        // last one stays, since a job of a closing screen may still run it.
        retiredSearch_ = std::move(search_);
        // The search has to move first: that assignment destroys the search retired earlier, and
        // this one then destroys the engine it used. One retired pair is kept, so a second switch
        // ends the pair of the first.
        retiredEngine_ = std::move(engine_);
        engine_ = std::make_unique<MapSearchEngine>(ports_.maps.registry.get(), nullptr);
        // The engine holds on to the database of the store found above, which is why a switch
        // needs a new engine and not just a new search.
        engine_->setDatabase(&favourites->database());
        // The search gets a callback instead of a fixed point, so it can ask for the position as
        // it is at that moment. The callback captures this, so the search must not outlive the
        // host.
        search_ = std::make_unique<EngineFavouritesSearch>(*engine_, [this] { return referencePosition(); });
        searchDataSet_ = ports_.stores.dataSetSwitches;
    }
    return search_.get();
}

// Null both without a map screen and when the screen held there is of another class, so each
// caller tests the result.
MapDialog* AppFavouritesHost::mapScreen() const {
    return dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
}

// The car's position while the map follows it; the place the user looks at
// while he holds the map elsewhere (dragged, or moved to a place found), and
// without a fix.
MapPoint AppFavouritesHost::referencePosition() const {
    MapDialog* map = mapScreen();
    const bool held = map != nullptr && map->pane().isPositionHeld();
    // A held map skips the fix altogether. Otherwise a missing fix object or a sample without a
    // fix falls through to the map's centre.
    if (!held && ports_.navigation.gpsFix) {
        // Validity and position are read from one sample, so they belong to the same moment.
        const PositionSample sample = ports_.navigation.gpsFix->sample();
        if (sample.hasFix()) return sample.position;
    }
    return map != nullptr ? map->mapView().requestedCentre() : MapPoint{};
}

// Asks whether a map is installed, not whether one lies under the cursor: a registry with one map
// answers true wherever the view stands.
bool AppFavouritesHost::hasCurrentMap() {
    return ports_.maps.registry != nullptr && ports_.maps.registry->count() > 0;
}

// The favourite's row carries the map it lies on: the start keeps only the
// rows of installed maps.
void AppFavouritesHost::addRecent(const RecentDestination& destination) {
    RecentsDB* recents = ports_.stores.recents.get();
    if (recents == nullptr) return;
    // A copy, since the country and map are filled in below and the caller's record is const.
    RecentDestination stored = destination;
    const MapRegistry* maps = ports_.maps.registry.get();
    // The lookup is made just for a destination without a map name; a name that came along is kept
    // together with its country code. When no map lies within kRecentMapRadius the destination is
    // stored as it came.
    const MapFile* map =
        stored.mapName.empty() && maps != nullptr ? maps->mapAt({stored.x, stored.y}, kRecentMapRadius) : nullptr;
    if (map != nullptr) {
        stored.countryCode = map->getFirstCountry();
        recents->setMap(stored, *map);
    }
    recents->add(stored);
}

// The dialogs close before routing starts; in the other order a message put up by routing would be
// closed with them. Without routing the user still lands on the map.
void AppFavouritesHost::navigateTo(MapPoint position, const std::string& name) {
    returnToMap();
    if (ports_.navigation.routing) ports_.navigation.routing->navigateTo(position, name);
}

void AppFavouritesHost::showOnMap(MapPoint position, float scale) {
    returnToMap();
    if (MapDialog* map = mapScreen(); map != nullptr) {
        map->mapView().setView(position.x, position.y, scale, 0, true);
        map->mapView().requestRedraw(true);
    }
}

void AppFavouritesHost::returnToMap() {
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) stack->closeToRoot();
}

void AppFavouritesHost::redrawMap() {
    if (MapDialog* map = mapScreen(); map != nullptr) map->mapView().requestRedraw(true);
}

void AppFavouritesHost::forgetHome() {
    if (SettingsStore* settings = ports_.stores.settings.get()) {
        settings->setSetting("HomeX", "0");
        settings->setSetting("HomeY", "0");
    }
}

void AppFavouritesHost::cancelRoute() {
    if (MapDialog* map = mapScreen(); map != nullptr) map->cancelRoute();
}

// The itinerary commands of the itinerary screens; without routing the
// screens get their defaults' answers.
RunningItinerary* AppFavouritesHost::runningItinerary() {
    AppItinerary* itinerary = ports_.navigation.itinerary.get();
    return itinerary != nullptr && itinerary->itinerary().state() != ItineraryState::Empty ? itinerary : nullptr;
}

// False means no itinerary service, no waypoints or a refused preview. On a refusal openSaved()
// puts up the message itself, so the caller needs none of its own.
bool AppFavouritesHost::openSavedItinerary(const CategoryRecord& itinerary, const std::vector<PointItem>& waypoints) {
    return ports_.navigation.itinerary && ports_.navigation.itinerary->openSaved(itinerary, waypoints);
}

void AppFavouritesHost::routeSavedItinerary(const CategoryRecord& itinerary, const std::vector<PointItem>& waypoints) {
    if (ports_.navigation.itinerary) ports_.navigation.itinerary->routeSaved(itinerary, waypoints);
}

void AppFavouritesHost::navigateItinerary() {
    if (ports_.navigation.itinerary) ports_.navigation.itinerary->navigate();
}

// The route finder's itinerary holds the computed preview of that category.
bool AppFavouritesHost::routeOfItinerary(int32_t categoryId) {
    if (!ports_.navigation.routing) return false;
    const Itinerary* itinerary = ports_.navigation.routing->finder().itinerary();
    const WaypointList* preview = itinerary != nullptr ? itinerary->preview() : nullptr;
    // The sign is tested before the cast, since -1 would turn into 4294967295 and be compared as
    // an id. 0 is excluded too: openSaved() uses it for a new itinerary that has no stored
    // category. A preview that has not reached Complete answers false.
    return preview != nullptr && categoryId > 0 && preview->id == uint32_t(categoryId) &&
           preview->state == PreviewState::Complete;
}

ItineraryRouteState AppFavouritesHost::itineraryRoute() {
    return ports_.navigation.itinerary ? ports_.navigation.itinerary->previewState() : ItineraryRouteState{};
}

void AppFavouritesHost::discardItineraryRoute() {
    if (ports_.navigation.itinerary) ports_.navigation.itinerary->discardPreview();
}

// Creates the dialog without showing it; null when the map screen or the dialog stack is missing.
RoutingConfirmationDialog* AppFavouritesHost::createRoutingDialog() {
    MapDialog* map = mapScreen();
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (map == nullptr || stack == nullptr) return nullptr;
    return new RoutingConfirmationDialog(*stack, *map, RoutingConfirmationDialog::kItineraryLeg);
}

MapPlace AppFavouritesHost::cursorPlace() {
    MapDialog* map = mapScreen();
    return map != nullptr ? MapPlace{map->mapView().requestedCentre(), {}} : MapPlace{};
}

void AppFavouritesHost::postJob(WorkerJob job) {
    postOrRun(ports_.platform.bootThread.get(), std::move(job));
}

// The host is passed twice because it serves the dialog through two of its interfaces. The record
// is taken by value, so it is destroyed here when there is no stack to build the dialog on.
UIDialog* AppFavouritesHost::createDetailDialog(int mode, std::unique_ptr<FavouriteRecord> record) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) return nullptr;
    return new PoiDetailDialog({*this, *this, *stack}, mode, std::move(record), 65535, nullptr);
}

// On the map screen's view; the route preview needs the route finder's
// itinerary.
UIDialog* AppFavouritesHost::createPreview(const PointItem* point, const std::string& title) {
    MapDialog* map = mapScreen();
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (map == nullptr || stack == nullptr) return nullptr;
    const FavouritesContext context{*this, *stack};
    if (point != nullptr) return new ItineraryPreviewDialog(context, &map->mapView(), *point, title);
    const Itinerary* itinerary = ports_.navigation.routing ? ports_.navigation.routing->finder().itinerary() : nullptr;
    return itinerary != nullptr ? new ItineraryPreviewDialog(context, &map->mapView(), *itinerary) : nullptr;
}

// The display settings and direction as the toolkit's environment reads them.
std::string AppFavouritesHost::distanceUnits() {
    return ports_.toolkit.distanceUnits();
}

std::string AppFavouritesHost::coordinateFormat() {
    return ports_.toolkit.coordinateFormat();
}

bool AppFavouritesHost::rightToLeft() {
    return ports_.toolkit.rightToLeft();
}

std::string AppFavouritesHost::dataFolder() {
    return ports_.environment.rootFolder;
}

CommunityHost& AppFavouritesHost::community() {
    return ports_.community;
}

// Each search goes before the engine it uses. The noted data set number can stay as it is, because
// search() builds anew whenever search_ is null.
void AppFavouritesHost::releaseSearch() {
    retiredSearch_.reset();
    search_.reset();
    engine_.reset();
    retiredEngine_.reset();
}

const PoiIconTable* AppFavouritesHost::poiIcons() {
    return &ports_.maps.poiIcons;
}

// 65535 asks for the registry's current country. If 49 is asked for and no map of that country is
// found, the first entry is returned, so a non-null answer may belong to another country; null
// means that no map is installed.
MapEntry* AppFavouritesHost::searchMap(uint16_t countryId) {
    MapRegistry* registry = ports_.maps.registry.get();
    if (registry == nullptr || registry->count() == 0) return nullptr;
    const uint16_t country = countryId != 65535 ? countryId : registry->currentCountry;
    MapEntry* entry = registry->findMapByCountry(country);
    return entry != nullptr ? entry : registry->entry(0);
}

SearchProviderClient* AppFavouritesHost::onlineSearch() {
    return ports_.online.content ? ports_.online.content->searchProviders() : nullptr;
}

// A setting that was never stored reads as an empty string, so an empty code name stands for no
// choice made.
OnlineProviderChoice AppFavouritesHost::chosenProvider() {
    SettingsStore* settings = ports_.stores.settings.get();
    if (settings == nullptr) return {};
    return {settings->find(kProviderCodeKey).value_or(""), settings->find(kProviderNameKey).value_or("")};
}

void AppFavouritesHost::chooseProvider(const OnlineProviderChoice& provider) {
    if (SettingsStore* settings = ports_.stores.settings.get()) {
        settings->setSetting(kProviderCodeKey, provider.codeName);
        settings->setSetting(kProviderNameKey, provider.name);
    }
}

PoiVisibilityStore* AppFavouritesHost::poiVisibility() {
    return ports_.stores.poiVisibility.get();
}

// The flags are written once the screen has gone (application events 46
// and 47); the map shows the change at once.
void AppFavouritesHost::poiVisibilityChanged(bool groups) {
    ports_.ui.postAppEvent(groups ? kEventPoiGroupsChanged : kEventPoiCategoriesChanged);
    redrawMap();
}

// For calls, web pages and e-mail the presence of the messaging service is the whole test;
// canSendSms() also asks the service itself.
bool AppFavouritesHost::canCall() {
    return ports_.platform.messaging != nullptr;
}

bool AppFavouritesHost::canSendSms() {
    return ports_.platform.messaging != nullptr && ports_.platform.messaging->isSmsAvailable();
}

bool AppFavouritesHost::canOpenWebPages() {
    return ports_.platform.messaging != nullptr;
}

bool AppFavouritesHost::canWriteEmail() {
    return ports_.platform.messaging != nullptr;
}

// Without messaging the request is dropped silently, as in the three methods after it; canCall()
// and its companions tell beforehand.
void AppFavouritesHost::call(const std::string& number) {
    if (ports_.platform.messaging) ports_.platform.messaging->dial(number);
}

void AppFavouritesHost::sendLocation(const std::string& name, MapPoint position) {
    if (ports_.platform.messaging) buildLocationMessage(ports_.platform.messaging.get(), name, position.x, position.y);
}

void AppFavouritesHost::openWebPage(const std::string& url) {
    if (ports_.platform.messaging) ports_.platform.messaging->openUrl(url);
}

void AppFavouritesHost::writeEmail(const std::string& address) {
    if (ports_.platform.messaging) ports_.platform.messaging->sendEmail(address);
}

UIDialog* AppFavouritesHost::createWaypointFinder() {
    return ports_.menus.createScreen(kFindForItineraryDialog, 0);
}

}  // namespace korvel
