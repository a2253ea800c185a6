/*
 * Draws two kinds of pane background: a rounded rectangle, flat or raised by a gradient, and a
 * bottom pane with a margin strip. Both derive their geometry in setBounds and only read it in
 * paint. A new radiusFactor therefore takes effect at the next setBounds.
 */
#include "ui/elements/PaneRoundRect.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

int paneCornerRadius(int height, int factor) {
    // Five percent of the height, rounded and then raised to an even number: a height of 100 gives
    // 5, then 6.
    int r = int(double(height) * 5 * 0.01 + 0.5);
    if (r % 2 != 0) ++r;
    if (factor < 2) return r;
    // The factor drops until the radius fits in a quarter of the height. At height 100 a factor of
    // 5 would give 30, over the limit of 25, so 4 is used and the result is 24. It stops at 1,
    // which leaves the plain radius.
    int f = factor;
    while (f > 1 && r * f > height * 25 / 100) --f;
    return r * f;
}

PaneRoundRect::PaneRoundRect() : borderColour(UIScheme::current().OptionPaneBorderColor) {
    backgroundColour = UIScheme::current().OptionPaneBackgroundColor;
}

void PaneRoundRect::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    cornerRadius = paneCornerRadius(bottom - top + 1, radiusFactor);
}

void PaneRoundRect::paint(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    const Rect& b = bounds_;
    const int r = cornerRadius;
    canvas.setAntialias(true);
    canvas.penWidth = std::max(1, borderWidth);
    if (!raised) {
        canvas.setFillColor(backgroundColour);
        canvas.setStrokeColor(borderColour);
        canvas.drawRoundRect(b.left, b.top, b.right, b.bottom, r, r, r, r, true);
        return;
    }
    canvas.setStrokeColor(scheme.PaneRoundRectRaisedBorderColor);
    const int height = b.bottom - b.top + 1;
    // The colour change takes up the top 15 percent: in a pane 200 high it ends 30 pixels below
    // the top.
    gradient_.set(b.left, b.top, scheme.PaneRoundRectRaisedGradientFromColor, b.left, b.top + height * 15 / 100,
                  scheme.PaneRoundRectRaisedGradientToColor, true);
    canvas.gradient = &gradient_;
    canvas.fillMode = RasterCanvas::kFillGradient;
    // The edges move in by half the border, 2 pixels for a width of 4 and none for a width of 1.
    const int inset = borderWidth / 2;
    canvas.drawRoundRect(b.left + inset, b.top + inset, b.right - inset, b.bottom - inset, r, r, r, r, true);
    // gradient_ is a member, so the canvas must not hold its address after this pane is gone.
    canvas.gradient = nullptr;
    canvas.fillMode = RasterCanvas::kSolid;
}

void BottomPaneBackground::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    // With inclusive edges, a bottom one above the top is a strip of height zero. The lines in
    // paint take their rows from its top edge alone.
    marginRect_ = {left, top, right, top - 1};
}

void BottomPaneBackground::paint(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    const Rect& b = bounds_;
    canvas.setFillColor(scheme.BottomPaneBackgroundColor);
    canvas.strokeMode = RasterCanvas::kNone;
    canvas.fillRect(b.left, b.top, b.right, b.bottom);
    canvas.setFillColor(scheme.PoiInfoMarginColor);
    canvas.fillRect(marginRect_.left, marginRect_.top, marginRect_.right, marginRect_.bottom);
    canvas.penWidth = 1;
    canvas.setStrokeColor(scheme.PoiInfoMarginLineColor1);
    // The two lines lie on the first and second rows of the pane and are drawn after both fills,
    // which would otherwise cover them.
    canvas.drawLine(marginRect_.left, marginRect_.top, marginRect_.right, marginRect_.top, false);
    canvas.setStrokeColor(scheme.PoiInfoMarginLineColor2);
    canvas.drawLine(marginRect_.left, marginRect_.top + 1, marginRect_.right, marginRect_.top + 1, false);
}

}  // namespace korvel
