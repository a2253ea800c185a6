// What the POI screens ask of the program beyond the favourites host: the
// point that "near" searches measure from, the POI icon table, the online
// search providers and the phone's messaging (call, location by SMS, web
// page, e-mail). The application implements every hook and hands its host
// to the screens it builds (PoiContext).
#pragma once

#include "geometry/MapPoint.h"

#include <cstdint>
#include <string>

namespace korvel {

class DialogStack;
class FavouritesHost;
class MapEntry;
class PoiIconTable;
class SearchProviderClient;
class PoiVisibilityStore;

// The online search provider the user chose: its code name and the name
// shown; both empty when none was chosen.
struct OnlineProviderChoice {
    std::string codeName;
    std::string name;
};

class PoiHost {
public:
    virtual ~PoiHost() = default;

    // The fix, else the map's centre; unset when neither is known.
    virtual MapPoint poiReference() = 0;
    virtual const PoiIconTable* poiIcons() = 0;
    // The store of the shown POI groups and categories; null without one.
    virtual PoiVisibilityStore* poiVisibility() = 0;
    // The visibility of the groups (or categories) changed: the program
    // writes the flags and redraws the map.
    virtual void poiVisibilityChanged(bool groups) = 0;
    // The map the search uses for the country (65535: the current one,
    // else the first installed map); null without maps.
    virtual MapEntry* searchMap(uint16_t countryId) = 0;
    // The online search providers' client; null while offline.
    virtual SearchProviderClient* onlineSearch() = 0;
    // The provider the user chose last, kept for the next searches.
    virtual OnlineProviderChoice chosenProvider() = 0;
    virtual void chooseProvider(const OnlineProviderChoice& provider) = 0;

    // What the messaging service can do.
    virtual bool canCall() = 0;
    virtual bool canSendSms() = 0;
    virtual bool canOpenWebPages() = 0;
    virtual bool canWriteEmail() = 0;
    // The screens hand only checked links (see PoiLinks.h).
    virtual void call(const std::string& number) = 0;
    virtual void sendLocation(const std::string& name, MapPoint position) = 0;
    virtual void openWebPage(const std::string& url) = 0;
    virtual void writeEmail(const std::string& address) = 0;
};

// What a POI screen is built with: the program's POI answers, its
// favourites (the store, the recents, the map and navigation, the settings
// lists print by), and the stack the screen is shown on.
struct PoiContext {
    PoiHost& host;
    FavouritesHost& favourites;
    DialogStack& stack;
};

}  // namespace korvel
