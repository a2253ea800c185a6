/*
 * Draws a compass from three stacked shapes turned by the map's and the vehicle's headings.
 * setBounds prepares the square for the shapes; paint reads the public heading fields, so they
 * must be set before it runs.
 */
#include "screens/map/CompassButton.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/ShapeElement.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

CompassButton::CompassButton()
    : dial_(&builtinShape(BuiltinShape::CompassDial)),
      needle_(&builtinShape(BuiltinShape::CompassNeedle)),
      cap_(&builtinShape(BuiltinShape::CompassCap)) {}

bool CompassButton::alignedAt(int angle) {
    // Works across the wrap at 360: 0 to 5 and 355 to 359 are aligned, 6 to 354 are not.
    return !(angle > kAlignedDegrees && angle < 360 - kAlignedDegrees);
}

void CompassButton::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    setFlag(kFlagRightToLeft, toolkitEnvironment().rightToLeft());
    OverlayPanel::setBounds(left, top, right, bottom);
    const int width = right - left + 1;
    const int inset = (width - width * 85 / 100) / 2;
    shapeRect_ = Rect{left + inset, top + inset, right - inset, bottom - inset};
    drawingSize_ = width / 2 - 3;
    if (drawingSize_ % 2 != 0) drawingSize_ += 1;
}

void CompassButton::paint(RasterCanvas& canvas) {
    OverlayPanel::paint(canvas);
    canvas.setFillColor(UIScheme::current().CompassShapeBorderColor);
    // The second modulo keeps the result in 0..359 for negative or large headings. A map heading
    // of 90 turns the dial to 270; a vehicle also heading 90 then brings the needle to 360, which
    // becomes 0.
    const int rotation = ((360 - mapHeading) % 360 + 360) % 360;
    const Rect& r = shapeRect_;
    canvas.shapeAngle = rotation;
    drawShapeIn(canvas, *dial_, r.left, r.top, r.right, r.bottom);
    needleAngle_ = rotation;
    if (positionValid) {
        needleAngle_ = ((rotation + positionHeading) % 360 + 360) % 360;
        cap_ = &builtinShape(alignedAt(needleAngle_) ? BuiltinShape::CompassCapAligned : BuiltinShape::CompassCap);
    }
    canvas.shapeAngle = needleAngle_;
    drawShapeIn(canvas, *needle_, r.left, r.top, r.right, r.bottom);
    // Clears the needle's angle, so neither the cap nor later drawing on this canvas is turned by
    // it.
    canvas.shapeAngle = -1;
    drawShapeIn(canvas, *cap_, r.left, r.top, r.right, r.bottom);
}

}  // namespace korvel
