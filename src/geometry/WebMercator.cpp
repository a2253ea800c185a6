/*
 * Converts between world units and pixel positions on a square Web-Mercator world of tilesPerSide
 * * 256 pixels, with row 0 at the northern edge.
 */
#include "geometry/WebMercator.h"

#include <cmath>

namespace korvel {

namespace {

constexpr int64_t kHalfTurnUnits = 108000000;  // 180 degrees
constexpr double kUnitsPerDegree = 600000.0;
constexpr double kQuarterOverPi = 0.07957747154594767;  // 1 / (4 pi)
constexpr int64_t kTilePixels = 256;

}  // namespace

int64_t webMercatorX(int32_t longitude, int64_t tilesPerSide) {
    // Multiplying before dividing keeps the precision; at 2^26 pixels the product still fits 64
    // bits.
    return tilesPerSide * kTilePixels * (int64_t(longitude) + kHalfTurnUnits) / (2 * kHalfTurnUnits);
}

int64_t webMercatorY(int32_t latitude, int64_t tilesPerSide) {
    // The latitude must stay short of the poles, where s reaches 1 in size and the logarithm is
    // not finite.
    const double s = std::sin(double(latitude) / kUnitsPerDegree * M_PI / 180.0);
    return int64_t((0.5 - std::log((1 + s) / (1 - s)) * kQuarterOverPi) * double(tilesPerSide * kTilePixels) + 0.5);
}

double webMercatorLongitude(double x, int64_t tilesPerSide) {
    return x / double(tilesPerSide * kTilePixels) * 360.0 - 180.0;
}

double webMercatorLatitude(double y, int64_t tilesPerSide) {
    // Row 0 gives atan(sinh(pi)), about 85.05 degrees.
    return std::atan(std::sinh(M_PI * (1.0 - 2.0 * y / double(tilesPerSide * kTilePixels)))) * 180.0 / M_PI;
}

}  // namespace korvel
