// A linear colour gradient between two points, smooth or switching hard at
// its start point; the canvas samples it for gradient fills and strokes.
#pragma once

#include <cstdint>

namespace korvel {

struct LinearGradient {
    int32_t x0 = 0;
    int32_t y0 = 0;
    uint32_t startColour = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    uint32_t endColour = 0;
    int32_t squaredLength = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    uint8_t opaque = 0;
    uint8_t smooth = 0;

    void set(int32_t fromX, int32_t fromY, uint32_t fromColour, int32_t toX, int32_t toY, uint32_t toColour,
             bool isSmooth);
    uint32_t colorAt(int32_t x, int32_t y) const;
};

}  // namespace korvel
