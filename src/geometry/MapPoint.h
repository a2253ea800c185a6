// The two records that carry positions in world units (600000 units to a
// degree): a point and an axis-aligned rectangle. They live in the core so that
// every subsystem, the core's own services included, can hold positions.
#pragma once

#include <cstdint>

namespace korvel {

// Marks an unset coordinate, rectangle field or value.
inline constexpr int32_t kUnsetCoordinate = 0x7FFFFFFF;

// One position: x is the longitude (east positive), y the latitude (north
// positive), both in world units. A default point is unset.
struct MapPoint {
    int32_t x = kUnsetCoordinate;
    int32_t y = kUnsetCoordinate;

    bool isUnset() const { return x == kUnsetCoordinate && y == kUnsetCoordinate; }
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// An axis-aligned rectangle in world units. A default rectangle is unset: no
// bounds are known yet.
struct MapRect {
    int32_t minX = kUnsetCoordinate;
    int32_t minY = kUnsetCoordinate;
    int32_t maxX = kUnsetCoordinate;
    int32_t maxY = kUnsetCoordinate;

    bool isUnset() const {
        return minX == kUnsetCoordinate && minY == kUnsetCoordinate && maxX == kUnsetCoordinate &&
               maxY == kUnsetCoordinate;
    }
    // Grows the rectangle to hold another (nothing for an unset one).
    void include(const MapRect& other) {
        if (other.isUnset()) return;
        if (isUnset()) {
            *this = other;
            return;
        }
        minX = other.minX < minX ? other.minX : minX;
        minY = other.minY < minY ? other.minY : minY;
        maxX = other.maxX > maxX ? other.maxX : maxX;
        maxY = other.maxY > maxY ? other.maxY : maxY;
    }
    void include(MapPoint p) {
        if (!p.isUnset()) include(MapRect{p.x, p.y, p.x, p.y});
    }
    friend bool operator==(const MapRect&, const MapRect&) = default;
};

}  // namespace korvel
