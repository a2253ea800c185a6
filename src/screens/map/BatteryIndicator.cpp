/*
 * Draws a battery outline with a level inside it. setLevel stores the level, derives the
 * visibility from it and asks for a repaint; paint reads the stored level.
 */
#include "screens/map/BatteryIndicator.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

BatteryIndicator::BatteryIndicator() {
    setFlag(kFlagVisible, false);
}

bool BatteryIndicator::setLevel(int level) {
    if (level == level_) {
        return false;
    }
    // Invalidated before and after the change, so that the request is made under the old
    // visibility as well as the new one.
    invalidate();
    level_ = level;
    setFlag(kFlagVisible, level >= 0 && level < kNoInformation);
    invalidate();
    return true;
}

void BatteryIndicator::paint(RasterCanvas& canvas) {
    const Rect& b = bounds_;
    const int width = b.right - b.left + 1, height = b.bottom - b.top + 1;
    if (width < 8 || height < 5) {
        return;
    }
    const UIScheme& scheme = UIScheme::current();
    // The body, and the terminal on its right as a tenth of its width.
    const int nub = std::max(2, width / 10);
    const int right = b.right - nub;
    canvas.penWidth = 1;
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setStrokeColor(scheme.MapDialogWidgetBorderColor);
    canvas.setFillColor(scheme.MapButtonUnpressedColor);
    canvas.drawRect(b.left, b.top, right, b.bottom);
    canvas.setFillColor(scheme.MapDialogWidgetBorderColor);
    canvas.fillRect(right + 1, b.top + height / 3, b.right, b.bottom - height / 3);
    canvas.setFillColor(scheme.MapButtonPressedColor);
    // Counts the pixels from b.left + 2 to right - 2, both included. A width of 30 gives a nub of
    // 3, an inner width of 23 and, less three gaps, four bars of 5 pixels.
    const int inner = right - b.left - 3;
    if (level_ == kExternal) {
        canvas.fillRect(b.left + 2, b.top + 2, right - 2, b.bottom - 2);
        return;
    }
    const int bar = (inner - (kBars - 1)) / kBars;
    for (int i = 0; i < std::min(level_, kBars) && bar > 0; ++i) {
        const int left = b.left + 2 + i * (bar + 1);
        canvas.fillRect(left, b.top + 2, left + bar - 1, b.bottom - 2);
    }
}

}  // namespace korvel
