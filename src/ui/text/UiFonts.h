// The faces widgets draw their texts with: those of the dialog stack
// canvas's font set, at a given pixel size. Null when there is no stack or
// the set has no faces.
#pragma once

namespace korvel {

class Font;
class RasterCanvas;

RasterCanvas* stackCanvas();
Font* regularFace(int pixelSize);
// The regular face when the set has no bold or italic one.
Font* boldFace(int pixelSize);
Font* italicFace(int pixelSize);
// Points at the stack canvas's DPI; at 120 DPI without a stack.
int uiPointsToPixels(int points);

}  // namespace korvel
