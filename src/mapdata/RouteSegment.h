// The part of a route segment that the geometry on point lists reads and
// writes: its element, the node it starts from, its neighbours along the
// route and the maneuver geometry attached to it.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/GeoPointList.h"
#include "geometry/MapPoint.h"

namespace korvel {

class MapFile;

struct RouteSegment {
    uint32_t startNode = 0;
    const MapFile* map = nullptr;
    // File offset of the segment's element; bit 31 is a flag of the route.
    uint32_t elementOffset = 0;
    // The maneuver word; its low byte is the maneuver kind.
    uint32_t maneuver = 0;
    RouteSegment* next = nullptr;
    RouteSegment* previous = nullptr;
    uint32_t lengthMetres = 0;
    MapRect bounds;
    std::unique_ptr<GeoPointList> maneuverGeometry;
    MapRect geometryBounds;
    // 1, 2, 3 ... within its maneuver group; 0 until numbered.
    uint32_t groupPosition = 0;

    uint32_t elementId() const { return elementOffset & 0x7FFFFFFF; }
    uint8_t maneuverKind() const { return static_cast<uint8_t>(maneuver); }
};

}  // namespace korvel
