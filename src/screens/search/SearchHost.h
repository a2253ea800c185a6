// What the address search screens ask of the running program: the search
// service and its engine, the installed maps, the recent destinations, and
// where a picked place goes (the map, a route, the recents). The
// application implements every hook and hands its host to the search
// screens it builds.
#pragma once

#include "geometry/MapPoint.h"
#include "search/RecentDestination.h"

#include <string>

namespace korvel {

class DialogStack;
class FavouritesHost;
class MapFile;
class MapRegistry;
class MapSearchEngine;
class SearchService;
class PoiHost;
class RecentsDB;

// The state asked for when the whole country is chosen: none, and not the
// state chosen last.
inline constexpr uint16_t kWholeCountryState = 65534;

class SearchHost {
public:
    virtual ~SearchHost() = default;

    // The search service; null until the map screen has made its engines.
    virtual SearchService* worker() = 0;
    virtual MapRegistry* registry() = 0;
    virtual RecentsDB* recents() = 0;
    // The country the address search works in: the registry's current
    // one, else the first country of the first chosen map; 65535 without.
    virtual uint16_t currentCountry() = 0;
    virtual uint16_t currentState() = 0;
    // Attaches the worker's engine to the chosen map of the country (the
    // running search settled first); false when the country has no map
    // with search data.
    virtual bool attachCountry(uint16_t country) = 0;
    // Makes the country and state current for the map and the address
    // search (kNoState: the state last chosen on its map; kWholeCountryState:
    // none); false when the map drawing could not be stopped for the change.
    virtual bool setActiveCountry(uint16_t country, uint16_t state) = 0;
    // Records a destination: the application stores it after the screen
    // has gone on (application event 44).
    virtual void addRecent(const RecentDestination& destination) = 0;
    // Closes every screen above the map and centres the map on the place.
    virtual void centreOn(MapPoint position, float scale) = 0;
    // Closes every screen above the map and routes to the place.
    virtual void navigateTo(MapPoint position, const std::string& name) = 0;
    // The position stored as Home; (0, 0) when none is stored.
    virtual MapPoint home() = 0;
    // The folder of the installed data, where favourites' pictures lie.
    virtual std::string dataFolder() = 0;
    // Tells the user the program must restart, with the reason.
    virtual void showRestartMessage(const std::string& reason) = 0;
    // What the POI screens of a town and the online search ask of the
    // program (their PoiContext).
    virtual PoiHost& poi() = 0;
    virtual FavouritesHost& favourites() = 0;
};

// What a search screen is built with: the program's answers, and the stack
// the screen is shown on.
struct SearchContext {
    SearchHost& host;
    DialogStack& stack;
};

// The map's path and release in a recent destination, as the recents
// table matches them against the installed maps.
void setRecentMap(SearchHost& host, RecentDestination& destination, const MapFile& map);

}  // namespace korvel
