// The vector icon of the user interface in memory: paths of point runs in
// the shape's own units, each path with its fill and stroke.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

struct ShapePoint {
    // A point with this tag ends its run and is not part of it.
    static constexpr int32_t kEndOfRun = 1000;

    int32_t x = 0;
    int32_t y = 0;
    // The low byte is the outline tag (1 on the curve, 2 cubic control).
    int32_t tag = 1;
};

struct ShapePath {
    uint32_t fillColour = 0;
    uint32_t strokeColour = 0;
    int32_t strokeWidth = 0;
    uint8_t filled = 0;
    std::vector<std::vector<ShapePoint>> runs;
};

struct Shape {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<ShapePath> paths;
};

}  // namespace korvel
