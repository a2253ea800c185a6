/*
 * Builds search engines on demand, keyed by the address of the map's entry, and hands each a
 * callback into this set, through which one engine reaches another. The POI tables are remembered
 * as well as passed on, so engines built later get the same ones.
 */
#include "search/SearchEngines.h"

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"

namespace korvel {

SearchEngines::SearchEngines(MapRegistry& registry, const std::atomic<bool>* abortFlag)
    : registry_(registry), abortFlag_(abortFlag), active_(&registry, abortFlag) {
    active_.setEngineLookup([this](MapEntry& entry) { return engineFor(entry); });
}

MapSearchEngine* SearchEngines::engineFor(MapEntry& entry) {
    auto& engine = engines_[&entry];
    if (!engine) {
        engine = std::make_unique<MapSearchEngine>(&registry_, abortFlag_);
        engine->setEngineLookup([this](MapEntry& other) { return engineFor(other); });
        engine->setPoiTables(poiTables_);
        // The slot is filled before attaching, so a lookup of the same entry made meanwhile finds
        // this engine instead of building a second.
        engine->attach(entry);
    }
    return engine.get();
}

bool SearchEngines::attachActive() {
    MapEntry* entry = registry_.findMapByCountry(registry_.currentCountry);
    return entry != nullptr && active_.attach(*entry);
}

void SearchEngines::setPoiTables(const PoiVisibility* tables) {
    poiTables_ = tables;
    active_.setPoiTables(tables);
    for (auto& [entry, engine] : engines_) engine->setPoiTables(tables);
}

void SearchEngines::clear() {
    engines_.clear();
    active_.releasePages();
}

}  // namespace korvel
