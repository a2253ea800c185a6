// What the address search screens ask of the running program: the search
// worker and its engine, the installed maps, the recent destinations, and
// where a picked place goes (the map, a route, the recents). The
// application installs its own host; until then the defaults answer as a
// program without maps.
#pragma once

#include "geometry/MapPoint.h"
#include "search/RecentDestination.h"

#include <string>

namespace korvel {

class MapFile;
class MapRegistry;
class MapSearchEngine;
class MapSearchWorker;
class RecentsDB;

// The state asked for when the whole country is chosen: none, and not the
// state chosen last.
inline constexpr uint16_t kWholeCountryState = 65534;

class SearchHost {
public:
    virtual ~SearchHost() = default;

    // The map screen's search worker; null while there is none.
    virtual MapSearchWorker* worker() { return nullptr; }
    virtual MapRegistry* registry() { return nullptr; }
    virtual RecentsDB* recents() { return nullptr; }
    // The country the address search works in: the registry's current
    // one, else the first country of the first chosen map; 65535 without.
    virtual uint16_t currentCountry() { return kNoCountry; }
    virtual uint16_t currentState() { return kNoState; }
    // Attaches the worker's engine to the chosen map of the country (the
    // running search settled first); false when the country has no map
    // with search data.
    virtual bool attachCountry(uint16_t /*country*/) { return false; }
    // Makes the country and state current for the map and the address
    // search (kNoState: the state last chosen on its map; kWholeCountryState:
    // none); false when the map drawing could not be stopped for the change.
    virtual bool setActiveCountry(uint16_t /*country*/, uint16_t /*state*/) { return true; }
    // Records a destination: the application stores it after the screen
    // has gone on (application event 44).
    virtual void addRecent(const RecentDestination& /*destination*/) {}
    // Closes every screen above the map and centres the map on the place.
    virtual void centreOn(MapPoint /*position*/, float /*scale*/) {}
    // Closes every screen above the map and routes to the place.
    virtual void navigateTo(MapPoint /*position*/, const std::string& /*name*/) {}
};

// The installed host; a default one until the application sets its own.
SearchHost& searchHost();
// Installs a host (not owned); null restores the default.
void setSearchHost(SearchHost* host);

// The map's path and release in a recent destination, as the recents
// table matches them against the installed maps.
void setRecentMap(RecentDestination& destination, const MapFile& map);

}  // namespace korvel
