/*
 * Runs a list page that can slide sideways to another page. slide copies the old page's pixels,
 * moves listRect_ off to one side, lets the deriving screen fill the new page there and starts a
 * timer. Each slideStep then shifts listRect_ and the picture's rect by the same amount until the
 * list is back at the dialog's left edge, and paint draws the picture over the base's output.
 * sliding_ ties this together: while it is set, pen and key input is dropped and refreshList
 * leaves the placing to slideStep.
 */
#include "ui/dialogs/BaseScrollableListDialog.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/input/GestureStroke.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <cstdlib>
#include <cstring>

namespace korvel {

BaseScrollableListDialog::BaseScrollableListDialog() : BaseDialog(&kDefaultListDescriptor) {
    setFlag(kFlagOpaque, false);
    addChild(&listPane);
    addChild(&emptyText);
    listPane.container().setItems(nullptr, 0);
    listPane.updateScrollBar();
}

// The timer was given this dialog as a plain pointer, so it is cancelled before the members it
// would use are destroyed.
BaseScrollableListDialog::~BaseScrollableListDialog() {
    // The pane goes while still attached: its rows' labels leave the tick list.
    slideTimer_.cancel();
}

// The list and the text that replaces it when empty share listRect_, so both travel together in a
// slide.
void BaseScrollableListDialog::placeList() {
    if (DialogStack* stack = dialogStack()) listPane.layout(listRect_, stack->canvas());
    emptyText.setBounds(listRect_);
}

void BaseScrollableListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseDialog::layout(rect, canvas);
    listRect_ = {rect.left, headerBar.bounds().bottom + 1, rect.right, bottomBar.bounds().top - 1};
    listPane.layout(listRect_, canvas);
    snapshotRect_ = listRect_;
    const int size = canvas.defaultFontSize / 2;
    emptyText.attachCanvas(&canvas, boldFace(&canvas, size), size);
    emptyText.colour = UIScheme::current().ListRowTextColor;
    emptyText.setBounds(listRect_);
    // Hidden for now; refreshList at the end of layout shows either this text or the list, by the
    // item count.
    emptyText.setFlag(kFlagVisible, false);
    emptyText.setFlag(kFlagOpaque, true);
    emptyText.backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
    refreshList();
}

void BaseScrollableListDialog::refreshList() {
    reloadItems();
    ContainerPane& container = listPane.container();
    // Items that arrive after the layout are placed at once: rows measured
    // in the pane's real height, the empty text wrapped in its box.
    if (!sliding_ && !listRect_.isEmpty()) {
        placeList();
        listPane.updateScrollBar();
    }
    const bool any = container.itemCount() > 0;
    emptyText.setFlag(kFlagVisible, !any);
    listPane.setFlag(kFlagVisible, any);
    invalidate();
}

// The order matters: the old page is copied while it is still in place, and only then are the rect
// moved, the items detached and the new page filled.
void BaseScrollableListDialog::slide(int direction) {
    if (sliding_) return;
    DialogStack* stack = dialogStack();
    if (stack == nullptr) return;
    RasterCanvas& canvas = stack->canvas();
    // The picture of the old page; without memory the slide runs without it.
    snapshot_.clear();
    const Rect r = listRect_;
    // The copy below is a plain memcpy per row, so the whole rect must lie inside the canvas.
    // Otherwise snapshot_ stays empty and paint skips the old page.
    if (canvas.pixels() != nullptr && r.left >= 0 && r.top >= 0 && r.right < canvas.width() &&
        r.bottom < canvas.height() && r.right >= r.left && r.bottom >= r.top) {
        const size_t w = size_t(r.right - r.left + 1);
        snapshot_.resize(w * size_t(r.bottom - r.top + 1));
        for (int y = r.top; y <= r.bottom; ++y) {
            std::memcpy(&snapshot_[size_t(y - r.top) * w], canvas.pixels() + size_t(y) * canvas.width() + r.left,
                        w * 2);
        }
    }
    snapshotRect_ = listRect_;
    // From the first slide on the pages keep their scroll bars hidden.
    listPane.scrollBarSwitch = 0;
    const int width = listRect_.right - listRect_.left + 1;
    // The new page starts width - 1 to the side, so it shares one column with the old one. For a
    // list from 0 to 479, direction 2 puts it at 479 to 958 and direction 1 at -479 to 0.
    if (direction == 2) {
        listRect_.left += width - 1;
        listRect_.right += width - 1;
    } else if (direction == 1) {
        listRect_.left -= width - 1;
        listRect_.right -= width - 1;
    }
    slideDirection_ = direction;
    listPane.container().setItems(nullptr, 0);
    listPane.updateScrollBar();
    placeList();
    fillPage(direction);
    // Must run before sliding_ is set: refreshList still places the new rows, at the shifted rect,
    // only while it is false.
    refreshList();
    sliding_ = true;
    slideElapsedMs_ = 0;
    slideClock_.start();
    slideTimer_.restart(kSlideStepMs, &BaseScrollableListDialog::onSlideTimer, this);
}

