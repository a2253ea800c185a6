/*
 * Lays out and draws a row with a left icon, a text label and a right state icon. The steps build
 * on one another: bindItem sets the row height and icon size, loadImages puts that size into the
 * icon names, and setBounds needs the loaded widths to fit the label between the icons. paint and
 * hitTest then use the rectangles that setBounds stored.
 */
#include "ui/lists/UITextRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/lists/ListItem.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

UITextRow::UITextRow(TextRowItem* item) : item_(item) {
    setFlag(kFlagOpaque, true);
    backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
    addChild(&label_);
}

UITextRow::~UITextRow() {
    releaseImages();
}

int UITextRow::bindItem(RasterCanvas& canvas, int /*width*/, int standardHeight) {
    rowHeight = standardHeight;
    iconSize_ = canvas.iconStep;
    label_.font = rowFont(canvas);
    label_.fontSize = iconSize_ * 50 / 100;
    label_.colour = UIScheme::current().ButtonTextColor;
    label_.setText(item_->text.c_str());
    return rowHeight;
}

void UITextRow::loadImages() {
    if (!item_->iconName.empty()) icon_.loadNamed(sizedIconName({}, iconSize_, item_->iconName));
    // wheel wins when both switches are 1; with neither set, the old state icon is given back.
    if (item_->wheel == 1) {
        stateIcon_.loadNamed(sizedIconName({}, iconSize_, "wheel"));
    } else if (item_->telescope == 1) {
        stateIcon_.loadNamed(sizedIconName({}, iconSize_, "telescope"));
    } else {
        stateIcon_.release();
    }
}

void UITextRow::releaseImages() {
    icon_.release();
    stateIcon_.release();
}

void UITextRow::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    int x0 = left + 5;
    int x1 = right - 5;
    iconRect_ = {};
    stateIconRect_ = {};
    // Signed halving: a row laid out before its first bind (height 0)
    // centres its icons on its top edge instead of far below the screen.
    auto iconTop = [&](int h) { return top + (rowHeight - h) / 2; };
    if (icon_) {
        const int y = iconTop(icon_.height());
        iconRect_ = {left + 5, y, left + 5 + icon_.width(), y + icon_.height()};
        x0 += icon_.width();
    }
    if (stateIcon_) {
        const int y = iconTop(stateIcon_.height());
        stateIconRect_ = {right - stateIcon_.width() - 5, y, right - 5, y + stateIcon_.height()};
        x1 = right - 5 - stateIcon_.width();
    }
    // For a row from 0 to 319 with two icons 24 wide, the label runs from 29 to 290.
    label_.setBounds(x0, top, x1, bottom);
}

// An unselected row gives no command; a selected one gives 11 on its state icon and 1 elsewhere.
int UITextRow::hitTest(int /*kind*/, const PointerEvent& event) {
    if (!hasFlag(kFlagSelected)) return 0;
    return stateIcon_ && stateIconRect_.contains({event.x, event.y}) ? 11 : 1;
}

void UITextRow::paint(RasterCanvas& canvas) {
    // The base goes first: its selection fill would cover the text and icons, and it leaves
    // antialiasing off.
    UIRow::paint(canvas);
    canvas.setAntialias(true);
    label_.paint(canvas);
    drawRowImage(canvas, icon_, iconRect_.left, iconRect_.top, false);
    drawRowImage(canvas, stateIcon_, stateIconRect_.left, stateIconRect_.top, false);
}

// The row keeps a plain pointer to this item and reads it when binding and loading, so the item
// must outlive that use.
UIRow* TextRowItem::createRow() {
    return new UITextRow(this);
}

}  // namespace korvel
