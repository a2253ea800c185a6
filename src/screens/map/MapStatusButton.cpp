/*
 * Paints the overlay panel and, on top of it, the destination picture, scaled to the space the
 * insets leave free.
 */
#include "screens/map/MapStatusButton.h"

#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/ShapeElement.h"

#include <algorithm>

namespace korvel {

MapStatusButton::MapStatusButton() {
    setFlag(kFlagVisible, false);
    setFlag(kFlagOpaque, true);
}

Rect MapStatusButton::pictureRect() const {
    const Rect inner{bounds_.left + insetLeft, bounds_.top + insetTop, bounds_.right - insetRight,
                     bounds_.bottom - insetBottom};
    // Four fifths of the smaller side, centred.
    const int side = std::min(inner.right - inner.left, inner.bottom - inner.top) * 80 / 100;
    // Halving the sum of the edges centres the square: an inner area of 100 by 60 at the origin
    // gives a side of 48, placed at (26, 6).
    const int left = (inner.left + inner.right - side) / 2, top = (inner.top + inner.bottom - side) / 2;
    return {left, top, left + side, top + side};
}

void MapStatusButton::paint(RasterCanvas& canvas) {
    OverlayPanel::paint(canvas);
    const Rect picture = pictureRect();
    // Insets that use up the bounds give a side of zero or less, and no picture is drawn.
    if (picture.right > picture.left) {
        drawShapeIn(canvas, builtinShape(BuiltinShape::ManeuverDestination), picture.left, picture.top, picture.right,
                    picture.bottom);
    }
}

}  // namespace korvel
