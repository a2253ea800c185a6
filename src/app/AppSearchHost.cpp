#include "app/AppSearchHost.h"

#include "app/AppRouting.h"
#include "app/Application.h"
#include "core/events/AppEvents.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/map/MapDialog.h"
#include "screens/search/SearchResultItem.h"

namespace korvel {

AppSearchHost::AppSearchHost(Application& app) : app_(app) {
    setSearchHost(this);
}

AppSearchHost::~AppSearchHost() {
    setSearchHost(nullptr);
}

MapSearchWorker* AppSearchHost::worker() {
    return app_.screens.searchWorker.get();
}

MapRegistry* AppSearchHost::registry() {
    return app_.maps.registry.get();
}

RecentsDB* AppSearchHost::recents() {
    return app_.stores.recents.get();
}

uint16_t AppSearchHost::currentCountry() {
    MapRegistry* maps = registry();
    if (maps == nullptr) return kNoCountry;
    if (maps->currentCountry != kNoCountry && maps->findMapByCountry(maps->currentCountry) != nullptr) {
        return maps->currentCountry;
    }
    for (int i = 0; i < maps->count(); ++i) {
        const MapEntry* entry = maps->entry(i);
        if (entry->hasFlags(MapFlags::Compatible | MapFlags::Chosen) && entry->mapFile) {
            return entry->mapFile->getFirstCountry();
        }
    }
    return kNoCountry;
}

uint16_t AppSearchHost::currentState() {
    MapRegistry* maps = registry();
    return maps != nullptr && maps->currentCountry == currentCountry() ? maps->currentState : kNoState;
}

bool AppSearchHost::attachCountry(uint16_t country) {
    MapSearchWorker* searchWorker = worker();
    MapRegistry* maps = registry();
    if (searchWorker == nullptr || maps == nullptr) return false;
    MapEntry* entry = maps->findMapByCountry(country);
    if (entry == nullptr) return false;
    MapSearchEngine& engine = searchWorker->engine();
    if (engine.entry() == entry && engine.map() != nullptr) return true;
    // A running search reads the engine's sections: it ends first.
    searchWorker->settle(true);
    return engine.attach(*entry);
}

void AppSearchHost::addRecent(const RecentDestination& destination) {
    auto item = std::make_unique<SearchResultItem>();
    item->destination = destination;
    if (app_.postAppEvent(kEventAddRecent, reinterpret_cast<intptr_t>(item.get()))) item.release();
}

void AppSearchHost::centreOn(MapPoint position, float scale) {
    if (DialogStack* stack = app_.dialogStack(); stack != nullptr) stack->closeToRoot();
    if (auto* map = dynamic_cast<MapDialog*>(app_.screens.mapScreen); map != nullptr) {
        map->mapView().setView(position.x, position.y, scale, 0, true);
        map->mapView().requestRedraw(true);
    }
}

void AppSearchHost::navigateTo(MapPoint position, const std::string& name) {
    if (DialogStack* stack = app_.dialogStack(); stack != nullptr) stack->closeToRoot();
    if (app_.navigation.routing) app_.navigation.routing->navigateTo(position, name);
}

}  // namespace korvel
