/*
 * Answers the search screens' questions from the application's wings and passes the places they
 * pick on to the map and routing. The worker, registry and recents are handed out as borrowed
 * pointers that can be null. A change of country goes through setActiveCountry, which halts
 * drawing and searching, writes country and state to the registry and then attaches the search
 * engine to that country's map.
 */
#include "app/AppSearchHost.h"
#include "screens/search/SearchService.h"

#include "app/AppFavouritesHost.h"
#include "app/AppRestartMessage.h"
#include "app/AppRouting.h"
#include "app/AppSettings.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/map/MapDialog.h"
#include "screens/search/SearchResultItem.h"
#include "search/RecentsDB.h"
#include "storage/SettingsStore.h"
#include "ui/StackHost.h"

namespace korvel {

// A service without engines counts as no worker, so a non-null result is enough to call engine().
SearchService* AppSearchHost::worker() {
    SearchService* search = ports_.screens.search.get();
    return search != nullptr && search->hasEngines() ? search : nullptr;
}

MapRegistry* AppSearchHost::registry() {
    return ports_.maps.registry.get();
}

RecentsDB* AppSearchHost::recents() {
    return ports_.stores.recents.get();
}

uint16_t AppSearchHost::currentCountry() {
    MapRegistry* maps = registry();
    if (maps == nullptr) return kNoCountry;
    if (maps->currentCountry != kNoCountry && maps->findMapByCountry(maps->currentCountry) != nullptr) {
        return maps->currentCountry;
    }
    // No stored country with a map: the first entry that passes the flag test and has a map file
    // stands in with its first country.
    for (int i = 0; i < maps->count(); ++i) {
        const MapEntry* entry = maps->entry(i);
        if (entry->hasFlags(MapFlags::Compatible | MapFlags::Chosen) && entry->mapFile) {
            return entry->mapFile->getFirstCountry();
        }
    }
    return kNoCountry;
}

// When currentCountry() falls back to another map, the stored state belongs to a different
// country: with 5 stored and 7 returned, the result is kNoState.
uint16_t AppSearchHost::currentState() {
    MapRegistry* maps = registry();
    return maps != nullptr && maps->currentCountry == currentCountry() ? maps->currentState : kNoState;
}

bool AppSearchHost::attachCountry(uint16_t country) {
    SearchService* search = worker();
    MapRegistry* maps = registry();
    if (search == nullptr || maps == nullptr) return false;
    MapEntry* entry = maps->findMapByCountry(country);
    if (entry == nullptr) return false;
    MapSearchEngine& engine = search->engine();
    // Already attached: returning here leaves a running search undisturbed.
    if (engine.entry() == entry && engine.map() != nullptr) return true;
    // A running search reads the engine's sections: it ends first.
    search->settle(true);
    return engine.attach(*entry);
}

bool AppSearchHost::setActiveCountry(uint16_t country, uint16_t state) {
    MapRegistry* maps = registry();
    if (maps == nullptr) return true;
    auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
    // The drawing thread reads the registry's country while it draws, and
    // a search while it runs.
    if (map != nullptr && !map->mapView().abortAndWait()) return false;
    // attachCountry() settles the search only when the engine has to change, so it is settled here
    // before the registry is written.
    if (SearchService* search = worker(); search != nullptr) search->settle(true);
    maps->currentCountry = country;
    maps->currentState = chooseState(country, state);
    attachCountry(country);
    if (map != nullptr) map->mapView().requestRedraw(true);
    return true;
}

// Needs a registry, which setActiveCountry() has checked. kWholeCountryState clears the state,
// while kNoState looks up the remembered one.
uint16_t AppSearchHost::chooseState(uint16_t country, uint16_t state) {
    if (state == kWholeCountryState) return kNoState;
    if (state != kNoState) return state;
    // No state asked for: the one last chosen on the country's map.
    const MapEntry* entry = registry()->findMapByCountry(country);
    RecentsDB* store = recents();
    if (entry == nullptr || !entry->mapFile || store == nullptr) return kNoState;
    return store->stateCodes(country, entry->mapFile->path(), entry->mapFile->releaseText());
}

void AppSearchHost::addRecent(const RecentDestination& destination) {
    auto item = std::make_unique<SearchResultItem>();
    item->destination = destination;
    // The event carries a raw pointer: once it is posted the item is no longer owned here,
    // otherwise the unique_ptr frees it.
    if (ports_.ui.postAppEvent(kEventAddRecent, reinterpret_cast<intptr_t>(item.get()))) item.release();
}

void AppSearchHost::centreOn(MapPoint position, float scale) {
    ports_.stack.centreMapOn(UIPoint{position.x, position.y}, scale);
}

// The route's destination keeps the address it was found by.
void AppSearchHost::navigateTo(MapPoint position, const std::string& name) {
    if (ports_.navigation.routing) ports_.navigation.routing->navigateTo(position, name);
}

MapPoint AppSearchHost::home() {
    return {settingNumber(ports_.stores, "HomeX").value_or(0), settingNumber(ports_.stores, "HomeY").value_or(0)};
}

std::string AppSearchHost::dataFolder() {
    return ports_.environment.rootFolder;
}

void AppSearchHost::showRestartMessage(const std::string& reason) {
    // Qualified, since the member of the same name hides the free function.
    korvel::showRestartMessage(ports_.restart, reason);
}

PoiHost& AppSearchHost::poi() {
    return ports_.favourites;
}

FavouritesHost& AppSearchHost::favourites() {
    return ports_.favourites;
}

}  // namespace korvel
