// Measuring along point lists in world units with the local planar
// approximation: x differences are scaled by the cosine factor of the
// latitude (1024 = 1), so a planar length in units times 0.1852 is metres.
// Map elements and routes measure their points with these functions.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/MapPoint.h"

namespace korvel {

// The planar vector from a to b, x scaled with `factor`.
MapPoint planarVector(MapPoint a, MapPoint b, int32_t factor);
float planarLength(MapPoint a, MapPoint b, int32_t factor);
// a plus t/4096 of the planar vector s, x converted back with `factor`.
MapPoint stepAlong(MapPoint a, MapPoint s, uint64_t t, int32_t factor);

// Scales a vector to length 4096; a zero vector stays as it is.
void normalizeVector(MapPoint& vector);

// The point `limit` planar units along the list from its first point; the
// last point when the list is shorter, the unset point when it is empty.
MapPoint pointAtDistance(std::span<const MapPoint> points, float limit);

// How piece lengths are measured: the fast approximate root of the map
// display, or the exact one.
enum class PieceRoot { Fast, Exact };

// Metres along the list from its first point (`fromFirst`) or its last to
// the projection of `position` onto the nearest piece it projects onto:
// true then. False with the whole length in `metres` when it projects onto none.
bool projectedOffsetAlong(MapPoint position, std::span<const MapPoint> points, bool fromFirst, PieceRoot root,
                          float& metres);

// Replaces `position` by its projection onto the list; answers the index of
// the chosen piece's end point (1 for the first piece), -1 for an empty list.
int nearestPointOnPolyline(std::span<const MapPoint> points, MapPoint& position);

// Metres from the first point (`fromFirst`) or the last along the list to
// the projection of `position`; 0 when it projects onto no piece.
float projectedOffsetOnPolyline(MapPoint position, std::span<const MapPoint> points, bool fromFirst);

// Metres from the chosen end to `position`, which lies on the piece that
// ends at point k.
float offsetOnPolylineSegment(MapPoint position, std::span<const MapPoint> points, int k, bool fromFirst);

}  // namespace korvel
