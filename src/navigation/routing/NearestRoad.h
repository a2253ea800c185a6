// The road an endpoint is placed on: the nearest road element of the
// usable maps around a position, searched in widening circles.
#pragma once

#include <cstdint>

#include "geometry/MapPoint.h"
#include "navigation/routing/RouteFinderHost.h"

namespace korvel {

class MapRegistry;

// Widens from about 100 m up to `maxMetres`; an invalid pick when no road
// lies that near.
RoadPick findNearestRoad(const MapRegistry& registry, MapPoint position, uint32_t maxMetres);

}  // namespace korvel
