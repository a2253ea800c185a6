/*
 * Shows a caller's buttons as a band at the bottom of the screen, one page at a time, and reports
 * the one picked. layout works out how many rows fit, rebuildPage fills children_ with the current
 * page, and placeButtons stacks these from the bottom up. Keys and pointer both move
 * selectedIndex_, an index into children_, and end in activateSelected, which turns the page or
 * closes the menu and then calls the owner's onMenuItem. The menu holds plain pointers to the
 * caller's buttons and deletes none of them.
 */
#include "ui/menus/IPaneMenu.h"

#include "core/text/LanguageTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogId.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/PointerEvent.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr int kMinRowHeight = 30;
constexpr int kNext = 2, kPrevious = 3;

int rowHeightFor(int height) {
    return std::max(kMinRowHeight, height / 10);
}

}  // namespace

int PaneMenuPages::rowsPerPage(int height) {
    // For a height of 480 the row is 48 and the gap 12, so 436 / 60 - 1 gives 6 rows.
    const int r = rowHeightFor(height);
    const int g = r / 4;
    return (height * 10 / 11) / (r + g) - 1;
}

int PaneMenuPages::pageCount(int items, int rowsPerPage) {
    if (rowsPerPage < 1 || items < rowsPerPage - 1) return 1;
    // The division rounds up: with 6 rows a page holds 4 items, so 9 items make (9 + 3) / 4 = 3
    // pages.
    const int perPage = std::max(1, rowsPerPage - 2);
    return (items + perPage - 1) / perPage;
}

int PaneMenuPages::itemsPerPage(int rowsPerPage, int fixedButtons) {
    return std::max(1, rowsPerPage - fixedButtons);
}

IPaneMenu::IPaneMenu(std::vector<SoftKeyBar*> items) : items_(std::move(items)) {
    styleButton(close_);
    styleButton(page_);
    for (SoftKeyBar* item : items_) {
        if (item != nullptr) styleButton(*item);
    }
}

IPaneMenu::~IPaneMenu() {
    removeAllChildren();
    children_.clear();
}

void IPaneMenu::styleButton(SoftKeyBar& button) const {
    const UIScheme& scheme = UIScheme::current();
    button.useStateColours = true;
    button.colours[0] = {true, scheme.SoftKeyTopMiddleFromColor, scheme.SoftKeyTopMiddleToColor,
                         scheme.SoftKeyMiddleBottomFromColor, scheme.SoftKeyMiddleBottomToColor};
    button.colours[1] = {true, scheme.SoftKeyPressedTopMiddleFromColor, scheme.SoftKeyPressedTopMiddleToColor,
                         scheme.SoftKeyPressedMiddleBottomFromColor, scheme.SoftKeyPressedMiddleBottomToColor};
}

void IPaneMenu::onShow() {
    // The captions stay in members so that the pointers given to setCaption remain valid while the
    // menu is shown.
    closeCaption_ = presentString(kCloseText, 6);
    pageCaption_ = presentString(kPageText, 6);
    close_.setCaption(closeCaption_.c_str());
    page_.setCaption(pageCaption_.c_str());
}

void IPaneMenu::rebuildPage() {
    children_.assign(1, &close_);
    const int count = int(items_.size());
    pageCount_ = PaneMenuPages::pageCount(count, rowsPerPage_);
    if (pageCount_ > 1) children_.push_back(&page_);
    currentPage_ = std::clamp(currentPage_, 1, pageCount_);
    // children_ holds just the fixed buttons here, so its size is the number of rows they take.
    // With 6 rows and 2 fixed buttons, 4 items fit, and page 3 of 9 items starts at index 8 and
    // ends there.
    const int perPage = PaneMenuPages::itemsPerPage(rowsPerPage_, int(children_.size()));
    const int first = (currentPage_ - 1) * perPage;
    const int last = std::min(count, currentPage_ * perPage);
    // Items go in after the close button and before the page button. An insert may move the
    // vector's storage, so the iterator it returns is carried on. A null item is skipped but keeps
    // its index in items_, which is the index the owner hears.
    auto at = children_.begin() + 1;
    for (int i = first; i < last; ++i) {
        if (items_[size_t(i)] != nullptr) at = children_.insert(at, items_[size_t(i)]) + 1;
    }
    // After a page turn the page button stays selected, because it is last in children_ however
    // many items the new page has.
    if (selectedIndex_ != 0) selectedIndex_ = int(children_.size()) - 1;
}

void IPaneMenu::layout(const Rect& rect, RasterCanvas& canvas) {
    UIDialog::layout(rect, canvas);
    if (canvas_ == nullptr) canvas_ = &canvas;
    const int height = rect.bottom - rect.top + 1;
    rowsPerPage_ = PaneMenuPages::rowsPerPage(height);
    // A page turn clears resetOnLayout_ for the one layout it starts; other layouts go back to
    // page 1 with the close button selected.
    if (resetOnLayout_) {
        selectedIndex_ = 0;
        currentPage_ = 1;
    }
    resetOnLayout_ = true;
    rebuildPage();
    placeButtons();
}

