// The faces widgets draw their texts with: those of a canvas's font set
// (normally the canvas of the stack their dialog is shown on,
// UIElement::stackCanvas), at a given pixel size. Null when there is no
// canvas or the set has no faces.
#pragma once

namespace korvel {

class Font;
class RasterCanvas;

Font* regularFace(RasterCanvas* canvas, int pixelSize);
// The regular face when the set has no bold or italic one.
Font* boldFace(RasterCanvas* canvas, int pixelSize);
Font* italicFace(RasterCanvas* canvas, int pixelSize);
// The regular face at a size in points.
Font* regularFaceAt(RasterCanvas* canvas, int points);
// Points at the canvas's DPI; at 120 DPI without a canvas.
int uiPointsToPixels(const RasterCanvas* canvas, int points);

}  // namespace korvel
