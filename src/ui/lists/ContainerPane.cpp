/*
 * Shows a scrolling list by building rows just for the items in view. relayout() measures the
 * items and calls fill(), which deletes the rows and builds new ones from a given item. Keys,
 * drags and flings change scrollOffset_ and come back to fill(), so a row pointer does not survive
 * a scroll. selectedIndex_ counts within the built rows, selectedItemIndex_ within the list; the
 * second carries the selection over a rebuild. With lazyImages set, a timer then loads the
 * pictures step by step.
 */
#include "ui/lists/ContainerPane.h"

#include "core/io/FolderOperations.h"
#include "core/text/LanguageTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/UIDialog.h"
#include "ui/elements/ListScrollBar.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/UIRow.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cstdlib>

namespace korvel {

namespace {
// The top dialog's on-screen keyboard gives way to scrolling.
void hideKeyboardOfTop(const DialogStack* stack) {
    UIDialog* top = stack != nullptr ? stack->top() : nullptr;
    if (top != nullptr && top->keyboardState == kKeyboardShown) top->setKeyboardState(kKeyboardMinimised, false);
}
}  // namespace

ContainerPane::ContainerPane() : scroller_(*this) {
    rowHeights_.reserve(10);
}

void ContainerPane::joinStack(DialogStack& stack) {
    UIComponent::joinStack(stack);
    // A canvas already set by layout() is kept.
    if (canvas_ == nullptr) canvas_ = &stack.canvas();
}

ContainerPane::~ContainerPane() {
    // The timer calls back with a bare pointer to this pane, so it has to stop before anything is
    // torn down.
    stopImageTimer();
    deleteRows();
    scroller_.stop();
}

void ContainerPane::Scroller::onFinished() {
    pane_.dragging_ = false;
    pane_.captured_ = false;
    if (pane_.finishCallback != nullptr) pane_.finishCallback(pane_.finishContext);
}

int ContainerPane::rowHeightOf(int index) const {
    return index >= 0 && size_t(index) < rowHeights_.size() ? rowHeights_[size_t(index)] : 0;
}

// Takes a place among the built rows, not a list index. With no selection the index is -1, which
// gives null.
UIRow* ContainerPane::rowAt(int childIndex) const {
    return childIndex >= 0 && size_t(childIndex) < rows_.size() ? rows_[size_t(childIndex)].get() : nullptr;
}

// Keeps the pointer, not a copy: the vector must outlive its use here. Rows are not rebuilt; that
// is left to relayout(). An emptyTextId of 0 keeps the current text.
void ContainerPane::setItems(std::vector<ListItem*>* items, int emptyTextId) {
    // A new list: an answer still due for an item of the old one is dropped.
    request_.answer = 0;
    items_ = items;
    if (emptyTextId != 0 && emptyTextId != emptyTextId_) {
        emptyTextId_ = emptyTextId;
        if (const char* text = LanguageTable::global().getString(emptyTextId, 6)) emptyText_.setText(text);
    }
    const bool empty = itemCount() == 0;
    if (empty) dragging_ = false;
    // An empty list hides the bar at once; otherwise it stays while a fling or drag is going on.
    if ((empty || (!scroller_.running() && !dragging_)) && scrollBar != nullptr && scrollBar->isVisible()) {
        scrollBar->setFlag(kFlagVisible, false);
        scrollBar->invalidate();
    }
}

void ContainerPane::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    canvas_ = &canvas;
    const int points = uiPointsToPixels(&canvas, 6);
    emptyText_.attachCanvas(&canvas, boldFace(&canvas, points), points);
    emptyText_.colour = UIScheme::current().ListRowTextColor;
    emptyText_.align = kAlignCentre | kAlignMiddle;
    emptyText_.fixedAlign = true;
    emptyText_.setBounds(rect);
    emptyText_.setFlag(kFlagOpaque, true);
    emptyText_.setFlag(kFlagVisible, false);
    relayout();
}

