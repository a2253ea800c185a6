/*
 * Points the canvas at the caller's gradient record, fills a plain or rounded rectangle with it
 * and puts the canvas back to solid filling.
 */
#include "ui/elements/UiPaint.h"

#include "graphics/canvas/LinearGradient.h"
#include "graphics/canvas/RasterCanvas.h"

namespace korvel {

void fillVerticalGradient(RasterCanvas& canvas, LinearGradient& gradient, const Rect& r, uint32_t from, uint32_t to,
                          int rTopLeft, int rTopRight, int rBottomRight, int rBottomLeft) {
    gradient.set(r.left, r.top, from, r.left, r.bottom, to, true);
    canvas.gradient = &gradient;
    canvas.fillMode = RasterCanvas::kFillGradient;
    if (rTopLeft == 0 && rTopRight == 0 && rBottomRight == 0 && rBottomLeft == 0) {
        canvas.fillGradientRect(r.left, r.top, r.right, r.bottom);
    } else {
        canvas.drawRoundRect(r.left, r.top, r.right, r.bottom, rTopLeft, rTopRight, rBottomRight, rBottomLeft, false);
    }
    // The canvas holds a pointer to the caller's record, so it is cleared before that record can
    // go away.
    canvas.gradient = nullptr;
    canvas.fillMode = RasterCanvas::kSolid;
}

}  // namespace korvel
