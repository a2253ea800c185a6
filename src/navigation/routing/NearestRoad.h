// The road an endpoint is placed on: the nearest road element of the
// usable maps around a position, searched in widening circles.
#pragma once

#include <cstdint>

#include "geometry/MapPoint.h"
#include "navigation/routing/RouteFinderHost.h"

namespace korvel {

class MapRegistry;

// How far from its road an end of a route given by coordinates may lie: a
// place farther off (across a river, in a field) is refused rather than
// routed to a road it has no way to.
inline constexpr uint32_t kRoadSnapMetres = 500;

// Widens from about 100 m up to `maxMetres`; an invalid pick when no road
// lies that near.
RoadPick findNearestRoad(const MapRegistry& registry, MapPoint position, uint32_t maxMetres);
// The same search up to `maxUnits` world units.
RoadPick findRoadWithin(const MapRegistry& registry, MapPoint position, int32_t maxUnits);

}  // namespace korvel
