// Measuring along point lists in world units with the local planar
// approximation: nearest points, offsets along lines and elements, the point
// a distance ahead on a route, directions at junctions, maneuver geometry and
// its arrow head. Lengths in metres are planar lengths x 0.1852.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "geometry/GeoPointList.h"
#include "geometry/MapPoint.h"
#include "geometry/Polyline.h"
#include "mapdata/ElementReader.h"
#include "mapdata/RouteSegment.h"

namespace korvel {

class MapFile;

// Offset of `position`'s projection along an element, measured from the end
// at `node`: true with the metres when it projects onto a piece.
bool projectedOffsetOnElement(MapPoint position, uint32_t elementOffset, uint32_t node, const MapFile* map,
                              float& metres);
// The same with exact square roots; the whole length when the position
// projects onto no piece, -1 without a map or a readable element.
float projectedOffsetOnElementExact(MapPoint position, uint32_t elementOffset, uint32_t node, const MapFile* map);

// Length of an element in whole metres; 0 when it cannot be read.
uint32_t elementLength(uint32_t elementOffset, const MapFile* map);

// From the element's end away from `node`: the vector to the first point
// more than 100 units away (or to the other end).
MapPoint elementDirectionAtNode(uint32_t elementOffset, uint32_t node, const MapFile* map);
// From the same end: the vector to the point 20 m along the element.
MapPoint elementVectorAtNode(uint32_t elementOffset, uint32_t node, const MapFile* map);

// From the segment's end back along it, 20 m.
MapPoint segmentBackVector(const RouteSegment& segment);
// From the segment's start forward, about 20 m.
MapPoint segmentExitVector(const RouteSegment& segment);

// Appends the segment's points in travel order: with a start point from its
// projection onto the segment on, with an end point up to its projection
// (both given: only what lies between them). False when the segment's
// element cannot be read.
bool appendSegmentGeometry(const RouteSegment& segment, PointBuffer& out, const MapPoint* start, const MapPoint* end);

// Walks `metres` ahead along the route from `start` (with `index` the next
// point of the segment's element), or from the segment's start when `start`
// is unset. Answers the point reached; `segment` and `index` follow the walk
// (`segment` null when the route ended first), `lastPiece` is the planar
// vector of the last piece and `remaining` the metres not covered.
MapPoint pointAheadOnRoute(const RouteSegment*& segment, MapPoint start, int& index, MapPoint& lastPiece, float metres,
                           float& remaining);

// The points `metres` ahead of the segment's end (on the following
// segments) or behind it (on the segment and those before), starting at the
// junction; null when the first element cannot be read.
std::unique_ptr<GeoPointList> geometryAlongRoute(const RouteSegment* segment, float metres, bool ahead);

// 25 m behind the junction at the segment's end followed by `aheadMetres`
// ahead of it.
std::unique_ptr<GeoPointList> maneuverGeometry(const RouteSegment& segment, float aheadMetres);

// The route's own rules of maneuver groups.
struct ManeuverGroupRules {
    std::function<bool(const RouteSegment&)> startsGroup;
    std::function<bool(const RouteSegment&)> continuesGroup;
};

// Numbers the maneuver group that starts at `segment` and gives its last
// segment the maneuver geometry, its rectangle and the union of the group's
// segment rectangles.
void attachManeuverGeometry(RouteSegment& segment, const ManeuverGroupRules& rules);

// Two triangles of an arrow head at the end of the segment's maneuver
// geometry; false without geometry.
bool maneuverArrowTriangles(const RouteSegment& segment, int widthMetres, int lengthMetres, MapPoint out[6]);

// Whether two elements carry the same street name.
bool sameStreetName(const MapFile* mapA, uint32_t elementA, const MapFile* mapB, uint32_t elementB);

}  // namespace korvel
