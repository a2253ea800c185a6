// The faces widgets draw their texts with: those of a canvas's font set
// (normally the dialog stack's canvas), at a given pixel size. Null when
// there is no canvas or the set has no faces.
#pragma once

namespace korvel {

class Font;
class RasterCanvas;

// The dialog stack's canvas; null while there is no stack.
RasterCanvas* stackCanvas();
Font* regularFace(RasterCanvas* canvas, int pixelSize);
// The regular face when the set has no bold or italic one.
Font* boldFace(RasterCanvas* canvas, int pixelSize);
Font* italicFace(RasterCanvas* canvas, int pixelSize);
// Points at the canvas's DPI; at 120 DPI without a canvas.
int uiPointsToPixels(const RasterCanvas* canvas, int points);

}  // namespace korvel
