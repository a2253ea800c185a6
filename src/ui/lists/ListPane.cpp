/*
 * Joins a row container and its scroll bar into one list. Events, pen input and flings reach the
 * container only while it is enabled, and after an event the bar is brought into line with the
 * container's motion. layout settles how much width the bar takes from the rows, which depends on
 * their total height.
 */
#include "ui/lists/ListPane.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/input/GestureStroke.h"

#include <cmath>

namespace korvel {

ListPane::ListPane() {
    scrollBar_.source = &barSource_;
    container_.scrollBar = &scrollBar_;
    // The bar is added after the container so that it paints over the rows.
    addChild(&container_);
    addChild(&scrollBar_);
}

// The container goes while still attached, so that the labels of its rows
// leave the dialog's tick list on the way up.
ListPane::~ListPane() = default;

void ListPane::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    container_.layout(rect, canvas);
    // Two millimetres, rounded to whole pixels: 6.3 pixels per mm give floor(12.6 + 0.5) = 13.
    const int w = int(std::floor(2.0 * canvas.pixelsPerMm + 0.5));
    const bool rtl = hasFlag(kFlagRightToLeft);
    const Rect bar = rtl ? Rect{rect.left, rect.top, rect.left + w, rect.bottom}
                         : Rect{rect.right - w, rect.top, rect.right, rect.bottom};
    scrollBar_.setBounds(bar);
    container_.scrollBarWidth = w;
    const int visible = rect.bottom - rect.top + 1;
    // The insets depend on the content height, which needs a layout first, so the rows are laid
    // out twice. Only content taller than the pane gives up width to the bar.
    const bool tall = container_.measureContent() > visible;
    container_.rightInset = tall && !rtl ? w : 0;
    container_.leftInset = tall && rtl ? w : 0;
    container_.layout(rect, canvas);
    if (scrollBarSwitch != 1) {
        scrollBar_.setFlag(kFlagVisible, false);
        invalidate();
        return;
    }
    // Measured again, since narrower rows can wrap to a new height.
    scrollBar_.setFlag(kFlagVisible, container_.measureContent() > visible && scrollBar_.style == 1);
    addDirtyRegion(scrollBar_.bounds(), &scrollBar_, 1);
    invalidate();
}

void ListPane::followContainer(bool moving) {
    scrollBar_.setPosition(moving);
    // Applied last, so that the bar stays hidden whatever setPosition did.
    if (scrollBarSwitch != 1) scrollBar_.setFlag(kFlagVisible, false);
}

void ListPane::updateScrollBar() {
    // Before the first layout there is no area to lay the rows out in.
    if (bounds_.isEmpty() || bounds_.isUnset()) return;
    container_.relayout();
    container_.scrollToPercent(0);
    followContainer(listMoving());
}

void ListPane::handleEvent(int kind, intptr_t code) {
    if (container_.hasFlag(kFlagEnabled)) container_.handleEvent(kind, code);
    followContainer(listMoving());
    if (scrollBar_.isDirty()) container_.invalidate();
}

void ListPane::handlePointer(int kind, PointerEvent& event) {
    if (!container_.hasFlag(kFlagEnabled)) return;
    if (container_.bounds().contains({event.x, event.y})) {
        container_.handlePointer(kind, event);
    } else {
        followContainer(false);
        invalidate();
    }
}

void ListPane::fling(int direction, int speed, UIPoint start, UIPoint end) {
    if (!container_.hasFlag(kFlagEnabled)) return;
    if (container_.bounds().contains(start) && container_.bounds().contains(end)) {
        container_.fling(direction, speed, start, end);
    }
}

bool ListPane::flingSwipe(int direction, int speed, UIPoint start, UIPoint end) {
    // True claims the swipe for this list, even if a disabled container then ignores it.
    if ((direction != kSwipeDown && direction != kSwipeUp) || !bounds().contains(start) || !bounds().contains(end)) {
        return false;
    }
    fling(direction, speed, start, end);
    return true;
}

}  // namespace korvel
