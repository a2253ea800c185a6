// Pixel positions of the Web-Mercator tiling at a detail level with n tiles of
// 256 pixels per world side, from positions in world units, and back.
#pragma once

#include <cstdint>

namespace korvel {

// Pixel column of a longitude, truncated (64-bit: n x 256 reaches 2^26).
int64_t webMercatorX(int32_t longitude, int64_t tilesPerSide);
// Pixel row of a latitude, rounded.
int64_t webMercatorY(int32_t latitude, int64_t tilesPerSide);
// Degrees of a pixel position (fractions of pixels allowed).
double webMercatorLongitude(double x, int64_t tilesPerSide);
double webMercatorLatitude(double y, int64_t tilesPerSide);

}  // namespace korvel
