#include "screens/search/SearchHost.h"

#include "mapdata/MapFile.h"
#include "search/RecentsDB.h"

namespace korvel {
namespace {

SearchHost defaultHost;
SearchHost* installedHost = nullptr;

}  // namespace

SearchHost& searchHost() {
    return installedHost != nullptr ? *installedHost : defaultHost;
}

void setSearchHost(SearchHost* host) {
    installedHost = host;
}

void setRecentMap(RecentDestination& destination, const MapFile& map) {
    destination.mapName = map.path();
    RecentsDB* recents = searchHost().recents();
    destination.mapReleaseDate = recents != nullptr ? recents->releaseSeconds(map.releaseText()) : 0;
}

}  // namespace korvel