void ContainerPane::deleteRows() {
    for (auto& row : rows_) row->releaseImages();
    // Rows are deleted while attached: their labels leave the dialog's tick
    // list on the way up.
    rows_.clear();
    removeAllChildren();
    // Points into rows_ and would dangle now.
    activeRow_ = nullptr;
}

void ContainerPane::relayout() {
    deleteRows();
    firstRowTop_ = bounds_.top;
    firstIndex_ = nextImageIndex_ = selectedItemIndex_ = scrollOffset_ = contentHeight_ = 0;
    if (items_ == nullptr) {
        emptyText_.setFlag(kFlagVisible, true);
        // paint() draws the empty text just when space is left below the rows, so the whole pane
        // is declared free.
        spaceBelow_ = paneHeight();
        invalidate();
        return;
    }
    contentHeight_ = measureContent();
    // Content of 500 in a pane of 200 can scroll by 300. When the content fits, the value goes
    // unused: applyStep() and scrollToPercent() both return before reading it.
    maxScroll_ = contentHeight_ > paneHeight() ? contentHeight_ - paneHeight() : contentHeight_;
    fill(firstIndex_);
    emptyText_.setFlag(kFlagVisible, itemCount() == 0);
    activeRow_ = rowAt(selectedIndex_);
    invalidate();
}

// Builds, binds and discards a row for each item to learn its height, so the cost grows with the
// whole list. The insets must match those of makeRow(), or the measured heights could differ from
// the rows shown.
int ContainerPane::measureContent() {
    rowHeights_.clear();
    rowHeights_.shrink_to_fit();
    rowHeights_.reserve(10);
    uniformHeights_ = true;
    if (items_ == nullptr || canvas_ == nullptr) return 0;
    const int width = bounds_.right - bounds_.left + 1;
    int total = 0;
    for (ListItem* item : *items_) {
        std::unique_ptr<UIRow> row(item->createRow());
        int height = 0;
        if (row) {
            row->rightInset = rightInset;
            row->leftInset = leftInset;
            row->extraInset = scrollBarWidth;
            height = row->bindItem(*canvas_, width, canvas_->iconSize);
        }
        total += height;
        // An item without a row adds 0, which keeps the positions here equal to the list indexes.
        rowHeights_.push_back(height);
        if (item->standardHeight != 1) uniformHeights_ = false;
    }
    return total;
}

// The index must be valid, as it is not checked. The caller owns the row, which may be null.
UIRow* ContainerPane::makeRow(int index) {
    UIRow* row = (*items_)[size_t(index)]->createRow();
    if (row != nullptr) {
        ++rowsBuilt_;
        row->rightInset = rightInset;
        row->leftInset = leftInset;
        row->extraInset = scrollBarWidth;
    }
    return row;
}

