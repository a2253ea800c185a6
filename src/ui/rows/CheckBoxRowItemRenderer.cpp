/*
 * Binding stores the standard height, icon step and font, and setBounds builds the box and both
 * labels from them, so a row must be bound before it is laid out. A pointer release travels from
 * hitTest into handleEvent, which flips the box and the record together.
 */
#include "ui/rows/CheckBoxRowItemRenderer.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIDialog.h"
#include "ui/rows/CheckBoxRowItem.h"
#include "ui/rows/RowGeometry.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

CheckBoxRowItemRenderer::CheckBoxRowItemRenderer(CheckBoxRowItem* item) : item_(item) {
    setFlag(kFlagOpaque, true);
    backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
    addChild(&title_);
    // The box takes its state from the record, so a newly created row shows earlier toggles.
    box_.setFlag(kFlagSelected, item_->checked != 0);
}

int CheckBoxRowItemRenderer::bindItem(RasterCanvas& canvas, int /*width*/, int standardHeight) {
    standardHeight_ = standardHeight;
    iconSize_ = canvas.iconStep;
    font_ = rowFont(canvas);
    rowHeight = standardHeight + 4;
    return rowHeight;
}

void CheckBoxRowItemRenderer::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    setFlag(kFlagRightToLeft, toolkitEnvironment().rightToLeft());
    UIElement::setBounds(left, top, right, bottom);
    // With a standard height of 50 the box is 35 wide; left to right from 0 it starts at 4 and the
    // text at 4 + 35 + 4 = 43.
    const int box = standardHeight_ * 70 / 100;
    int columnLeft = 0;
    int columnRight = 0;
    int boxLeft = 0;
    if (hasFlag(kFlagRightToLeft)) {
        boxLeft = right - 4 - box;
        columnLeft = leftInset + left + 2;
        columnRight = boxLeft - 4;
    } else {
        boxLeft = left + 4;
        columnLeft = boxLeft + box + 4;
        columnRight = right - rightInset - 2;
    }
    box_.setBounds(checkBoxRect(boxLeft, boxLeft + box, top, bottom, rowHeight, box));
    const int split = top + (bottom - top) * 65 / 100;
    const UIScheme& scheme = UIScheme::current();
    showRowText(title_, item_->title, font_, iconSize_ * 45 / 100, scheme.ListRowTextColor,
                {columnLeft, top + 2, columnRight, split - 2});
    showRowText(second_, item_->secondText, font_, iconSize_ * 35 / 100, scheme.GenericRowAdditionalTextColor,
                {columnLeft, split + 2, columnRight, bottom - 2});
}

void CheckBoxRowItemRenderer::paint(RasterCanvas& canvas) {
    UIRow::paint(canvas);
    canvas.setAntialias(true);
    if (item_->title) title_.paint(canvas);
    if (item_->secondText) second_.paint(canvas);
    box_.paint(canvas);
}

int CheckBoxRowItemRenderer::hitTest(int kind, const PointerEvent& event) {
    const int result = box_.bounds().contains({event.x, event.y}) ? kCheckBoxCode : 1;
    // A press is passed on as key down, which handleEvent ignores, so only the release toggles.
    // The caller gets the same code for both.
    handleEvent(kind == kPointerRelease ? kEventKindKeyUp : kEventKindKeyDown, result);
    return result;
}

void CheckBoxRowItemRenderer::handleEvent(int kind, intptr_t code) {
    if (kind != kEventKindKeyUp || code != kCheckBoxCode || !hasFlag(kFlagEnabled)) return;
    const bool ticked = !box_.hasFlag(kFlagSelected);
    box_.setFlag(kFlagSelected, ticked);
    // Unticking also drops the alternative mark, so the next tick does not bring it back.
    if (!ticked) box_.alternativeTick = false;
    // The record flips from its own value, with any non-zero value counting as checked.
    item_->checked = item_->checked == 0 ? 1 : 0;
    invalidate();
}

// The row keeps a plain pointer to this record, which must therefore outlive it.
UIRow* CheckBoxRowItem::createRow() {
    return new CheckBoxRowItemRenderer(this);
}

}  // namespace korvel