void IPaneMenu::placeButtons() {
    removeAllChildren();
    const Rect& r = bounds_;
    const int width = r.right - r.left + 1;
    const int rowHeight = rowHeightFor(r.bottom - r.top + 1);
    const int gap = rowHeight / 4;
    const int buttonWidth = width - 6 * (3 * width / 100);
    const int margin = (width - buttonWidth) / 2;
    // Within bounds 0 to 479 the first button spans 419 to 467 and the second 347 to 395, and two
    // buttons put the top of the band at 335.
    int top = r.bottom - gap - rowHeight;
    bandTop_ = r.bottom;
    const int placed = std::min(int(children_.size()), std::max(1, rowsPerPage_));
    for (int i = 0; i < placed; ++i) {
        SoftKeyBar* button = children_[size_t(i)];
        button->setBounds(r.left + margin, top, r.right - margin, top + rowHeight);
        button->setFlag(kFlagSelected, i == selectedIndex_);
        addChild(button);
        bandTop_ = top - gap;
        top -= rowHeight + 2 * gap;
    }
}

void IPaneMenu::paint(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(scheme.PoiInfoSmokeScreenColor);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    canvas.setFillColor(scheme.BottomPaneBackgroundColor);
    canvas.fillRect(bounds_.left, bandTop_, bounds_.right, bounds_.bottom);
    canvas.setStrokeColor(scheme.PoiInfoMarginLineColor1);
    canvas.drawLine(bounds_.left, bandTop_, bounds_.right, bandTop_, false);
    canvas.setStrokeColor(scheme.PoiInfoMarginLineColor2);
    canvas.drawLine(bounds_.left, bandTop_ + 1, bounds_.right, bandTop_ + 1, false);
    // The base draws last because the fills above would cover its output.
    UIDialog::paint(canvas);
}

void IPaneMenu::selectItem(int index) {
    if (index < 0 || size_t(index) >= children_.size()) return;
    // selectedIndex_ must still be a valid index into children_ here; rebuildPage ensures this by
    // setting it to 0 or to the last button.
    children_[size_t(selectedIndex_)]->setFlag(kFlagSelected, false);
    selectedIndex_ = index;
    children_[size_t(index)]->setFlag(kFlagSelected, true);
    invalidate();
}

void IPaneMenu::nextPage() {
    currentPage_ = currentPage_ >= pageCount_ ? 1 : currentPage_ + 1;
    resetOnLayout_ = false;
    if (canvas_ != nullptr) layout(bounds_, *canvas_);
    invalidate();
}

void IPaneMenu::activateSelected() {
    const uint32_t held = uint32_t(pressTimer_.stop() / 1000);
    if (size_t(selectedIndex_) >= children_.size()) return;
    SoftKeyBar* button = children_[size_t(selectedIndex_)];
    button->setFlag(kFlagPressed, false);
    DialogStack* stack = dialogStack();
    // Turning the page needs no dialog stack, so it is handled before the null check.
    if (button == &page_) {
        nextPage();
        return;
    }
    if (stack == nullptr) return;
    const auto item = std::find(items_.begin(), items_.end(), button);
    // The menu was shown over the dialog that opened it.
    UIDialog* owner = stack->previousOf(this);
    // The owner is looked up before this call because closing takes the menu off the stack.
    stack->close(this, false);
    if (button == &close_ || item == items_.end()) return;
    if (owner != this && stack->isOnStack(owner)) {
        owner->onMenuItem(int(item - items_.begin()), held);
    }
}

void IPaneMenu::handleEvent(int kind, intptr_t code) {
    if (kind == kEventKindKeyUp) {
        if (code == kCommandMainMenu || code == kCommandNavigationMenu) return;
        if (code == ENKey_Enter) {
            activateSelected();
            return;
        }
        UIDialog::handleEvent(kind, code);
        return;
    }
    // Events other than a key release restart the timer, so the hold time counts from the latest
    // one.
    pressTimer_.start();
    const int count = int(children_.size());
    if (code == kNext && count > 0) {
        selectItem((selectedIndex_ + 1) % count);
    } else if (code == kPrevious && count > 0) {
        // Adding count - 1 avoids a negative index: from 0 with 6 buttons it gives 5. Higher
        // indexes stand higher on the screen.
        selectItem((selectedIndex_ + count - 1) % count);
    } else if (code == ENKey_Enter && size_t(selectedIndex_) < children_.size()) {
        children_[size_t(selectedIndex_)]->setFlag(kFlagPressed, true);
        invalidate();
    } else {
        UIDialog::handleEvent(kind, code);
    }
}

SoftKeyBar* IPaneMenu::buttonAt(UIPoint point) const {
    for (SoftKeyBar* button : children_) {
        // children_ can hold more buttons than placeButtons had room for; the parent check leaves
        // those out.
        if (button->parent() == this && button->bounds().contains(point)) return button;
    }
    return nullptr;
}

void IPaneMenu::handlePointer(int kind, PointerEvent& event) {
    SoftKeyBar* target = buttonAt({event.x, event.y});
    if (kind == kPointerPress) {
        pressTimer_.start();
        if (target == nullptr) return;
        pressed_ = target;
        target->setFlag(kFlagPressed, true);
        selectItem(int(std::find(children_.begin(), children_.end(), target) - children_.begin()));
        return;
    }
    if (pressed_ == nullptr) return;
    if (kind == kPointerMove) {
        if (target != pressed_) {
            pressed_->setFlag(kFlagPressed, false);
            pressed_->invalidate();
            // Leaving the button cancels the press: a release after coming back finds pressed_
            // null and does nothing.
            pressed_ = nullptr;
        }
        return;
    }
    if (kind == kPointerRelease) {
        SoftKeyBar* released = pressed_;
        released->setFlag(kFlagPressed, false);
        pressed_ = nullptr;
        // The press already selected this button, so activateSelected acts on it. pressed_ is
        // cleared beforehand because that call may close the menu or change the page.
        if (target == released) activateSelected();
    }
}

}  // namespace korvel
