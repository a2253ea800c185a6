#include "screens/search/SearchHost.h"

#include "core/hosts/InstalledHost.h"

#include "mapdata/MapFile.h"
#include "search/RecentsDB.h"

namespace korvel {
namespace {

InstalledHost<SearchHost> installed("search");

}  // namespace

SearchHost& searchHost() {
    return installed.get();
}

void setSearchHost(SearchHost* host) {
    installed.set(host);
}

void setRecentMap(RecentDestination& destination, const MapFile& map) {
    destination.mapName = map.path();
    RecentsDB* recents = searchHost().recents();
    destination.mapReleaseDate = recents != nullptr ? recents->releaseSeconds(map.releaseText()) : 0;
}

}  // namespace korvel