// Rebuilds the rows from item `first`, with the top edge at firstRowTop_, which the caller sets
// beforehand; it lies above the pane when the first row is partly hidden.
void ContainerPane::fill(int first) {
    if (lazyImages && imageTimerActive_) stopImageTimer();
    filling_ = true;
    deleteRows();
    // The old places mean nothing after the rebuild; the loop selects again by selectedItemIndex_.
    selectedIndex_ = -1;
    if (items_ == nullptr || canvas_ == nullptr) return;
    firstIndex_ = nextImageIndex_ = first;
    const int width = bounds_.right - bounds_.left + 1;
    int y = firstRowTop_;
    for (int i = std::max(first, 0); i < itemCount(); ++i) {
        UIRow* row = makeRow(i);
        if (row == nullptr) continue;
        rows_.emplace_back(row);
        const int h = row->bindItem(*canvas_, width, canvas_->iconSize);
        row->evenRow = i & 1;  // by item index, not by place on screen
        lastIndex_ = i;
        y += h;
        if (row->imagesLoaded == 0) {
            row->imagesLoaded = 1;
            row->loadImages();
        }
        addChild(row);
        if (i == selectedItemIndex_) selectChild(row);
        // y is where the next row would begin. With the pane at 0 to 99, a first top of -10 and
        // rows of 40, y runs 30, 70, 110 and the loop ends after three rows.
        if (y > bounds_.bottom) {
            if (uniformHeights_) uniformRowHeight_ = h;
            break;
        }
    }
    scrollPercent_ = applyStep(0);
    // With the bottom at 99 and y at 70, 30 pixels stay free. Zero or less means the rows cover
    // the pane.
    spaceBelow_ = bounds_.bottom - y + 1;
    int top = firstRowTop_;
    for (auto& row : rows_) {
        // The row's own height goes first; the one from measureContent() stands in when the row
        // has none.
        const int h = row->rowHeight > 0 ? row->rowHeight : rowHeightOf(firstIndex_ + int(&row - rows_.data()));
        row->layout(Rect{bounds_.left, top, bounds_.right, top + h - 1}, *canvas_);
        row->invalidate();
        top += h;
    }
    filling_ = false;
    invalidate();
    if (lazyImages && !imageTimerActive_) {
        imageTimerActive_ = true;
        nextImageIndex_ = firstIndex_;
        imageTimer_.restart(kImageTickMs, &ContainerPane::onImageTimer, this);
    }
}

// Moves scrollOffset_ by a pen distance and returns the position in percent, without touching the
// rows. A pen moving down reveals earlier content: offset 120 and delta 30 give 90, which is 30
// percent of a maximum of 300. A delta of 0 just clamps the offset and converts it.
float ContainerPane::applyStep(int delta) {
    // Content that fits the pane never moves.
    if (contentHeight_ <= paneHeight()) {
        scrollOffset_ = 0;
        return 0;
    }
    scrollOffset_ = std::clamp(scrollOffset_ - delta, 0, maxScroll_);
    return maxScroll_ == 0 ? 0.0f : float(scrollOffset_) * 100.0f / float(maxScroll_);
}

// Rebuilds the rows at the new position and returns true, or returns false when nothing can move.
bool ContainerPane::scrollToPercent(float percent) {
    // Callers hand in positions from pen arithmetic and key steps: keep
    // them on the content.
    if (!(percent >= 0)) percent = 0;  // also NaN
    percent = std::min(percent, 100.0f);
    if (percent == scrollPercent_ || contentHeight_ <= paneHeight()) {
        // No change of position means the content has reached an end or fits, so a fling has
        // nowhere left to go.
        scroller_.speed = 0;
        scrollPercent_ = percent;
        invalidate();
        return false;
    }
    scrollPercent_ = percent;
    // Rounds to the nearest pixel: 33.3 percent of 300 is 99.9 and becomes 100.
    scrollOffset_ = int(double(maxScroll_) * percent * 0.01 + 0.5);
    int first = 0;
    // Equal heights allow a division: offset 130 with rows of 40 gives item 3, shifted up by 10.
    // Otherwise the heights are summed: for 30, 50, 40 and offset 60 the sum passes 60 at item 1,
    // whose top lies 30 above the pane.
    if (uniformRowHeight_ > 0) {
        first = scrollOffset_ / uniformRowHeight_;
        firstRowTop_ = bounds_.top - scrollOffset_ % uniformRowHeight_;
    } else {
        int sum = 0;
        firstRowTop_ = bounds_.top;
        for (size_t i = 0; i < rowHeights_.size(); ++i) {
            if (sum + rowHeights_[i] > scrollOffset_) {
                first = int(i);
                firstRowTop_ = bounds_.top - (scrollOffset_ - sum);
                break;
            }
            sum += rowHeights_[i];
        }
    }
    fill(first);
    return true;
}

