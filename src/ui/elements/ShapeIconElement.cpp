/*
 * Fits a vector shape to its box and draws it centred, directly or through a cached bitmap.
 * setBounds computes the draw size and marks the bitmap stale when the box changes size; in cached
 * mode paint renders it again while dirty is set and otherwise blits it. A new shape or colour
 * then needs dirty set by the caller, as setBounds looks at the size alone.
 */
#include "ui/elements/ShapeIconElement.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/canvas/Shape.h"

#include <algorithm>

namespace korvel {

void ShapeIconElement::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Compared before the base call replaces bounds_; a mere move keeps the bitmap.
    if (right - left != bounds_.right - bounds_.left || bottom - top != bounds_.bottom - bounds_.top) dirty = true;
    UIElement::setBounds(left, top, right, bottom);
    computeDrawSize();
}

void ShapeIconElement::computeDrawSize() {
    if (shape == nullptr || shape->width <= 0 || shape->height <= 0) return;
    const int boxWidth = bounds_.right - bounds_.left + 1;
    const int boxHeight = bounds_.bottom - bounds_.top + 1;
    if (boxWidth <= 0 || boxHeight <= 0) {
        drawWidth = drawHeight = 0;
        return;
    }
    const float a = float(shape->width) / float(shape->height);
    const float b = float(boxWidth) / float(boxHeight);
    // f is at most 1: a 100 by 50 shape in a 60 by 60 box has a = 2 and b = 1, so f = 0.5 and the
    // draw size is 30 by 30.
    const float f = std::min(a, b) / std::max(a, b);
    // Both sides take the ratio of the two proportions, as the bars and
    // rows sized around this element expect.
    drawWidth = int32_t(float(boxWidth) * f);
    drawHeight = int32_t(float(boxHeight) * f);
}

void ShapeIconElement::applyColours(RasterCanvas& canvas) const {
    canvas.colourOverrideOff = ownColours ? 1 : 0;
    canvas.overrideColour = fillColour;
}

void ShapeIconElement::paint(RasterCanvas& canvas) {
    if (shape == nullptr) return;
    canvas.setAntialias(true);
    if (drawWidth == 0 || drawHeight == 0 || dirty) computeDrawSize();
    if (drawWidth <= 0 || drawHeight <= 0) return;
    const int x = (bounds_.left + bounds_.right) / 2 - drawWidth / 2;
    const int y = (bounds_.top + bounds_.bottom) / 2 - drawHeight / 2;
    const bool enabled = hasFlag(kFlagEnabled);
    if (!cached) {
        applyColours(canvas);
        canvas.drawShape(*shape, x, y, drawWidth, drawHeight, !enabled, 1.0f);
        // The override lives on the canvas, so it is switched off again before other shapes are
        // drawn.
        canvas.colourOverrideOff = 1;
        return;
    }
    if (dirty) {
        cache.clear();
        cache.allocate({drawWidth, drawHeight}, false, false);
        applyColours(canvas);
        canvas.drawShapeToBuffer(shape, cache);
        canvas.colourOverrideOff = 1;
        dirty = false;
    }
    if (cache.pixels) {
        // Grey is applied when blitting, so enabling or disabling the element needs no new
        // rendering.
        cache.grey = enabled ? 0 : 1;
        canvas.drawImage(cache, x, y);
    }
}

}  // namespace korvel
