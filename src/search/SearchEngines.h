// One search engine per open map, kept beside the map registry (the map
// file lies below the search), plus the active engine that the search
// screens fill with their requests. An engine reaches the engines of other
// maps (places of another country, the maps of a state) through this set.
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "search/MapSearchEngine.h"

namespace korvel {

class SearchEngines {
public:
    SearchEngines(MapRegistry& registry, const std::atomic<bool>* abortFlag);

    // The engine of a map, attached on first use.
    MapSearchEngine* engineFor(MapEntry& entry);
    // The engine the search screens use; it follows the chosen map of the
    // current country (MapRegistry::chooseMap).
    MapSearchEngine& active() { return active_; }
    // Attaches the active engine to the map of the current country; false
    // when there is none or it has no search data.
    bool attachActive();
    // Forgets every engine (the registry rebuilt its maps).
    void clear();
    // The renderer's POI tables: the groups of categories the maps leave
    // unassigned and the last use that orders the POI lists.
    void setPoiTables(const PoiVisibility* tables);

private:
    MapRegistry& registry_;
    const std::atomic<bool>* abortFlag_;
    std::map<const MapEntry*, std::unique_ptr<MapSearchEngine>> engines_;
    MapSearchEngine active_;
    const PoiVisibility* poiTables_ = nullptr;
};

}  // namespace korvel