// For rows already built, so nothing scrolls. The list index is stored as well, since the next
// fill() needs it.
void ContainerPane::changeSelection(int childIndex) {
    deselectAt(selectedIndex_);
    selectAt(childIndex);
    selectedItemIndex_ = firstIndex_ + childIndex;
}

void ContainerPane::moveSelectionDown() {
    const int next = selectedIndex_ + 1;
    UIRow* nextRow = rowAt(next);
    const int last = itemCount() - 1;
    if (nextRow != nullptr && nextRow->bounds().bottom <= bounds_.bottom) {
        changeSelection(next);
        return;
    }
    if (nextRow != nullptr) {
        if (lastIndex_ == last) {
            // The last item is built already, so the rows move up by just the hidden part: a row
            // ending at 119 in a pane ending at 99 moves by 20.
            const int overlap = nextRow->bounds().bottom - bounds_.bottom;
            firstRowTop_ -= overlap;
            scrollOffset_ += overlap;
        } else {
            // More items follow: dropping the first row while firstRowTop_ stays moves everything
            // up by that row's height, and the offset grows by the same amount.
            scrollOffset_ += rowHeightOf(firstIndex_);
            firstIndex_ += 1;
        }
        // Raised before fill(), which selects the row with this list index; afterwards it is set
        // again from the place fill() found.
        selectedItemIndex_ += 1;
        fill(firstIndex_);
        selectedItemIndex_ = firstIndex_ + selectedIndex_;
        return;
    }
    if (lastIndex_ < last) {
        scrollOffset_ += rowHeightOf(firstIndex_);
        firstIndex_ += 1;
        fill(firstIndex_);
    } else if (itemCount() == 1) {
        // One tall item: a tenth of it per key.
        scrollOffset_ += rowHeightOf(0) / 10;
        // The offset was changed directly, so applyStep(0) brings it back into range before the
        // rows are rebuilt. An item 500 high moves by 50 per key.
        scrollToPercent(applyStep(0));
    }
}

void ContainerPane::moveSelectionUp() {
    const int previous = selectedIndex_ - 1;
    UIRow* previousRow = rowAt(previous);
    if (previousRow != nullptr && previousRow->bounds().top >= bounds_.top) {
        changeSelection(previous);
        return;
    }
    if (itemCount() == 1) {
        scrollOffset_ -= rowHeightOf(0) / 10;
        scrollToPercent(applyStep(0));
        return;
    }
    if (firstIndex_ > 0) {
        firstIndex_ -= 1;
        scrollOffset_ -= rowHeightOf(firstIndex_);
        firstRowTop_ = std::min(firstRowTop_, bounds_.top);
    } else {
        // The first item may still be partly hidden: with its top 15 above the pane, the offset
        // drops by 15 and the row lines up with the pane's edge.
        scrollOffset_ -= bounds_.top - firstRowTop_;
        firstRowTop_ = bounds_.top;
    }
    if (selectedItemIndex_ > 0) selectedItemIndex_ -= 1;
    fill(firstIndex_);
    if (selectedIndex_ >= 0) selectedItemIndex_ = firstIndex_ + selectedIndex_;
}

// Keys 1, 4 and 5 go to the selected row, on press and release alike, and the result is 0. Keys 2
// and 3 move the selection up and down, on press only; 1 is returned when a row is selected
// afterwards.
int ContainerPane::handleKey(int action, int key) {
    scroller_.stop();
    if (key == 1 || key == 4 || key == 5) {
        if (UIRow* row = rowAt(selectedIndex_)) row->handleEvent(action, key);
        return 0;
    }
    if ((key != 2 && key != 3) || action != kEventKindKeyDown || itemCount() == 0) return 0;
    if (key == 3) {
        moveSelectionDown();
    } else {
        moveSelectionUp();
    }
    // The moves change scrollOffset_ themselves, so the percentage has to be brought in line.
    scrollPercent_ = applyStep(0);
    return selectedIndex_ >= 0 ? 1 : 0;
}

