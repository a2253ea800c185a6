/*
 * Shows the items of a menu table as cells on a content strip that slides sideways under the view,
 * and turns keys and pointer gestures into focus moves, page turns and choices. A layout rebuilds
 * and places the cells; after that, code that shifts the strip calls moveTo and then updateCells,
 * which attaches the cells in view. The first and last visible indices found there steer the
 * arrows, the focus and the paging. A pointer tap is passed on as a key release, so both inputs
 * end in the same callback. One timer drives both the page slide and the spring, and a new press
 * during either first jumps to its end position.
 */
#include "ui/grid/IconGrid.h"

#include "core/text/LanguageTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/UIDialog.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvel {
namespace {

// The constructor takes any nonzero style as a pop-up for colours and gap, while painting, cell
// style and icon size test for exactly this value.
constexpr int kPopupStyle = 1;
// The share of a screen's height to its width at or below which the
// landscape arrangement applies.
constexpr float kLandscapeRatio = 0.6f;
// The drag threshold per DPI (15 pixels at 128 DPI).
constexpr double kDragThresholdPerDpi = 0.1171875;
// Negative, so that the force points from the current position back toward the target.
constexpr float kSpringStiffness = -0.4f;
// Applied to the velocity on each timer step; being below 1, it makes the swing die out.
constexpr float kSpringDamping = 0.72f;
// The speed, in pixels per step, at or below which the spring is ended and put on its target.
constexpr float kSpringRest = 0.01f;

// Both coordinates must be -1; a point with only one of them at -1 counts as a real position.
bool isNone(UIPoint p) {
    return p.x == -1 && p.y == -1;
}

// Halved toward minus infinity.
int floorHalf(int v) {
    // Plain integer division rounds toward zero, which would make pulls to the two sides differ:
    // -5 gives -3 here, not -2, while 5 gives 2.
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// The share of a cell's width that lies inside the view, in percent, from
// the amount by which its edge passes the view's edge.
float visibleShare(const Rect& cell, int overhang, bool fromStart) {
    // The right edge belongs to the cell, hence the 1; a cell from 0 to 79 is 80 wide.
    const int w = cell.right - cell.left + 1;
    if (w <= 0) return 0;
    if (overhang <= 0) return 100;
    // From the start the overhang is the part inside the view, from the end it is the part
    // outside. For a cell 100 wide and an overhang of 25 that gives 25.5 and 75.5; the added half
    // rounds, and the cap below keeps whole cells at exactly 100.
    const float share =
        fromStart ? float(overhang) * 100 / float(w) + 0.5f : 100 - float(overhang) * 100 / float(w) + 0.5f;
    return std::min(share, 100.0f);
}

}  // namespace

// Keeps the table by pointer, and every layout reads it again, so the table must outlive the grid.
// The item count is taken once here: entries added to the table later are not seen. A null table
// gives an empty grid, and a page size below the minimum is raised to it.
IconGrid::IconGrid(const GridMenuTable* table, int perPage, ChooseCallback onChoose, int popupStyle)
    : prevArrow(1, popupStyle),
      nextArrow(0, popupStyle),
      table_(table),
      perPage_(std::max(perPage, GridArrangement::kMinPerPage)),
      onChoose_(std::move(onChoose)),
      popupStyle_(popupStyle),
      gap_(popupStyle == 0 ? kMenuGap : 0) {
    content_ = Rect{};
    viewRect_ = Rect{};
    itemCount_ = table != nullptr ? table->itemCount() : 0;
    const UIScheme& s = UIScheme::current();
    for (PageButton* arrow : {&prevArrow, &nextArrow}) {
        arrow->size = PageButton::Size::Wide;
        if (popupStyle == 0) {
            arrow->arrowColour = s.MenuButtonSeparatorColor;
            arrow->outlineColour = s.MenuButtonSeparatorColor;
        } else {
            arrow->alternateArrow = true;
            arrow->arrowColour = s.PopupMenuButtonBackgroundColor;
            arrow->outlineColour = s.PopupMenuButtonBorderColor;
        }
        // Hidden until updateArrows finds cells beyond the view on that side.
        arrow->setFlag(kFlagVisible, false);
        addChild(arrow);
    }
    setFlag(kFlagOpaque, true);
    if (popupStyle == 0) backgroundColour = s.MenuBackgroundcolor;
}

// The timer goes first because its callback holds a bare pointer to this grid. The children are
// detached before the cells are destroyed, since the child list refers to cells that cells_ owns.
IconGrid::~IconGrid() {
    animationTimer_.cancel();
    removeAllChildren();
    cells_.clear();
    hiddenIds.clear();
    overrides_.clear();
}

// Returns null for an index out of range, so the -1 of a failed search can be passed in directly.
IconGridButton* IconGrid::cell(int index) const {
    return index >= 0 && size_t(index) < cells_.size() ? cells_[size_t(index)].get() : nullptr;
}

// Finds only items that have a cell now: a hidden item, or any item before the first layout, gives
// null. If a command occurs twice, the first cell wins.
IconGridButton* IconGrid::cellByCommand(int commandId) const {
    for (const auto& c : cells_) {
        if (c->commandId == commandId) return c.get();
    }
    return nullptr;
}

// Removes every entry of the command, but makes no cell; the item appears at the next layout.
void IconGrid::reveal(int commandId) {
    hiddenIds.erase(std::remove(hiddenIds.begin(), hiddenIds.end(), commandId), hiddenIds.end());
}

bool IconGrid::isHidden(int commandId) const {
    return std::find(hiddenIds.begin(), hiddenIds.end(), commandId) != hiddenIds.end();
}

// Keeps one entry per command by replacing an earlier caption. The cell itself changes only when
// refresh runs, and an empty caption makes refresh use the language text again.
void IconGrid::setCaptionOverride(int commandId, std::string caption) {
    for (CaptionOverride& o : overrides_) {
        if (o.commandId == commandId) {
            o.caption = std::move(caption);
            return;
        }
    }
    overrides_.push_back({commandId, std::move(caption)});
}

// The result points into overrides_, so it should not be kept across a call that adds or changes
// an override.
const CaptionOverride* IconGrid::captionOverride(int commandId) const {
    for (const CaptionOverride& o : overrides_) {
        if (o.commandId == commandId) return &o;
    }
    return nullptr;
}

// Goes by the cells' flags, not by focus_, so it gives -1 while the focus rests on a disabled
// cell.
int IconGrid::focusedIndex() const {
    for (size_t i = 0; i < cells_.size(); ++i) {
        const IconGridButton& c = *cells_[i];
        if (c.hasFlag(kFlagEnabled) && c.hasFlag(kFlagActive)) return int(i);
    }
    return -1;
}

// Cells outside the view keep their bounds but are detached by updateCells, so being a child is
// part of the test. A point in a gap between cells gives -1.
int IconGrid::cellIndexAt(UIPoint point) const {
    for (size_t i = 0; i < cells_.size(); ++i) {
        const IconGridButton& c = *cells_[i];
        if (c.isVisible() && contains(&c) && c.bounds().contains(point)) return int(i);
    }
    return -1;
}

// Cells are numbered down each column, then on to the next: with 3 rows, index 7 is in column 2.
// Before an arrangement exists the rows are 0 and everything counts as column 0.
int IconGrid::columnOf(int index) const {
    return arrangement_.rows > 0 ? index / arrangement_.rows : 0;
}

UIPoint IconGrid::centreOf(int index) const {
    const IconGridButton* c = cell(index);
    if (c == nullptr) return kNoPoint;
    const Rect& b = c->bounds();
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

// Detaches each cell before its owner destroys it. The focus returns to the first cell, so a
// layout does not keep the earlier focus.
void IconGrid::clearCells() {
    for (const auto& c : cells_) removeChild(c.get());
    cells_.clear();
    arrangement_ = GridArrangement{};
    hasCells_ = false;
    focus_ = 0;
}

// Rebuilds all cells, so pointers to cells from before the call are dead afterwards. The order
// matters: arranging needs the number of cells, the icon names need the cell height from the
// arrangement, and updateCells needs the places.
void IconGrid::layout(const Rect& rect, RasterCanvas& canvas) {
    const int arrowWidth = (rect.right - rect.left + 1) * 10 / 100;
    UIComponent::layout(rect, canvas);
    const DialogStack* stack = dialogStack();
    // A 1280 by 720 screen has a ratio of 0.5625 and counts as wide; 1024 by 768 has 0.75 and does
    // not.
    const bool wide = stack != nullptr && stack->screenWidth() > 0 &&
                      float(stack->screenHeight()) / float(stack->screenWidth()) <= kLandscapeRatio;
    // The other order is used only when there is at least a full page of items and an order was
    // supplied.
    landscape_ = itemCount_ >= perPage_ && wide && !landscapeOrder.empty();
    clearCells();
    createCells(canvas);
    refresh();
    viewRect_ = bounds_;
    canvas_ = &canvas;
    // Points and slide positions of the old arrangement mean nothing in the new one, and a
    // leftover drag point would make updateCells show cells cut by the edge.
    resetGesture();
    resetSlide();
    if (!cells_.empty()) arrange();
    assignIconNames();
    if (hasCells_) updateCells();
    prevArrow.layout({rect.left, rect.top, rect.left + arrowWidth - 1, rect.bottom}, canvas);
    nextArrow.layout({rect.right - arrowWidth, rect.top, rect.right, rect.bottom}, canvas);
    // Truncated to whole pixels: 160 DPI gives 18.75, so 18.
    dragThreshold_ = int(canvas.dpi * kDragThresholdPerDpi);
}

// Makes one cell for each item that is not hidden and whose factory returns one. Skipped items
// leave no hole, so an index into cells_ is not an index into the table.
void IconGrid::createCells(RasterCanvas& canvas) {
    const int points = uiPointsToPixels(&canvas, IconGridButton::kCaptionPoints);
    for (int i = 0; i < itemCount_; ++i) {
        int shown = i;
        // Positions past the end of the order keep their own number; an entry outside the table is
        // skipped below.
        if (landscape_ && size_t(i) < landscapeOrder.size()) shown = landscapeOrder[size_t(i)];
        if (shown < 0 || shown >= itemCount_) continue;
        const GridMenuItem& item = table_->items[size_t(shown)];
        if (isHidden(item.commandId)) continue;
        // The call needs no null check, because the item count stops at the first entry without a
        // factory. The grid owns the new cell from here on.
        std::unique_ptr<IconGridButton> c(item.cellFactory(item.iconName));
        if (!c) continue;
        if (i == focus_) c->setFlag(kFlagActive, true);
        c->captionFont = boldFace(&canvas, points);
        c->caption.attachCanvas(&canvas, c->captionFont, points);
        c->setFlag(kFlagEnabled, item.enabled == 1);
        // The way back to the table entry: with item 0 hidden, cell 0 carries 1 here.
        // assignIconNames relies on it.
        c->itemIndex = shown;
        c->commandId = item.commandId;
        if (popupStyle_ == kPopupStyle) c->style = IconGridButton::kStylePopup;
        cells_.push_back(std::move(c));
    }
}

// Sets the captions again without rebuilding the cells; a caption override comes before the
// language table.
void IconGrid::refresh() {
    if (table_ == nullptr || itemCount_ == 0) return;
    for (const auto& c : cells_) {
        if (isHidden(c->commandId)) continue;
        c->caption.align = kCaptionAlign;
        const CaptionOverride* o = captionOverride(c->commandId);
        if (o != nullptr && !o->caption.empty()) {
            c->caption.setText(o->caption.c_str());
        } else if (c->commandId >= 0) {
            const char* text = LanguageTable::global().getString(c->commandId, kCaptionTable);
            // Without a usable text the cell keeps the caption it has.
            if (text != nullptr && std::strcmp(text, LanguageTable::kMissingText) != 0) c->caption.setText(text);
        }
    }
}

// Places the cells for the current bounds and puts the strip back at its start. content_ is a copy
// that scrolling moves, while the arrangement keeps the unscrolled places.
void IconGrid::arrange() {
    arrangement_ = GridArrangement::arrange(int(cells_.size()), perPage_, landscape_, bounds_, gap_);
    if (focus_ < 0) focus_ = 0;
    // Creation marked the focus by position in the menu order; this marks it by index into cells_,
    // which is what focus_ means everywhere else.
    if (IconGridButton* c = focusedCell()) c->setFlag(kFlagActive, true);
    content_ = arrangement_.content;
    hasCells_ = !cells_.empty();
}

// Derives one icon size for the whole grid from the cell height: a cell 120 high asks for 60, or
// for 40 in a pop-up. Without cells, a cell size or a matching icon size, the names stay as they
// were.
void IconGrid::assignIconNames() {
    const GridArrangement& a = arrangement_;
    if (table_ == nullptr || cells_.empty() || a.cellWidth == 0 || a.cellHeight == 0) return;
    const int target = popupStyle_ == kPopupStyle ? a.cellHeight / 3 : a.cellHeight / 2;
    if (target == 0) return;
    iconSize_ = GridArrangement::iconSize(table_->header.iconSizes, target);
    if (iconSize_ == 0) return;
    for (const auto& c : cells_) {
        char name[16];
        // The size becomes a folder prefix of at least two digits: size 48 turns a base name into
        // "48/" followed by that name, and size 8 would give "08/".
        std::snprintf(name, sizeof name, "%02d/", iconSize_);
        c->iconName = name + c->baseName();
        c->dropIcon();
        c->pinned = true;
        c->alignment = table_->items[size_t(c->itemIndex)].alignment;
    }
}

// Moves every cell to its place on the shifted strip and attaches those to be shown. Call it after
// each change of content_, because hit tests, arrows and paging rely on the bounds and the visible
// range it sets.
void IconGrid::updateCells() {
    // Walks a copy, since removing a child changes the list being read. The arrows stay attached.
    for (UIElement* child : std::vector<UIElement*>(children_)) {
        if (child != &prevArrow && child != &nextArrow) removeChild(child);
    }
    firstVisible_ = 0;
    lastVisible_ = 0;
    int count = 0;
    const bool moving = animating() || !isNone(dragPoint_);
    for (size_t i = 0; i < cells_.size() && i < arrangement_.places.size(); ++i) {
        IconGridButton& c = *cells_[i];
        const GridArrangement::Place& place = arrangement_.places[i];
        const Rect r{place.rect.left + content_.left, place.rect.top + content_.top, place.rect.right + content_.left,
                     place.rect.bottom + content_.top};
        const bool meets = Rect::intersects(r, bounds_);
        // At rest a cell is shown only if it fits the view's width entirely; while the strip
        // moves, cut cells are shown too. In a view from 0 to 319, a cell from 280 to 359 appears
        // only during a movement.
        const bool visible = meets && (moving || (r.left >= bounds_.left && r.right <= bounds_.right));
        const bool wasVisible = c.isVisible();
        if (visible) {
            addChild(&c);
            if (count == 0) firstVisible_ = int(i);
            ++count;
        }
        c.setFlag(kFlagVisible, visible);
        // Cells out of view get their bounds as well, so that centreOf works for all of them.
        c.setBounds(r);
        if (canvas_ != nullptr) c.layout(r, *canvas_);
        c.firstRow = place.row == 0;
        c.firstColumn = place.column == 0;
        if (visible && !wasVisible) c.invalidate();
    }
    const int n = int(cells_.size());
    // Counts on from the first visible cell, at most perPage_ further: first 4 with 8 cells shown
    // gives 11. With nothing shown the count of 0 would lead to -1, which the clamp turns into 0.
    lastVisible_ = std::clamp(firstVisible_ + std::min(count - 1, perPage_), 0, std::max(n - 1, 0));
    updateArrows();
    invalidate();
}

// Shifts the strip and keeps its width; kNone means there is no position and changes nothing. It
// repaints only if the strip no longer covers the view, as the updateCells call that follows
// repaints anyway.
void IconGrid::moveTo(int x) {
    if (x == kNone) return;
    const int width = content_.right - content_.left;
    content_.left = x;
    content_.right = x + width;
    if (!(x <= bounds_.left && content_.right >= bounds_.right)) invalidate();
}

// Needs the visible range from updateCells. If everything fits on one page both arrows are hidden;
// otherwise each shows when cells lie beyond its side and no drag is under way.
void IconGrid::updateArrows() {
    const int n = int(cells_.size());
    if (n <= perPage_) {
        for (PageButton* arrow : {&prevArrow, &nextArrow}) {
            if (arrow->isVisible()) {
                arrow->setFlag(kFlagVisible, false);
                arrow->invalidate();
            }
        }
        return;
    }
    if (!springRunning_) {
        const bool resting = isNone(dragPoint_);
        prevArrow.setPressed(false);
        nextArrow.setPressed(false);
        prevArrow.setFlag(kFlagVisible, firstVisible_ != 0 && resting);
        nextArrow.setFlag(kFlagVisible, lastVisible_ < n - 1 && resting);
        prevArrow.invalidate();
        nextArrow.invalidate();
        return;
    }
    // During the spring, a strip pulled away from one edge of the view turns on the arrow of the
    // opposite side.
    if (content_.left > bounds_.left) {
        nextArrow.setFlag(kFlagVisible, true);
        nextArrow.invalidate();
    } else if (content_.right < bounds_.right) {
        prevArrow.setFlag(kFlagVisible, true);
        prevArrow.invalidate();
    }
}

void IconGrid::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    const uint32_t border = UIScheme::current().PopupMenuButtonBorderColor;
    // The arrows come after the base painting, so that they lie over the cells.
    for (PageButton* arrow : {&prevArrow, &nextArrow}) {
        if (!arrow->isVisible()) continue;
        clipToBounds(canvas);
        arrow->paint(canvas);
        if (popupStyle_ != kPopupStyle) continue;
        // The pop-up's page buttons are framed on their three outer sides.
        const Rect& b = arrow->bounds();
        canvas.penWidth = 1;
        canvas.fillMode = RasterCanvas::kNone;
        canvas.setStrokeColor(border);
        const int edge = arrow == &prevArrow ? b.left : b.right;
        canvas.drawLine(edge, b.top, edge, b.bottom, true);
        canvas.drawLine(b.left, b.top, b.right, b.top, true);
        canvas.drawLine(b.left, b.bottom, b.right, b.bottom, true);
        // Leaves the canvas on solid fill, whatever mode it had before.
        canvas.fillMode = RasterCanvas::kSolid;
    }
}

void IconGrid::paintBackground(RasterCanvas& canvas) {
    if (popupStyle_ != kPopupStyle) {
        UIElement::paintBackground(canvas);
        return;
    }
    // The pop-up shows the dialog below through its gaps.
    const DialogStack* stack = dialogStack();
    if (stack != nullptr && stack->top() != nullptr) stack->top()->invalidate();
}

// Keeps the focus within the visible range by shifting it one page: with 8 per page, 12 cells and
// 4 to 11 visible, a focus of 1 becomes 9. An index of -1 checks the present focus again, and
// kNone, which a slide after a drag leaves behind, changes nothing but is not an error.
void IconGrid::setFocus(int index) {
    if (index == kNone) return;
    const int n = int(cells_.size());
    int f = index == -1 ? focus_ : index;
    if (f < firstVisible_) {
        f = std::min(f + perPage_, n - 1);
    } else if (f > lastVisible_) {
        f = std::max(f - perPage_, 0);
    }
    if (f != focus_) {
        if (IconGridButton* old = focusedCell()) {
            old->setFlag(kFlagActive, false);
            old->invalidate();
        }
        focus_ = f;
        if (IconGridButton* now = focusedCell()) {
            now->setFlag(kFlagActive, true);
            now->invalidate();
        }
    }
    updateArrows();
}

// A hidden arrow is never hit, so the cells at the view's edge can then be reached there.
bool IconGrid::arrowHit(const PageButton& arrow, UIPoint point) const {
    return arrow.isVisible() && arrow.hasFlag(kFlagEnabled) && arrow.bounds().contains(point);
}

// Serves both halves of a press and also plain focus moves, which pass false. A visible arrow is
// tried before the cells it overlaps and takes the pressed look away from the focused cell.
// Otherwise the cell at the point takes the focus; a point that meets no cell leaves it where it
// is.
void IconGrid::pressAt(UIPoint point, bool pressed) {
    IconGridButton* cur = focusedCell();
    PageButton* arrow = arrowHit(prevArrow, point) ? &prevArrow : arrowHit(nextArrow, point) ? &nextArrow : nullptr;
    if (arrow != nullptr) {
        arrow->setPressed(pressed);
        arrow->invalidate();
        if (cur != nullptr && cur->hasFlag(kFlagEnabled) && cur->hasFlag(kFlagPressed)) {
            cur->setPressed(false);
            cur->invalidate();
        }
        return;
    }
    if (cur == nullptr) return;
    const int found = cellIndexAt(point);
    IconGridButton* hit = cell(found);
    if (hit == nullptr) return;
    // A disabled cell can take the focus but never looks pressed.
    const bool press = pressed && hit->hasFlag(kFlagEnabled);
    if (hit != cur) {
        cur->setPressed(false);
        cur->setFlag(kFlagActive, false);
        cur->invalidate();
        focus_ = found;
        hit->setFlag(kFlagActive, true);
    }
    hit->setPressed(press);
    hit->invalidate();
}

// Does nothing for a disabled cell, without a callback or without an open dialog.
void IconGrid::choose(IconGridButton& c) {
    const DialogStack* stack = dialogStack();
    if (!c.hasFlag(kFlagEnabled) || !onChoose_ || stack == nullptr || stack->top() == nullptr) return;
    // The clock is stopped here so that its time is not counted for a later choice; if it was not
    // running, the callback gets 0.
    const uint32_t held = pressClock_.isRunning() ? uint32_t(pressClock_.stop() / 1000) : 0;
    onChoose_(stack->top(), c.commandId, held);
}

// Any kind other than key down releases the arrow.
void IconGrid::pagePress(PageButton& arrow, int kind) {
    arrow.setPressed(kind == kEventKindKeyDown);
    arrow.invalidate();
}

// Takes keys and also the taps that handlePointer passes on. While the strip moves, a key release
// is ignored, and a key down first completes the movement, so that the key works on settled
// positions.
void IconGrid::handleEvent(int kind, intptr_t id) {
    const int code = int(id);
    if (animating()) {
        if (kind != kEventKindKeyDown) return;
        endAnimation();
    }
    if (table_ == nullptr) return;
    switch (code) {
        case kKeyPreviousPage:
        case kKeyNextPage: {
            PageButton& arrow = code == kKeyPreviousPage ? prevArrow : nextArrow;
            pagePress(arrow, kind);
            if (kind == kEventKindKeyUp) {
                if (code == kKeyPreviousPage) {
                    pageBackward();
                } else {
                    pageForward();
                }
            }
            return;
        }
        case 1: {
            IconGridButton* c = focusedCell();
            if (c == nullptr) return;
            pressAt(centreOf(focus_), kind == kEventKindKeyDown);
            if (kind == kEventKindKeyUp) choose(*c);
            return;
        }
        case 2:
        case 3:
            verticalKey(kind, code);
            return;
        case 4:
        case 5:
            horizontalKey(kind, code);
            return;
        default:
            return;
    }
}

// Acts on the release only, so that one keystroke moves once.
void IconGrid::verticalKey(int kind, int code) {
    if (kind != kEventKindKeyUp) return;
    const int n = int(cells_.size());
    const int rows = arrangement_.rows;
    int next = code == 2 ? focus_ - 1 : focus_ + 1;
    if (next < 0) {
        next = rows - 1;
    } else if (next > n - 1) {
        next = std::min(next - 2, n - 1);
    }
    if (columnOf(next) != columnOf(focus_)) {
        // Up from the top wraps to the bottom of the same column, down from
        // the bottom to its top.
        const bool atTop = rows > 0 && focus_ % rows == 0;
        // With 3 rows and 9 cells, up from 3 goes to 5 and down from 5 goes to 3. In a last column
        // that is not full, the upward wrap stops at the last cell.
        next = atTop ? std::min(focus_ + rows - 1, n - 1) : std::max(focus_ - rows + 1, 0);
    }
    if (cell(next) != nullptr) pressAt(centreOf(next), false);
}

// Steps by a whole column, so the row stays the same: with 3 rows, right from 7 goes to 10. A step
// beyond either end of the cells stays on the focused one. Key down only shows which arrow the
// release will use; the release moves the focus or turns the page.
void IconGrid::horizontalKey(int kind, int code) {
    const int n = int(cells_.size());
    const int rows = arrangement_.rows;
    int next = code == 4 ? focus_ - rows : focus_ + rows;
    if (next < 0) {
        next += rows;
        if (next < 1) next = 0;
    } else if (next > n - 1) {
        next = focus_;
    }
    const bool notAtEnd = lastVisible_ != n - 1;
    // A page is also turned when right has no cell to step to, yet cells remain beyond the view.
    const bool forward =
        (next > lastVisible_ && notAtEnd) || (code == 5 && next == focus_ && focus_ < n - 1 && notAtEnd);
    const bool backward = code == 4 && next < firstVisible_ && firstVisible_ != 0;
    if (kind == kEventKindKeyDown) {
        if (forward) pagePress(nextArrow, kind);
        if (backward) pagePress(prevArrow, kind);
        return;
    }
    if (forward) {
        pagePress(nextArrow, kind);
        pageForward();
    } else if (backward) {
        pagePress(prevArrow, kind);
        pageBackward();
    } else if (cell(next) != nullptr) {
        pressAt(centreOf(next), false);
    }
}

// Runs the press, drag and release sequence. pressPoint_ stays at the start of the gesture, while
// dragPoint_ follows the last movement that was applied.
void IconGrid::handlePointer(int kind, PointerEvent& event) {
    const UIPoint p{event.x, event.y};
    if (animating()) {
        if (kind != kPointerPress) return;
        endAnimation();
    }
    if (table_ == nullptr) return;
    if (!bounds_.contains(p)) {
        IconGridButton* cur = focusedCell();
        if (cur != nullptr && cur->hasFlag(kFlagPressed)) {
            cur->setPressed(false);
            cur->invalidate();
        }
        // Leaving the view ends a drag at once, as a release would. The release point must be set
        // first, because snap compares it with the press point; snap clears the drag point, so
        // further moves outside do not settle the strip again.
        if (!isNone(dragPoint_)) {
            releasePoint_ = p;
            snap();
        }
        if (kind == kPointerRelease) resetGesture();
        return;
    }
    switch (kind) {
        case kPointerMove: {
            for (PageButton* arrow : {&prevArrow, &nextArrow}) {
                if (arrow->hasFlag(kFlagPressed) && !arrow->bounds().contains(p)) {
                    arrow->setPressed(false);
                    arrow->invalidate();
                    break;
                }
            }
            if (isNone(dragPoint_)) return;
            // Positive when the pointer moves left, which takes the strip left and shows later
            // cells.
            const int dx = dragPoint_.x - p.x;
            const bool pastEnd =
                (dx < 0 && content_.left >= bounds_.left) || (dx > 0 && content_.right <= bounds_.right);
            if (pastEnd) {
                // Beyond the first or last column the content follows at half speed.
                const int half = floorHalf(dx);
                // With a threshold of 15, a pull of 17 to the right gives -9, which is more than
                // 7, so the strip follows by 9 pixels.
                if (std::abs(half) > dragThreshold_ / 2) {
                    dragPoint_ = p;
                    drag(half);
                }
            } else if (std::abs(dx) > dragThreshold_) {
                // The drag point moves on only when the strip does, so slow movements add up until
                // they pass the threshold.
                dragPoint_ = p;
                drag(dx);
            }
            return;
        }
        case kPointerPress: {
            pressAt(p, true);
            pressPoint_ = p;
            dragPoint_ = p;
            IconGridButton* cur = focusedCell();
            // Times how long an enabled cell is held, for choose; any other press stops the clock
            // so that an old start is not counted.
            if (cur != nullptr && cur->hasFlag(kFlagEnabled) && cur->bounds().contains(p)) {
                pressClock_.start();
            } else {
                pressClock_.stop();
            }
            return;
        }
        case kPointerRelease: {
            pressAt(p, false);
            IconGridButton* cur = focusedCell();
            // A drag is settled and never counts as a tap. For a tap, press and release must both
            // lie on the same arrow or on the focused cell.
            if (dragDirection_ != 0) {
                releasePoint_ = p;
                dragPoint_ = kNoPoint;
                snap();
            } else if (prevArrow.isVisible() && prevArrow.bounds().contains(p) &&
                       prevArrow.bounds().contains(pressPoint_)) {
                handleEvent(kEventKindKeyUp, kKeyPreviousPage);
            } else if (nextArrow.isVisible() && nextArrow.bounds().contains(p) &&
                       nextArrow.bounds().contains(pressPoint_)) {
                handleEvent(kEventKindKeyUp, kKeyNextPage);
            } else if (cur != nullptr && cur->hasFlag(kFlagEnabled) && cur->bounds().contains(p) &&
                       cur->bounds().contains(pressPoint_)) {
                handleEvent(kEventKindKeyUp, 1);
            }
            resetGesture();
            return;
        }
        default:
            return;
    }
}

void IconGrid::resetGesture() {
    dragDirection_ = 0;
    pressPoint_ = kNoPoint;
    releasePoint_ = kNoPoint;
    dragPoint_ = kNoPoint;
}

void IconGrid::resetSlide() {
    slideDirection_ = 0;
    slideElapsed_ = 0;
    slidePosition_ = kNone;
    slideTarget_ = kNone;
    slideFocusAtEnd_ = kNone;
    slideRunning_ = false;
}

// The strip is held within the arrangement's limits. The direction is set even if those limits
// keep it in place, so the release still counts as the end of a drag.
void IconGrid::drag(int dx) {
    if (dx == 0) return;
    dragDirection_ = dx > 0 ? 2 : 1;
    const int left = std::max(arrangement_.minLeft, std::min(arrangement_.maxLeft, content_.left - dx));
    moveTo(left);
    updateCells();
}

// Settles the strip after a drag: nothing if the cells are whole, a spring back if it was pulled
// past an end, a page turn after a long drag, or else a short slide to a whole column.
void IconGrid::snap() {
    dragPoint_ = kNoPoint;
    const IconGridButton* first = cell(firstVisible_);
    const IconGridButton* last = cell(lastVisible_);
    const IconGridButton* focused = focusedCell();
    if (first == nullptr || last == nullptr || focused == nullptr) return;
    const Rect& b = bounds_;
    const float a = visibleShare(first->bounds(), first->bounds().right - b.left, true);
    const float bShare = visibleShare(last->bounds(), last->bounds().right - b.right, false);
    float f = bShare;
    if (focused == first) {
        f = a;
    } else if (focused != last) {
        f = visibleShare(focused->bounds(), focused->bounds().right - b.right, false);
    }
    if (a >= 99.5f && bShare >= 99.5f && f >= 99.5f) {
        updateArrows();
        return;
    }
    const int s = content_.left;
    bool spring = false;
    int direction = 0;
    // The two ends are cut equally, so the focused cell decides: the strip moves toward the side
    // on which that cell lies. In the exact middle, the direction of the drag decides.
    if (f == 100 && a == bShare) {
        const int centre = (focused->bounds().left + focused->bounds().right) / 2;
        const int middle = (b.left + b.right) / 2;
        if (centre != middle) {
            direction = centre < middle ? 1 : 2;
        } else {
            direction = pressPoint_.x - releasePoint_.x < 1 ? 2 : 1;
        }
    } else if (s > b.left) {
        direction = 1;
        spring = true;
    } else if (content_.right < b.right) {
        direction = 2;
        spring = true;
    } else {
        // The cell of which less is visible is pushed out, and the strip moves to its side.
        direction = a < bShare ? 1 : 2;
    }
    dragDirection_ = direction;
    int distance = 0;
    int target = s;
    if (spring) {
        distance = direction == 1 ? std::abs(b.left - first->bounds().left) : std::abs(b.right - last->bounds().right);
        // With no gap, a first cell 30 pixels right of the view's edge gives a target 30 pixels
        // further left.
        target = direction == 1 ? s + gap_ - distance : s + distance - gap_;
    } else if (direction == 1) {
        // Pushes out what is left of the cut cell: if its right edge is at 39 in a view starting
        // at 0, the strip moves by 40.
        distance = (a >= bShare ? focused->bounds().left : first->bounds().right) - b.left + 1;
        target = s - distance;
    } else {
        distance = b.right - last->bounds().left + 1;
        target = s + distance;
    }
    if (distance == 0) return;
    if (IconGridButton* cur = focusedCell(); cur != nullptr && cur->hasFlag(kFlagPressed)) {
        cur->setPressed(false);
        cur->invalidate();
    }
    if (spring) {
        springTarget_ = target;
        startSpring(direction);
        return;
    }
    if (std::abs(releasePoint_.x - pressPoint_.x) >= (b.right - b.left + 1) / 4) {
        // A drag of a quarter of the width or more turns a page.
        if (releasePoint_.x < pressPoint_.x) {
            pageForward();
        } else {
            pageBackward();
        }
        return;
    }
    // This target is only near a column boundary; rounding it keeps the strip aligned.
    slideTarget_ = columnPosition(target);
    slidePosition_ = s;
    startSlide(direction);
}

// Rounds a strip position to the nearest column and keeps it within the existing ones. With the
// view at 0 and a pitch of 80, -130 gives (130 + 40) / 80 = 2 and so -160.
int IconGrid::columnPosition(int x) const {
    // The cells' widths leave a remainder of the view's width at its right:
    // a slide measured from that edge would stop short of a whole column.
    const int pitch = arrangement_.cellWidth + gap_;
    if (pitch <= 0) return x;
    const int lastColumn = columnOf(int(cells_.size()) - 1);
    const int column = std::clamp((bounds_.left - x + pitch / 2) / pitch, 0, std::max(lastColumn, 0));
    return bounds_.left - column * pitch;
}

// A tick that arrives when neither movement runs does nothing.
void IconGrid::onAnimationTimer(uint32_t /*id*/, void* grid) {
    auto* self = static_cast<IconGrid*>(grid);
    if (self->springRunning_) {
        self->springStep();
    } else if (self->slideRunning_) {
        self->slideStep();
    }
}

// The caller sets slideTarget_ first. Direction 1 lowers the strip's left edge and 2 raises it, so
// it must agree with the side of the target. A request during a running slide is ignored.
void IconGrid::startSlide(int direction) {
    if (slideRunning_ || direction == 0) return;
    slideRunning_ = true;
    slideDirection_ = direction;
    slideElapsed_ = 0;
    if (slidePosition_ == kNone) slidePosition_ = content_.left;
    const int width = bounds_.right - bounds_.left + 1;
    // The time is proportional to the distance, so half a view's width takes half of kSlideMs. The
    // product is formed in 64 bits so that it cannot overflow.
    slideDuration_ = width > 0 ? int(int64_t(std::abs(slideTarget_ - slidePosition_)) * kSlideMs / width) : 0;
    slideClock_.start();
    animationTimer_.restart(kAnimationPeriodMs, &IconGrid::onAnimationTimer, this);
}

// Takes a share of the remaining distance that grows with the total time elapsed, so the slide
// speeds up. From 0 to -320 in 200 ms with ticks of 20 ms, the first step is 32 and the second 40
// * 288 / 200 = 57, reaching -89.
void IconGrid::slideStep() {
    if (!slideRunning_) return;
    slideElapsed_ += slideClock_.lap() / 1000;
    const int64_t d = std::abs(int64_t(slideTarget_) - slidePosition_);
    int64_t step = slideDuration_ > 0 ? slideElapsed_ * d / slideDuration_ : d;
    // A share that rounds to 0 would leave the strip standing, so the rest is covered at once.
    if (step == 0) step = d;
    if (slideDirection_ == 2) {
        slidePosition_ = int(slidePosition_ + step);
        if (slidePosition_ >= slideTarget_) return endSlide();
    } else if (slideDirection_ == 1) {
        slidePosition_ = int(slidePosition_ - step);
        if (slidePosition_ <= slideTarget_) return endSlide();
    } else {
        return endSlide();
    }
    moveTo(slidePosition_);
    updateCells();
}

// The gesture is cleared before updateCells, or cells cut by the edge would stay visible. The
// focus comes after it, because setFocus needs the new visible range.
void IconGrid::endSlide() {
    slideRunning_ = false;
    resetGesture();
    slideClock_.stop();
    animationTimer_.cancel();
    // The last step may have passed the target, so the strip is put exactly on it.
    moveTo(slideTarget_);
    updateCells();
    setFocus(slideFocusAtEnd_);
    slidePosition_ = kNone;
    slideTarget_ = kNone;
    slideFocusAtEnd_ = kNone;
    slideDirection_ = 0;
    slideElapsed_ = 0;
    updateArrows();
}

// The caller sets springTarget_ first; the movement starts at rest from where the strip is.
void IconGrid::startSpring(int direction) {
    if (springRunning_) return;
    springRunning_ = true;
    springVelocity_ = 0;
    springForce_ = 0;
    springDoubled_ = 0;
    springDirection_ = direction;
    if (springPosition_ == kNone) springPosition_ = content_.left;
    animationTimer_.restart(kAnimationPeriodMs, &IconGrid::onAnimationTimer, this);
}

// From 30 to a target of 0, the force is -12 and the velocity -24 * 0.72 = -17.28, which gives 13;
// the next velocity is about -19.9, which gives -6. The strip thus swings past the target before
// it settles.
void IconGrid::springStep() {
    if (!springRunning_) return;
    springForce_ = float(springPosition_ - springTarget_) * kSpringStiffness;
    springDoubled_ = 2 * springForce_;
    springVelocity_ = (springDoubled_ + springVelocity_) * kSpringDamping;
    springPosition_ += int(springVelocity_);
    if (std::fabs(springVelocity_) <= kSpringRest ||
        (springPosition_ == springTarget_ && springForce_ == 0 && springDoubled_ == 0)) {
        endSpring();
        return;
    }
    moveTo(springPosition_);
    updateCells();
}

// Puts the strip exactly on the target; clearing the position lets the next spring start from the
// strip's actual place.
void IconGrid::endSpring() {
    springRunning_ = false;
    resetGesture();
    animationTimer_.cancel();
    moveTo(springTarget_);
    updateCells();
    springPosition_ = kNone;
    springTarget_ = kNone;
    springDirection_ = 0;
    springVelocity_ = 0;
    springForce_ = 0;
    springDoubled_ = 0;
    updateArrows();
}

// Jumps to the target of the running movement, including the focus change that ends a slide.
void IconGrid::endAnimation() {
    if (springRunning_) endSpring();
    if (slideRunning_) endSlide();
}

// Moves on by the columns still unseen, at most one page. With 2 rows, 4 columns, 12 positions all
// filled and cells 0 to 7 visible, 2 columns remain, so column 2 becomes the first and a focus of
// 1 moves to 5. Does nothing once the strip's right edge meets the view's.
void IconGrid::pageForward() {
    if (content_.right == bounds_.right || cells_.empty()) return;
    const GridArrangement& a = arrangement_;
    const int n = int(cells_.size());
    const int lastColumn = columnOf(n - 1);
    const bool lastValid = lastVisible_ >= 0 && lastVisible_ < n;
    int remaining = lastColumn + 1;
    if (lastValid) remaining = std::max(lastColumn - columnOf(lastVisible_), 0);
    int step = remaining < a.columns ? remaining : a.columns;
    if (step < 1 && firstVisible_ < a.positions - 1) step = 1;
    const int targetColumn = a.rows > 0 ? std::min(firstVisible_ + a.rows * step, a.positions - 1) / a.rows : 0;
    slideTarget_ = bounds_.left - targetColumn * (a.cellWidth + gap_);
    slidePosition_ = content_.left;
    // After a step of a single column the focus is kept, and setFocus moves it only if it has left
    // the view.
    slideFocusAtEnd_ = step > 1 ? std::min(focus_ + a.rows * step, n - 1) : focus_;
    startSlide(1);
}

// Goes back at most one page, never before column 0. Focus follows at the end of the slide, when
// setFocus brings it into the visible range.
void IconGrid::pageBackward() {
    if (content_.left == bounds_.left || cells_.empty()) return;
    const GridArrangement& a = arrangement_;
    const int n = int(cells_.size());
    const int step = std::min(std::max(columnOf(n - 1), 0), a.columns);
    int v = lastVisible_;
    // Makes up for a last column that is not full: with 2 rows and 12 positions, a last visible
    // index of 10 counts as 11.
    if (a.rows > 0 && lastVisible_ + 1 == a.positions - 1) v += (lastVisible_ + 1) % a.rows;
    // The inner step finds the last index of the page before, the outer one its first. With 2
    // rows, 4 columns and 23 as the last visible index, that is 15, then 8, so column 4.
    const int targetColumn = a.rows > 0 ? std::max(std::max(v - a.rows * step, 0) - a.rows * step + 1, 0) / a.rows : 0;
    slideTarget_ = bounds_.left - targetColumn * (a.cellWidth + gap_);
    slidePosition_ = content_.left;
    slideFocusAtEnd_ = focus_;
    startSlide(2);
}

// Delivers only the release; whether it chooses anything depends on the press point kept from an
// earlier press event. Returns 0 if a movement made it ignore the click, otherwise 1.
int IconGrid::click(UIPoint /*pressPoint*/, UIPoint releasePoint) {
    if (animating()) return 0;
    PointerEvent event;
    event.x = releasePoint.x;
    event.y = releasePoint.y;
    handlePointer(kPointerRelease, event);
    return 1;
}

// Delivers one half of a tap at the cell's centre, so a choice takes two calls, first with release
// false and then with true. The usual hit tests apply, so a cell out of view is not chosen.
void IconGrid::tapCell(int index, bool release) {
    if (cell(index) == nullptr) return;
    setFocus(index);
    const UIPoint centre = centreOf(index);
    PointerEvent event;
    event.x = centre.x;
    event.y = centre.y;
    handlePointer(release ? kPointerRelease : kPointerPress, event);
}

}  // namespace korvel
