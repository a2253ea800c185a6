/*
 * Shows one long text as the single row of a scrolling list, and in a second class adds a check
 * strip below it. onShow fetches the text into text_ and layout builds a new row from text_, so
 * the two may come in either order: a row that already exists gets the new text at once. The list
 * container works on the address of items_, so a rebuild detaches it before the old row is freed.
 * In the strip variant pen and key both end in handleCommand, which flips the tick.
 */
#include "ui/dialogs/BaseInfoDialog.h"

#include "core/text/LanguageTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/rows/MarkupTextRow.h"
#include "ui/theme/UIScheme.h"

#include <cstring>

namespace korvel {

// Rect edges are inclusive, hence the + 1. A 480 by 272 screen gives min(27, 48) = 27, and adding
// the lowest bit makes it 28.
int stripHeight(const Rect& rect) {
    const int h = rect.bottom - rect.top + 1;
    const int w = rect.right - rect.left + 1;
    const int s = std::min(h * 10 / 100, w * 10 / 100);
    return s + (s & 1);
}

BaseInfoDialog::BaseInfoDialog() : BaseListDialog(&kDefaultListDescriptor) {
    listPane.container().backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
}

BaseInfoDialog::~BaseInfoDialog() {
    // The pane lets go of the items before they go.
    listPane.container().setItems(nullptr, 0);
    listPane.container().relayout();
    clearItems();
}

// Does not detach the container itself: both callers do that first, or it would be left with
// pointers to freed rows. owned_ holds the rows; items_ and textItem_ only point at them.
void BaseInfoDialog::clearItems() {
    textItem_ = nullptr;
    items_.clear();
    owned_.clear();
}

void BaseInfoDialog::onShow() {
    BaseListDialog::onShow();
    if (textId == 0) return;
    const char* text = LanguageTable::global().getString(textId, 6);
    // A missing entry leaves the previous text.
    if (text == nullptr || std::strcmp(text, LanguageTable::kMissingText) == 0) return;
    text_ = text;
    if (textItem_ != nullptr) {
        textItem_->text = text_;
        if (!bounds_.isEmpty()) listPane.updateScrollBar();
    }
}

void BaseInfoDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    listPane.container().setItems(nullptr, 0);
    listPane.container().relayout();
    clearItems();
    owned_.push_back(std::make_unique<InfoTextItem>(text_, canvas.pointsToPixels(textSizePoints), textStyle));
    textItem_ = static_cast<InfoTextItem*>(owned_.back().get());
    items_.push_back(textItem_);
    listPane.container().setItems(&items_, 0);
    BaseListDialog::layout(rect, canvas);
}

BaseInfoCheckBox::BaseInfoCheckBox() {
    addChild(&checkPanel);
}

BaseInfoCheckBox::~BaseInfoCheckBox() {
    removeChild(&checkPanel);
}

void BaseInfoCheckBox::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseInfoDialog::layout(rect, canvas);
    const int top = headerBar.bounds().bottom + 1;
    const int bottom = bottomBar.bounds().top - 1;
    // With -1 the list below ends at bottom - (-1) - 1 = bottom, so a hidden strip costs no space.
    // With s = 28 the strip takes bottom - 28 to bottom and the list stops at bottom - 29.
    int s = -1;
    if (checkPanel.isVisible()) {
        s = stripHeight(rect);
        checkPanel.layout(Rect{rect.left, bottom - s, rect.right, bottom}, canvas);
    }
    listPane.layout(Rect{rect.left, top, rect.right, bottom - s - 1}, canvas);
}

int BaseInfoCheckBox::commandAt(UIPoint point) {
    if (checkPanel.isVisible() && checkPanel.hasFlag(kFlagEnabled) && checkPanel.bounds().contains(point)) {
        return ENKey_Enter;
    }
    return BaseInfoDialog::commandAt(point);
}

void BaseInfoCheckBox::handlePointer(int kind, PointerEvent& event) {
    if (kind == kPointerRelease && checkPanel.isVisible() && checkPanel.bounds().contains({event.x, event.y})) {
        // A release on the strip becomes an Enter key-up, so pen and key toggle through the same
        // code.
        handleEvent(kEventKindKeyUp, ENKey_Enter);
        return;
    }
    BaseInfoDialog::handlePointer(kind, event);
}

void BaseInfoCheckBox::handleEvent(int kind, intptr_t code) {
    if (kind == kEventKindKeyUp && code == ENKey_Enter && checkPanel.hasFlag(kFlagEnabled)) {
        handleCommand(ENKey_Enter);
        return;
    }
    BaseInfoDialog::handleEvent(kind, code);
}

void BaseInfoCheckBox::handleCommand(int code) {
    // Enter reaches here also through the base dialog: a disabled strip
    // keeps its state.
    if (code == ENKey_Enter && checkPanel.hasFlag(kFlagEnabled)) {
        checkPanel.setChecked(!checkPanel.hasFlag(CheckBoxElement::kFlagTicked));
        checkPanel.invalidate();
        return;
    }
    BaseInfoDialog::handleCommand(code);
}

}  // namespace korvel
