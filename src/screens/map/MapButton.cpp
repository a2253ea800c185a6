/*
 * Paints a map button's face, with the glyph chosen by index, or none when the index is out of
 * range.
 */
#include "screens/map/MapButton.h"

#include "ui/elements/ShapeElement.h"

namespace korvel {

void MapButton::paint(RasterCanvas& canvas) {
    // -1 means a quarter of the width: 48 pixels give 12.
    const int radius = cornerRadius == -1 ? (bounds_.right - bounds_.left + 1) / 4 : cornerRadius;
    const Shape* glyph = index >= 0 && index < int(shapes.size()) ? shapes[size_t(index)] : nullptr;
    paintMapButtonFace(canvas, bounds_, cornerRadiiForKind(cornerStyle, radius), glyph, hasFlag(kFlagPressed), opacity);
}

}  // namespace korvel
