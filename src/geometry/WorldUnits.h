// Conversions between world units and degrees, great-circle distances and
// bearings, the fast square root, heading vectors and the NMEA angle reader.
// The fast forms work from read-only tables so that route search and geometry
// need no library trigonometry.
#pragma once

#include "geometry/MapPoint.h"

#include <cstdint>
#include <string_view>

namespace korvel {

inline constexpr int32_t kUnitsPerDegree = 600000;
inline constexpr int32_t kUnitsPerMinute = 10000;
// A minute of arc along a meridian is 1852 m, so a world unit is 0.1852 m.
inline constexpr double kMetresPerUnit = 0.1852;
inline constexpr float kMetresPerUnitF = static_cast<float>(kMetresPerUnit);
inline constexpr double kEarthRadiusKm = 6372.795;
// Angles of the fine sine table are in 1/512 degree; a full turn is 184320.
inline constexpr int32_t kFineStepsPerDegree = 512;
inline constexpr int32_t kFineFullTurn = 360 * kFineStepsPerDegree;

float unitsToDegrees(int32_t units);
double unitsToDegreesD(int32_t units);
// Degrees to units, rounding the fraction half away from zero. A value that
// cannot be a position (not finite, or beyond the 32-bit unit range) gives
// kUnsetCoordinate.
int32_t degreesToUnits(float degrees);
int32_t degreesToUnitsD(double degrees);

// Great-circle distance in km (haversine) with library trigonometry.
float geoDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The same from the sine and arcsine tables.
float geoDistanceFast(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Initial bearing from the first to the second position, whole degrees 0..359.
int geoBearing(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Square root from one Newton step on the bit-pattern estimate (error < 0.2 %).
float fastSqrt(float value);
float vectorLength(MapPoint vector);
// arcsin(x) in radians for x >= 0: the table up to 0.9, the library above.
float fastAsin(float x);

// cos(latitude) x 1024 from the latitude cosine table, never 0. Local planar
// displacements are (dx * f >> 10, dy) in latitude units.
int32_t latitudeCosFactor(int32_t latitudeUnits);

// sin and cos x 2^30 of an angle in 1/512 degree (0..184320 a full turn);
// 0 outside that range.
int32_t fixedSin(int32_t angle);
int32_t fixedCos(int32_t angle);

// (sin h, cos h) x 4096 of a heading h in degrees as (x east, y north); the
// east part is shrunk by the latitude's cosine unless the latitude is unset.
// Headings above 360 give (0, 0).
MapPoint headingVector(int32_t headingDegrees, int32_t latitudeUnits);

// Reads an NMEA degrees-and-minutes field such as "4807.038,N" into world
// units. The end of the view counts as the end of the text. On success count is
// the offset just past the hemisphere letter; on failure the result is
// kUnsetCoordinate and count points just past the offending character.
int32_t parseNmeaAngle(std::string_view field, int& count);

}  // namespace korvel
