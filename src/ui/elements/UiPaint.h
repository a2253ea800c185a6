// Gradient fills shared by the bars and panels of the toolkit.
#pragma once

#include "ui/Rect.h"

#include <cstdint>

namespace korvel {

class RasterCanvas;
struct LinearGradient;

// Fills the rectangle (or, with radii, the rounded rectangle: top-left,
// top-right, bottom-right, bottom-left) with a vertical gradient from
// `from` at its top to `to` at its bottom, through the given record
// (which must live while the canvas uses it); no outline.
void fillVerticalGradient(RasterCanvas& canvas, LinearGradient& gradient, const Rect& rect, uint32_t from, uint32_t to,
                          int rTopLeft = 0, int rTopRight = 0, int rBottomRight = 0, int rBottomLeft = 0);

}  // namespace korvel