UIRow* ContainerPane::rowUnder(UIPoint point) const {
    for (const auto& row : rows_) {
        if (row->bounds().contains(point)) return row.get();
    }
    return nullptr;
}

void ContainerPane::tellScrollBar() {
    if (scrollBar == nullptr) return;
    scrollBar->setPosition(dragging_);
    if (!dragging_) invalidate();
}

// captured_ marks a pen stroke that belongs to scrolling: the rows then get neither its press nor
// its release. It is set by a press during motion or by a drag, and the release clears it.
void ContainerPane::handlePointer(int kind, PointerEvent& event) {
    const UIPoint point{event.x, event.y};
    if (kind == kPointerPress) {
        // Read before stop(), because afterwards a press that catches a fling would look like an
        // ordinary one.
        const bool busy = itemCount() > 0 && (scroller_.running() || dragging_);
        lastPointer_ = pressPoint_ = point;
        pressTime_.start();
        // A press stops a fling and is taken by it: no row acts on it.
        scroller_.stop();
        if (!captured_ && busy) captured_ = true;
        UIRow* row = rowUnder(point);
        // The selection may have moved without the pen (keys, a screen
        // scrolling to its current item): the row under the pen is compared
        // with the selected one, not with the one the pen pressed last.
        if (row != nullptr && row != rowAt(selectedIndex_)) {
            const int index = indexOf(row);
            deselectAt(selectedIndex_);
            if (selectChild(row)) selectedItemIndex_ = firstIndex_ + index;
        }
        if (row != nullptr && row == rowAt(selectedIndex_)) activeRow_ = row;
        if (!captured_ && row != nullptr) row->hitTest(kPointerPress, event);
    } else if (kind == kPointerMove) {
        // A y of -1 means no press is being followed, as after a release or a fling; such moves
        // are ignored.
        if (lastPointer_.y != -1) {
            dragAccum_ += point.y - lastPointer_.y;
            lastPointer_ = point;
            // Small movements add up until they reach the threshold, so a slightly shaky tap
            // remains a tap. Once the drag has begun there is no active row, and each further move
            // scrolls at once.
            if (std::abs(dragAccum_) >= kDragThreshold || activeRow_ == nullptr) {
                if (activeRow_ != nullptr) {
                    // Must come before the scroll, whose rebuild deletes this row.
                    activeRow_->setPressed(false);
                    activeRow_->invalidate();
                    activeRow_ = nullptr;
                }
                const bool moved = scrollToPercent(applyStep(dragAccum_));
                dragging_ = moved && contentHeight_ > paneHeight();
                dragAccum_ = 0;
                DialogStack* stack = dialogStack();
                if (stack != nullptr && stack->top() != nullptr && stack->top()->keyboardState == kKeyboardShown) {
                    hideKeyboardOfTop(stack);
                    dragging_ = false;
                }
                captured_ = true;
            }
        }
    } else if (kind == kPointerRelease) {
        dragging_ = false;
        UIRow* row = rowUnder(point);
        // The pen must come up on the row it went down on, and that row must still be selected.
        if (!captured_ && activeRow_ != nullptr && row == activeRow_ && rowAt(selectedIndex_) == row) {
            const int64_t held = pressTime_.stop() / 1000;
            if (held < int64_t(holdThreshold)) {
                row->hitTest(6, event);
            } else if (const int command = row->hitTest(kPointerRelease, event); command != 0) {
                // The command goes to the outermost component, or to this pane when the root is
                // not a UIComponent.
                auto* outer = dynamic_cast<UIComponent*>(root());
                (outer != nullptr ? outer : this)->handleCommand(command);
            }
        }
        lastPointer_ = {-1, -1};
        dragAccum_ = 0;
        captured_ = false;
    }
    tellScrollBar();
}

