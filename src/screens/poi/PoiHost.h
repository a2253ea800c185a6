// What the POI screens ask of the program beyond the favourites host: the
// point that "near" searches measure from, the POI icon table, the online
// search providers and the phone's messaging (call, location by SMS, web page, e-mail). The
// program installs its host at start; until then the defaults answer as a
// program without a position or icons would.
#pragma once

#include "geometry/MapPoint.h"

#include <cstdint>
#include <string>

namespace korvel {

class MapEntry;
class PoiIconTable;
class SearchProviderClient;
class PoiVisibilityStore;

class PoiHost {
public:
    virtual ~PoiHost() = default;

    // The fix, else the map's centre; unset when neither is known.
    virtual MapPoint poiReference() { return {}; }
    virtual const PoiIconTable* poiIcons() { return nullptr; }
    // The store of the shown POI groups and categories; null without one.
    virtual PoiVisibilityStore* poiVisibility() { return nullptr; }
    // The visibility of the groups (or categories) changed: the program
    // writes the flags and redraws the map.
    virtual void poiVisibilityChanged(bool /*groups*/) {}
    // The map the search uses for the country (65535: the current one,
    // else the first installed map); null without maps.
    virtual MapEntry* searchMap(uint16_t /*countryId*/) { return nullptr; }
    // The online search providers' client; null while offline.
    virtual SearchProviderClient* onlineSearch() { return nullptr; }

    // What the messaging service can do.
    virtual bool canCall() { return false; }
    virtual bool canSendSms() { return false; }
    virtual bool canOpenWebPages() { return false; }
    virtual bool canWriteEmail() { return false; }
    // The screens hand only checked links (see PoiLinks.h).
    virtual void call(const std::string& /*number*/) {}
    virtual void sendLocation(const std::string& /*name*/, MapPoint /*position*/) {}
    virtual void openWebPage(const std::string& /*url*/) {}
    virtual void writeEmail(const std::string& /*address*/) {}
};

PoiHost& poiHost();
// Installs a host (not owned); null restores the default.
void setPoiHost(PoiHost* host);

}  // namespace korvel