void BaseScrollableListDialog::onSlideTimer(uint32_t /*id*/, void* dialog) {
    if (dialog != nullptr) static_cast<BaseScrollableListDialog*>(dialog)->slideStep();
}

// The step is the time since the start times the distance still left, over 700, so the page
// gathers speed. From 479 away, a tick at 25 ms moves 17 and one at 50 ms moves 33 of the
// remaining 462. From 700 ms on the step equals the whole distance, and the tick after that finds
// 0 and ends the slide.
void BaseScrollableListDialog::slideStep() {
    if (slideDirection_ != 1 && slideDirection_ != 2) return;
    slideElapsedMs_ += int(slideClock_.lap() / 1000);
    const int distance = std::abs(bounds_.left - listRect_.left);
    refreshList();
    if (distance == 0) {
        slideDirection_ = 0;
        // Cleared before the closing refreshList, so that this call places the list and updates
        // its scroll bar again.
        sliding_ = false;
        slideClock_.stop();
        slideTimer_.cancel();
        snapshot_.clear();
        refreshList();
        return;
    }
    int step = std::min(int(int64_t(slideElapsedMs_) * distance / kSlideMs), distance);
    // In direction 2 the page waits on the right and has to move left, so the step turns negative.
    if (slideDirection_ == 2) step = -step;
    listRect_.left += step;
    listRect_.right += step;
    snapshotRect_.left += step;
    snapshotRect_.right += step;
    placeList();
    invalidate();
}

void BaseScrollableListDialog::paint(RasterCanvas& canvas) {
    BaseDialog::paint(canvas);
    if (!sliding_ || snapshot_.empty() || canvas.pixels() == nullptr) return;
    // The old page moving out, clipped to the screen.
    const int w = snapshotRect_.right - snapshotRect_.left + 1;
    // Only the visible columns are copied. With the picture at left = -17 copying starts at screen
    // column 0, which is column 17 of the stored row.
    const int from = std::max(snapshotRect_.left, 0);
    const int to = std::min(snapshotRect_.right, canvas.width() - 1);
    if (from > to) return;
    for (int y = snapshotRect_.top; y <= snapshotRect_.bottom && y < canvas.height(); ++y) {
        if (y < 0) continue;
        const uint16_t* row = &snapshot_[size_t(y - snapshotRect_.top) * size_t(w)];
        std::memcpy(canvas.pixels() + size_t(y) * canvas.width() + from, row + (from - snapshotRect_.left),
                    size_t(to - from + 1) * 2);
    }
}

void BaseScrollableListDialog::handlePointer(int kind, PointerEvent& event) {
    if (sliding_) return;
    // Unlike the key handling, a pen event goes to one side only: the list inside its rect, the
    // base elsewhere.
    if (listRect_.contains({event.x, event.y})) {
        listPane.handlePointer(kind, event);
    } else {
        BaseDialog::handlePointer(kind, event);
    }
}

void BaseScrollableListDialog::handleEvent(int kind, intptr_t id) {
    if (sliding_) return;
    const int code = int(id);
    if (code >= ENKey_Up && code <= ENKey_Right) {
        listPane.handleEvent(kind, code);
        // The arrows do not reach the base's handleEvent; their release is passed on as a command,
        // which a deriving screen can override.
        if (kind == kEventKindKeyUp) handleCommand(code);
        return;
    }
    if (code == ENKey_Soft2 && kind == kEventKindKeyUp && bottomBar.rightButton.hasFlag(kFlagEnabled)) {
        handleCommand(code);
        return;
    }
    BaseDialog::handleEvent(kind, code);
}

void BaseScrollableListDialog::handleCommand(int code) {
    if (code == ENKey_Soft2) {
        // With true the hand-on modes also show the place on the map.
        showFocusedPosition(*this, true);
        return;
    }
    BaseDialog::handleCommand(code);
}

void BaseScrollableListDialog::onSwipe(int direction, int speed, UIPoint start, UIPoint end) {
    if (direction == kSwipeLeft || direction == kSwipeRight) {
        // A sideways swipe is treated as the release of an arrow key, so it is ignored during a
        // slide just as the key is.
        handleEvent(kEventKindKeyUp, direction == kSwipeLeft ? ENKey_Left : ENKey_Right);
        return;
    }
    if (keyboardState != kKeyboardShown && listPane.flingSwipe(direction, speed, start, end)) {
        return;
    }
    UIDialog::onSwipe(direction, speed, start, end);
}

}  // namespace korvel