void ContainerPane::fling(int /*direction*/, int speed, UIPoint start, UIPoint end) {
    if (pressTime_.isRunning()) pressTime_.stop();
    // Turns pixels per second into pixels per tick: a speed of 1000 gives about kTickMs. The sign
    // comes from the stroke's vertical path in the next line.
    const int v = std::abs(int(KineticScroller::kTickMs * speed * 0.001));
    scroller_.start(v, end.y - start.y < 0 ? -1 : 1);
    hideKeyboardOfTop(dialogStack());
    // -1 matches no item, so later rebuilds during the fling select no row.
    if (scroller_.tick()) selectedItemIndex_ = -1;
    lastPointer_ = {-1, -1};
}

void ContainerPane::onImageTimer(uint32_t /*id*/, void* pane) {
    static_cast<ContainerPane*>(pane)->imageStep();
}

void ContainerPane::stopImageTimer() {
    imageTimerActive_ = false;
    imageTimer_.cancel();
}

// imagesLoaded is set before loadImages(), so a row that wants another try can set it back to 0.
// The index then stays, and the next tick returns to the same item.
void ContainerPane::applyImage(UIRow* row, ListItem* item) {
    if (row->imagesLoaded != 0) {
        row->imagesLoaded = 0;
        row->releaseImages();
    }
    row->imagesLoaded = 1;
    row->loadImages();
    if (row->imagesLoaded == 0) {
        item->imageState = ImageState::ToLoad;  // the row asks for another try
    } else {
        ++nextImageIndex_;
    }
    row->invalidate();
}

// Advances one item by one state per tick: ToLoad, Loading, Loaded, Shown, then the next item.
// During a fling it returns without stopping the timer, and loading goes on afterwards.
void ContainerPane::imageStep() {
    if (filling_ || items_ == nullptr || rows_.empty() || scroller_.running() || !lazyImages) return;
    const int i = nextImageIndex_ - firstIndex_;
    if (i < 0 || size_t(i) >= rows_.size() || nextImageIndex_ > lastIndex_ || nextImageIndex_ >= itemCount()) {
        stopImageTimer();
        return;
    }
    UIRow* row = rows_[size_t(i)].get();
    ListItem* item = (*items_)[size_t(nextImageIndex_)];
    switch (item->imageState) {
        case ImageState::ToLoad:
            if (item->imagePath.empty()) {
                ++nextImageIndex_;
                return;
            }
            // A size of 0 counts as failed without asking the loader; the next tick then passes
            // the item to applyImage().
            if (FileSystemFolders().fileSize(item->imagePath) == 0) {
                item->imageState = ImageState::LoadFailed;
                return;
            }
            item->imageState = ImageState::Loading;
            request_.answer = 0;
            if (Image* image =
                    loadCachedImageScaled(item->imagePath, item->imageWidth, item->imageHeight, &request_, true)) {
                // The row takes its own reference by name; the cache keeps the
                // picture pinned until it needs the room.
                releaseCachedImage(image);
            }
            // A nonzero answer is the item's new state. Without one it stays Loading, and the next
            // tick moves on to the following item.
            if (request_.answer != 0) item->imageState = ImageState(request_.answer);
            request_.answer = 0;
            return;
        case ImageState::Loaded:
            item->imageState = ImageState::Shown;
            applyImage(row, item);
            return;
        case ImageState::LoadFailed:
            applyImage(row, item);
            return;
        default:
            ++nextImageIndex_;
            return;
    }
}

void ContainerPane::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    if (spaceBelow_ > 0) {
        canvas.setFillColor(backgroundColour);
        // Clears just the strip below the rows: bottom 99 with 30 free fills 70 to 99. The empty
        // text must follow, or the fill would cover it.
        canvas.fillRect(bounds_.left, bounds_.bottom - spaceBelow_ + 1, bounds_.right, bounds_.bottom);
        if (emptyText_.isVisible()) emptyText_.paint(canvas);
    }
    if (scrollBar != nullptr && scrollBar->isVisible()) scrollBar->invalidate();
}

}  // namespace korvel
