/*
 * Ties a recent destination to its map through RecentsDB::setMap, or by the map's path alone when
 * there is no database.
 */
#include "screens/search/SearchHost.h"

#include "mapdata/MapFile.h"
#include "search/RecentsDB.h"

namespace korvel {

void setRecentMap(SearchHost& host, RecentDestination& destination, const MapFile& map) {
    if (RecentsDB* recents = host.recents(); recents != nullptr) {
        recents->setMap(destination, map);
    } else {
        destination.mapName = map.path();
    }
}

}  // namespace korvel
