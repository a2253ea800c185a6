// One segment of a computed route: the road link it travels, the nodes at
// both of its ends, its neighbours along the route, what the route analysis
// works out for it and the maneuver geometry attached to it.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/GeoPointList.h"
#include "geometry/MapPoint.h"
#include "mapdata/LinkRecord.h"

namespace korvel {

class MapEntry;
class MapFile;

// Bits of RouteSegment::flags.
namespace SegmentFlags {
inline constexpr uint8_t RejoinDetour = 0x1;
inline constexpr uint8_t Blocked = 0x2;
inline constexpr uint8_t FoundByRejoin = 0x4;
inline constexpr uint8_t MotorwayContinues = 0x8;
}  // namespace SegmentFlags

struct RouteSegment {
    // The routing node where the segment's link starts in travel direction.
    uint32_t startNode = 0;
    // The routing node where it ends; `link` is the link as listed there.
    uint32_t node = 0;
    const MapFile* map = nullptr;
    const MapEntry* entry = nullptr;
    // The link's attributes; its id is the file offset of the segment's
    // element, bit 31 a direction bit. Id 0 marks a hop between maps.
    LinkRecord link;
    // The maneuver word; its low byte is the maneuver kind.
    uint32_t maneuver = 0;
    uint32_t distanceToManeuver = 0;
    RouteSegment* next = nullptr;
    RouteSegment* previous = nullptr;
    uint32_t lengthMetres = 0;
    // Seconds; the metres again on a pedestrian route.
    uint32_t time = 0;
    uint32_t cumulativeTime = 0;
    uint32_t cumulativeDistance = 0;
    MapRect bounds;
    std::unique_ptr<GeoPointList> maneuverGeometry;
    MapRect geometryBounds;
    // 1, 2, 3 ... within its maneuver group; 0 until numbered.
    uint32_t groupPosition = 0;
    // The segment's number along the route, 0 for the first.
    uint32_t sequence = 0;
    // Link indices of the way travelled up to here, newest lowest.
    uint32_t history = 0;
    // Index of `link` among the links of `node`.
    uint8_t linkIndex = 0;
    uint8_t flags = 0;

    uint32_t elementId() const { return link.linkId & 0x7FFFFFFF; }
    uint8_t maneuverKind() const { return static_cast<uint8_t>(maneuver); }
};

}  // namespace korvel
