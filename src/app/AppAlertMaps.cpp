#include "app/AppAlertMaps.h"

#include "app/AppRouting.h"
#include "app/AppWings.h"
#include "mapdata/CountrySign.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "navigation/motion/MatchRecord.h"
#include "navigation/routing/NearestRoad.h"
#include "screens/map/MapDialog.h"

namespace korvel {

// The country of the map whose road lies nearest within the radius (world
// units): an imported camera stands by a road.
namespace {
constexpr uint32_t kSearchMetres = 100;
}  // namespace

std::optional<uint16_t> AppAlertMaps::countryNear(int32_t x, int32_t y, int32_t radius) {
    if (!maps_.registry || radius <= 0) {
        return std::nullopt;
    }
    // The road search looks through whole cells around the point; the
    // nearest road it finds must lie within the radius itself.
    const RoadPick road = findNearestRoad(*maps_.registry, MapPoint{x, y}, kSearchMetres);
    if (!road.valid() || road.hit.squaredDistance > uint64_t(radius) * uint64_t(radius)) {
        return std::nullopt;
    }
    const uint16_t country = road.entry->firstCountry();
    return country == kNoCountry ? std::nullopt : std::optional<uint16_t>(country);
}

uint16_t AppAlertMaps::viewCountry() {
    return maps_.registry ? maps_.registry->currentCountry : kNoCountry;
}

int AppAlertMaps::roadSpeedLimit() {
    const auto* screen = dynamic_cast<MapDialog*>(screens_.mapScreen);
    return screen != nullptr ? int(screen->guidanceCopy().speedLimit) : 0;
}

// The country of the road the motion model holds the vehicle on; none off
// the roads, in direct guidance, or when the road's map names no country.
std::optional<uint16_t> AppAlertMaps::roadCountry() {
    AppRouting* routing = navigation_.routing.get();
    if (routing == nullptr || (routing->monitor().stateFlags() & MonitorState::Direct) != 0) {
        return std::nullopt;
    }
    const MatchRecord& match = routing->motion().record();
    if (match.state != MatchRecord::kOnRoad || !match.candidate.valid()) {
        return std::nullopt;
    }
    const uint16_t country = match.candidate.entry->firstCountry();
    return country == kNoCountry ? std::nullopt : std::optional<uint16_t>(country);
}

std::string AppAlertMaps::countrySign(uint16_t country) {
    const MapEntry* entry = maps_.registry ? maps_.registry->findMapByCountry(country) : nullptr;
    return entry != nullptr && entry->mapFile ? korvel::countrySign(entry->mapFile->isoCode()) : std::string();
}

bool AppAlertMaps::adventureMode() {
    return navigation_.adventureMode;
}

}  // namespace korvel
