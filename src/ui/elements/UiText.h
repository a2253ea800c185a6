// One-line text drawing for the bars, buttons and panels of the toolkit:
// the canvas family's face at a pixel size, centred on a point.
#pragma once

#include <cstdint>

namespace korvel {

class Font;
class RasterCanvas;

// The regular or bold face (the regular one when the family has no bold)
// of the canvas's font family at pixelSize, made the canvas's font; null
// when the canvas has no faces.
Font* useUiFont(RasterCanvas& canvas, int pixelSize, bool bold);

// Draws text centred both ways on (x, y) in colour; nothing for a null or
// empty text or a canvas without faces.
void drawCentredText(RasterCanvas& canvas, const char* text, int x, int y, int pixelSize, uint32_t colour, bool bold,
                     bool halo = false);

// Draws text starting at x, centred vertically on y.
void drawTextFrom(RasterCanvas& canvas, const char* text, int x, int y, int pixelSize, uint32_t colour, bool bold);

}  // namespace korvel
