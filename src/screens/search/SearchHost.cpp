#include "screens/search/SearchHost.h"

#include "mapdata/MapFile.h"
#include "search/RecentsDB.h"

namespace korvel {

void setRecentMap(SearchHost& host, RecentDestination& destination, const MapFile& map) {
    destination.mapName = map.path();
    RecentsDB* recents = host.recents();
    destination.mapReleaseDate = recents != nullptr ? recents->releaseSeconds(map.releaseText()) : 0;
}

}  // namespace korvel
