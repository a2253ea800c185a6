/*
 * Fills a panel with a gradient it merely points to, and builds on that a caption bar with a line
 * along its bottom and centred text. The gradient must stay alive for as long as the panel may
 * paint.
 */
#include "ui/elements/OverlayPanel.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/UiText.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

void OverlayPanel::paintBackground(RasterCanvas& canvas) {
    if (gradient == nullptr) return;
    const Rect& b = bounds_;
    canvas.gradient = gradient;
    canvas.fillMode = RasterCanvas::kFillGradient;
    canvas.strokeMode = RasterCanvas::kNone;
    if (radii[0] == 0 && radii[1] == 0 && radii[2] == 0 && radii[3] == 0) {
        canvas.fillGradientRect(b.left, b.top, b.right, b.bottom);
    } else {
        // The last two radii are swapped to match the array's order. The insets apply to this
        // rounded form and not to the square one.
        canvas.drawRoundRect(b.left + insetLeft, b.top + insetTop, b.right - insetRight, b.bottom - insetBottom,
                             radii[0], radii[1], radii[3], radii[2], false);
    }
    // The canvas outlives this call, so it must not keep the pointer or the gradient mode for the
    // next drawing.
    canvas.gradient = nullptr;
    canvas.fillMode = RasterCanvas::kSolid;
}

MapTooltip::MapTooltip() : textColour(UIScheme::current().TooltipTextColor) {}

void MapTooltip::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    // An override of -1 means 70 percent of the height: a bar 40 pixels high gets text of 28.
    textHeight_ = textHeightOverride != -1 ? textHeightOverride : (rect.bottom - rect.top + 1) * 70 / 100;
    labelRect_ = {rect.left + 5, rect.top, rect.right - 5, rect.bottom};
}

void MapTooltip::paintBackground(RasterCanvas& canvas) {
    OverlayPanel::paintBackground(canvas);
    const Rect& b = bounds_;
    canvas.setAntialias(false);
    canvas.fillMode = RasterCanvas::kNone;
    canvas.setStrokeColor(UIScheme::current().MapDialogWidgetBorderColor);
    canvas.penWidth = std::max(1, bottomLineWidth);
    // The line moves up by half its width: bottom 99 and width 3 give y = 98. A width of 0 still
    // draws, with a pen of 1.
    const int y = b.bottom - bottomLineWidth / 2;
    canvas.drawLine(b.left, y, b.right, y, true);
    canvas.fillMode = RasterCanvas::kSolid;
}

void MapTooltip::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    drawCentredText(canvas, text.c_str(), (labelRect_.left + labelRect_.right) / 2,
                    (labelRect_.top + labelRect_.bottom) / 2, textHeight_, textColour, false);
}

}  // namespace korvel
