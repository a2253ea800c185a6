/*
 * Lays out and paints a tick box with its caption, and keeps the flags of panel and box in step.
 * paint uses the box bounds, caption rectangle and text size that layout stored, so layout has to
 * run first. A change of the right-to-left flag moves the box at the next layout.
 */
#include "ui/elements/InfoTextPanel.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/UiText.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

InfoTextPanel::InfoTextPanel() {
    backgroundColour = UIScheme::current().OptionPaneBackgroundColor;
    addChild(&checkBox);
}

InfoTextPanel::~InfoTextPanel() {
    // The box is a member and is destroyed before the base class, so the child list is emptied
    // while it still exists.
    removeAllChildren();
}

void InfoTextPanel::applyFlag(uint32_t flag, bool on) {
    setFlag(flag, on);
    checkBox.setFlag(flag, on);
    invalidate();
}

void InfoTextPanel::setShown(bool shown) {
    applyFlag(kFlagVisible, shown);
}

void InfoTextPanel::setEnabled(bool enabled) {
    applyFlag(kFlagEnabled, enabled);
}

void InfoTextPanel::setChecked(bool checked) {
    applyFlag(CheckBoxElement::kFlagTicked, checked);
}

void InfoTextPanel::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    const int w = rect.right - rect.left + 1;
    const int h = rect.bottom - rect.top + 1;
    // A panel from 0,0 to 399,49 gives s = min(40, 45) = 40, g = 20 and v = 5. The box then spans
    // 20 to 59 and the caption 80 to 379; mirrored, they span 340 to 379 and 20 to 319.
    const int s = std::min(w * 10 / 100, h * 90 / 100);
    const int g = w * 5 / 100;
    const int v = (rect.bottom - rect.top - s + 1) / 2;
    const bool mirrored = hasFlag(kFlagRightToLeft);
    const int boxLeft = mirrored ? rect.right - g - s + 1 : rect.left + g;
    checkBox.setBounds(boxLeft, rect.top + v, boxLeft + s - 1, rect.top + v + s - 1);
    labelPixels_ = canvas.pointsToPixels(6);
    labelRect_ = mirrored ? Rect{rect.left + g, rect.top + v, boxLeft - g - 1, rect.bottom - v}
                          : Rect{boxLeft + s + g, rect.top + v, rect.right - g, rect.bottom - v};
}

void InfoTextPanel::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    canvas.setAntialias(true);
    canvas.setFillColor(backgroundColour);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    // The fill above covers the whole panel, so the box is painted after it.
    if (checkBox.isVisible()) checkBox.paint(canvas);
    // The caption takes the text colour made for the panes' background, which
    // the strip shares: fixed black vanishes on a dark one.
    drawTextFrom(canvas, label.c_str(), labelRect_.left, (labelRect_.top + labelRect_.bottom) / 2, labelPixels_,
                 UIScheme::current().OptionPaneTextColor, true);
}

}  // namespace korvel
