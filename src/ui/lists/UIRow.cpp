/*
 * Supplies the colours and fills that list rows have in common. paintBackground lays down the
 * alternating colour of a dirty row, and paint adds the selection fill. Because paint covers the
 * whole row and leaves the separator colour and antialiasing off on the canvas, a derived row
 * calls it before drawing its own content.
 */
#include "ui/lists/UIRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/FontSet.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

UIRow::UIRow() {
    backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
    setFlag(kFlagOpaque, true);
}

Font* UIRow::rowFont(RasterCanvas& canvas) {
    FontSet* fonts = canvas.fontSet();
    return fonts != nullptr ? fonts->getFace(0, canvas.iconStep * 50 / 100, true, false) : nullptr;
}

void UIRow::paintBackground(RasterCanvas& canvas) {
    if (!isDirty()) return;
    const UIScheme& scheme = UIScheme::current();
    canvas.fillMode = RasterCanvas::kSolid;
    // Only the value 1 counts as even; the default 0 gives the odd colour.
    canvas.setFillColor(evenRow == 1 ? scheme.ListRowBackgroundEvenColor : scheme.ListRowBackgroundOddColor);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
}

void UIRow::paint(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    if (hasFlag(kFlagSelected)) {
        canvas.fillMode = RasterCanvas::kSolid;
        canvas.setFillColor(scheme.ListRowSelectedColor);
        canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    }
    // Rows below draw their separators in this colour; texts and images
    // switch antialiasing on again themselves.
    canvas.setFillColor(scheme.ListRowBottomSeparatorColor);
    canvas.setAntialias(false);
}

}  // namespace korvel
