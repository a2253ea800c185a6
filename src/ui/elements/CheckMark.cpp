/*
 * Picks a built-in shape from the component's flags and stretches it over the bounds. Nothing is
 * cached, so a changed flag shows at the next paint.
 */
#include "ui/elements/CheckMark.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/ShapeElement.h"

namespace korvel {

CheckMark::CheckMark(bool isRadio) : radio(isRadio) {
    setFlag(kFlagSelected, false);
}

void CheckMark::paint(RasterCanvas& canvas) {
    canvas.setAntialias(true);
    BuiltinShape which = BuiltinShape::EmptyBox;
    if (hasFlag(kFlagSelected)) {
        // The alternative tick wins over the radio mark when both are set.
        which = alternativeTick ? BuiltinShape::AltTick : radio ? BuiltinShape::RadioMark : BuiltinShape::TickedBox;
    }
    drawShapeIn(canvas, builtinShape(which), bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
}

void CheckBoxElement::paint(RasterCanvas& canvas) {
    canvas.colourOverrideOff = ownColours ? 1 : 0;
    canvas.overrideColour = tintColour;
    const BuiltinShape which = hasFlag(kFlagTicked) ? BuiltinShape::TickedBox : BuiltinShape::EmptyBox;
    drawShapeIn(canvas, builtinShape(which), bounds_.left, bounds_.top, bounds_.right, bounds_.bottom,
                !hasFlag(kFlagEnabled));
    // The override lives on the shared canvas, so it is switched off again before other elements
    // draw in their own colours.
    canvas.colourOverrideOff = 1;
}

}  // namespace korvel
