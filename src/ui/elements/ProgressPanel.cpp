/*
 * Sets up the rounded bar, sizes it to the strip in layout and fills the strip's background with
 * the scheme's footer gradient.
 */
#include "ui/elements/ProgressPanel.h"

#include "ui/elements/UiPaint.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

ProgressPanel::ProgressPanel() {
    setFlag(kFlagOpaque, true);
    bar.rounded = true;
    bar.radiusFactor = 4;
    addChild(&bar);
}

ProgressPanel::~ProgressPanel() {
    // bar is a member and is destroyed before the base class, so it leaves the child list first.
    removeAllChildren();
}

void ProgressPanel::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    // A strip of 200 by 40 pixels gets a bar of 150 by 28.
    const int w = (rect.right - rect.left + 1) * 75 / 100;
    const int h = (rect.bottom - rect.top + 1) * 70 / 100;
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2 + 4;
    bar.setBounds(cx - w / 2, cy - h / 2, cx - w / 2 + w - 1, cy - h / 2 + h - 1);
}

void ProgressPanel::paintBackground(RasterCanvas& canvas) {
    const UIScheme& s = UIScheme::current();
    fillVerticalGradient(canvas, gradient_, bounds_, s.FooterBackgroundFromGradColor, s.FooterBackgroundToGradColor);
}

}  // namespace korvel
