/*
 * Lays out an icon inside an inset inner component and paints a frame behind it while the item is
 * pressed. The frame is rounded or square according to the frame flags.
 */
#include "ui/elements/ActionBarItem.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

ActionBarItem::ActionBarItem() {
    inner.setFlag(kFlagTouchable, false);
    inner.addChild(&icon);
    addChild(&inner);
    setFlag(kFlagOpaque, true);
}

// The children are members of this object, so they are unlinked before the members and the base
// class are destroyed.
ActionBarItem::~ActionBarItem() {
    inner.removeAllChildren();
    removeAllChildren();
}

void ActionBarItem::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    // The inset is 5 percent of the shorter side, rounded down: an item of 100 by 60 gets 3
    // pixels, and one under 20 pixels gets none.
    const int m = std::min(rect.right - rect.left + 1, rect.bottom - rect.top + 1) * 5 / 100;
    const Rect area{rect.left + m, rect.top + m, rect.right - m, rect.bottom - m};
    inner.layout(area, canvas);
    icon.setBounds(area);
}

void ActionBarItem::paintBackground(RasterCanvas& canvas) {
    if (!hasFlag(kFlagPressed)) return;
    const Rect& b = bounds_;
    canvas.setFillColor(UIScheme::current().NavInfoTogglerPressedBackgroundToColor);
    canvas.strokeMode = RasterCanvas::kNone;
    if (frameFlags & kRoundedFrame) {
        canvas.drawRoundRect(b.left, b.top, b.right, b.bottom, 0, cornerRadius, 0, 0, false);
    } else {
        canvas.fillRect(b.left, b.top, b.right, b.bottom);
    }
}

}  // namespace korvel
