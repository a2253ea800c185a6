/*
 * Colours a point by its position along the line between two ends. set() derives the direction and
 * squared length that colorAt() relies on, so the ends should be changed through it.
 */
#include "graphics/canvas/LinearGradient.h"

namespace korvel {

void LinearGradient::set(int32_t fromX, int32_t fromY, uint32_t fromColour, int32_t toX, int32_t toY, uint32_t toColour,
                         bool isSmooth) {
    x0 = fromX;
    y0 = fromY;
    startColour = fromColour;
    x1 = toX;
    y1 = toY;
    endColour = toColour;
    dx = toX - fromX;
    dy = toY - fromY;
    squaredLength = dx * dx + dy * dy;
    opaque = (fromColour >> 24) == 255 && (toColour >> 24) == 255;
    smooth = isSmooth ? 1 : 0;
}

uint32_t LinearGradient::colorAt(int32_t x, int32_t y) const {
    if (!smooth) {
        if (dx == 0) return y >= y0 ? endColour : startColour;
        if (dy == 0) return x >= x0 ? endColour : startColour;
        return startColour;
    }
    // Both ends coincide; this also keeps the division below from dividing by zero.
    if (squaredLength == 0) {
        return startColour;
    }
    // Projects the point onto the line, with 255 at the end: from x 0 to 100 on a level line, x 50
    // gives 5000 * 255 / 10000 = 127.
    const int64_t t = (int64_t(x - x0) * dx + int64_t(y - y0) * dy) * 255 / squaredLength;
    if (t <= 0) return startColour;
    if (t > 255) return endColour;
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const int32_t c0 = int32_t((startColour >> shift) & 0xFF);
        const int32_t c1 = int32_t((endColour >> shift) & 0xFF);
        // A channel going from 0 to 200 at t 127 becomes 25400 >> 8 = 99.
        out |= uint32_t((c0 + (((c1 - c0) * int32_t(t)) >> 8)) & 0xFF) << shift;
    }
    if (opaque) {
        out |= 0xFF000000u;
    }
    return out;
}

}  // namespace korvel
