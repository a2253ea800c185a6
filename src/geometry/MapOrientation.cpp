/*
 * Turns a heading into one of four quarter turns and keeps mode, letter and rotation in step with
 * it. updateFromHeading first tests the sector its previous call stored and returns early while
 * the angle is still inside; otherwise it picks a quarter and stores new bounds. setMode overrides
 * that choice and zeroes the bounds, so the next heading is judged afresh.
 */
#include "geometry/MapOrientation.h"

namespace korvel {

namespace {

constexpr char kLetters[] = "NESW";

// Rotation of the view turned by a number of quarter turns (north keeps the
// rotation within one turn).
int32_t quarterRotation(int32_t quarter, int32_t baseAngle) {
    return quarter == 0 ? (360 - baseAngle) % 360 : quarter * 90 - baseAngle;
}

}  // namespace

void MapOrientation::updateFromHeading(int32_t heading) {
    int32_t a = (baseAngle + heading) % 360;
    if (sectorLow != sectorHigh) {
        // North's bounds wrap through 0: with hysteresis 5 they are 310 and 50, low above high, so
        // passing either test is enough.
        bool held = sectorLow <= sectorHigh ? (a >= sectorLow && a <= sectorHigh) : (a <= sectorHigh || a >= sectorLow);
        if (held) {
            return;
        }
    }
    int32_t quarter = 0;  // north: 316..359, below 46, or negative
    if (a >= 46 && a <= 135) {
        quarter = 1;
    } else if (a >= 136 && a <= 225) {
        quarter = 2;
    } else if (a >= 226 && a <= 315) {
        quarter = 3;
    }
    int32_t centre = quarter == 0 ? 360 : quarter * 90;
    sectorLow = (centre - 45 - hysteresis) % 360;
    sectorHigh = (quarter * 90 + 45 + hysteresis) % 360;
    rotation = quarterRotation(quarter, baseAngle);
    mode = quarter;
    letter = kLetters[quarter];
}

int32_t MapOrientation::setMode(int32_t newMode) {
    mode = newMode;
    if (newMode >= 0 && newMode <= 3) {
        letter = kLetters[newMode];
        rotation = quarterRotation(newMode, baseAngle);
    } else if (newMode == 4) {
        letter = 'N';
        rotation = 0;
    } else if (newMode == 5) {
        letter = 'O';
        rotation = quarterRotation(0, baseAngle);
    }
    sectorLow = 0;
    sectorHigh = 0;
    return rotation;
}

}  // namespace korvel
