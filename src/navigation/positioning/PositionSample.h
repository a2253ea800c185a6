// One published GPS sample, as routing, guidance and the screens read it
// from the device's fix: quality, position, heading, speed and altitude.
#pragma once

#include <cstdint>

#include "geometry/MapPoint.h"

namespace korvel {

struct PositionSample {
    // -1 no GPS, 0 and 1 no fix, 2 2D, 3 3D, 4 3D with poor reception.
    int32_t quality = -1;
    // The quality before its last change.
    int32_t previousQuality = -1;
    float speedKmh = 0;
    // Compass degrees.
    int32_t heading = 0;
    MapPoint position;
    // Metres; kUnsetCoordinate when unknown.
    int32_t altitude = kUnsetCoordinate;
    // Metres of horizontal accuracy; -1 when the receiver does not tell.
    int32_t accuracy = -1;
    // The receiver's date and time of day in UTC (seconds since midnight;
    // -1 before the receiver told them).
    int32_t year = 0, month = 0, day = 0;
    int32_t utcSeconds = -1;
    // The number of the publication this sample was read from (each
    // reading the receiver publishes counts one), and how many times faster
    // than recorded the readings come (1: a receiver).
    uint32_t reading = 0;
    uint32_t pace = 1;

    bool hasFix() const { return quality >= 2; }
};

// The receiver publishes every reading, a fix or not: one that differs
// from the last taken is new.
inline bool readingChanged(const PositionSample& a, const PositionSample& b) {
    return a.reading != b.reading || a.position.x != b.position.x || a.position.y != b.position.y ||
           a.heading != b.heading || a.quality != b.quality || a.speedKmh != b.speedKmh || a.utcSeconds != b.utcSeconds;
}

}  // namespace korvel
