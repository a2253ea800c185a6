// One recent destination as the recents table keeps it, and the maps whose
// rows the table may hold. Plain records: the screens wrap a destination
// in their list row, the application hands it to RecentsDB::add.
#pragma once

#include "mapdata/MapRegistry.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvel {

// The kinds of destination; the number is stored in the table.
enum RecentType : int32_t {
    kRecentUnset = -1,
    kRecentPoi = 0,
    kRecentFavourite = 1,
    kRecentTown = 2,
    kRecentStreet = 3,
    kRecentCoordinates = 4,
    kRecentDynamicPoint = 5,
    kRecentPostalCode = 6,
    kRecentPostalStreet = 7,
    kRecentCrossing = 8,
    kRecentStreetByCrossing = 9,
    kRecentState = 10,
};

inline constexpr uint16_t kNoState = 65535;
// A recorded place belongs to the map of the nearest element this near, in
// world units (MapRegistry::mapAt).
inline constexpr int32_t kRecentMapRadius = 250;

struct RecentDestination {
    int32_t type = kRecentUnset;
    uint32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::string icon;     // POI or favourite icon name; empty for none
    std::string mapName;  // path or file name of the destination's map
    int32_t mapReleaseDate = 0;
    uint32_t countryCode = kNoCountry;
    uint32_t areaId = 0;
    uint32_t settlementId = 0;
    int32_t date = 0;  // last use, seconds since 1970
    uint32_t groupId = 0;
    int32_t houseNumber = 0;
    uint16_t stateCode = kNoState;
    std::string text;
};

// A map the recents may refer to: its country, its path and its release
// date as the map header gives it ("YYYYMMDD hh:mm:ss").
struct RecentMap {
    uint32_t countryCode = kNoCountry;
    std::string path;
    std::string releaseDateText;
};

// An installed map for the purge: hidden maps keep no rows.
struct InstalledMap {
    std::string path;
    std::string releaseDateText;
    std::vector<uint16_t> countryCodes;
    bool hidden = false;
};

// The icon a recents row shows: a stored POI or favourite icon in its
// folder, else the type's own icon (no folder). Type 9 and 10 rows are
// never listed and have none.
std::pair<std::string, std::string> recentIcon(const RecentDestination& destination);

// The text after the last '/' or '\\' of a path.
std::string baseFileName(const std::string& path);

}  // namespace korvel
