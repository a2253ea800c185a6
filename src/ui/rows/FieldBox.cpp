/*
 * Derives a rounded box's margin, frame and label position from its bounds, then paints frame,
 * icon and label in that order. Whether the icon is visible decides where the label starts, so it
 * must be set before setBounds.
 */
#include "ui/rows/FieldBox.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/text/UiFonts.h"

namespace korvel {

FieldBox::FieldBox() {
    icon_.setFlag(kFlagVisible, false);
}

void FieldBox::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    // 8 % of the height: a box 50 pixels high gets margin 4 and a frame inset by 2 on each side.
    const int m = (bottom - top + 1) * 8 / 100;
    margin_ = m;
    frame_ = {left + m / 2, top + m / 2, right - m / 2, bottom - m / 2};
    const int frameHeight = frame_.bottom - frame_.top;
    if (icon_.isVisible()) {
        icon_.setBounds(frame_.left + 2 * m, frame_.top, frame_.left + frameHeight, frame_.bottom - 2 * m);
    } else {
        // An empty rectangle ending one pixel left of the frame, so that the label's left edge
        // below needs no second case.
        icon_.setBounds(frame_.left, frame_.top, frame_.left - 1, frame_.top - 1);
    }
    label_.fontSize = uiPointsToPixels(stackCanvas(), kLabelPoints);
    label_.setBounds(icon_.bounds().right + m, frame_.top, frame_.right - m, frame_.bottom);
}

void FieldBox::paint(RasterCanvas& canvas) {
    canvas.strokeMode = RasterCanvas::kSolid;
    canvas.setStrokeColor(kOutline);
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(hasFlag(kFlagSelected) ? kSelectedFill : hasFlag(kFlagEnabled) ? kEnabledFill : kDisabledFill);
    const int r = margin_;
    canvas.drawRoundRect(frame_.left, frame_.top, frame_.right, frame_.bottom, r, r, r, r, true);
    canvas.setAntialias(true);
    if (icon_.isVisible()) icon_.paint(canvas);
    label_.paint(canvas);
}

}  // namespace korvel
