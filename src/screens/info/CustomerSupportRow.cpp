/*
 * Lays out a picture and a markup text in one list row. The constructor loads both from the item,
 * bindItem measures them and decides whether the picture stands above the text, and setBounds
 * places them by that decision. bindItem therefore has to run before setBounds; paint then uses
 * the stored positions. A row without a picture takes the same path with a picture size of 0.
 */
#include "screens/info/CustomerSupportRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "ui/elements/ImageElement.h"
#include "ui/elements/UiPaint.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

CustomerSupportRow::CustomerSupportRow(TextPairRowItem* item) : item_(item) {
    addChild(&text_);
    if (item_ == nullptr) return;
    // The picture comes from a file on the card: refused when it is larger
    // than a row can ever show, before it is decoded.
    if (item_->value && pictureFileAllowed(item_->value->c_str())) {
        auto image = std::make_unique<Image>();
        // picture_ is filled only after a successful load, so a file that cannot be read leaves a
        // row with text alone.
        if (image->loadFile(*item_->value, ImageElement::kMaxSide, ImageElement::kMaxSide)) picture_ = std::move(image);
    }
    text_.setText(item_->label ? item_->label->c_str() : nullptr);
}

CustomerSupportRow::~CustomerSupportRow() {
    // text_ is a member and not a heap object, so it is detached before it is destroyed itself.
    removeAllChildren();
}

int CustomerSupportRow::pictureWidth() const {
    return picture_ ? picture_->width : 0;
}
int CustomerSupportRow::pictureHeight() const {
    return picture_ ? picture_->height : 0;
}

int CustomerSupportRow::bindItem(RasterCanvas& canvas, int width, int standardHeight) {
    const int pw = pictureWidth();
    const int ph = pictureHeight();
    const int size = canvas.pointsToPixels(8);
    text_.attachCanvas(&canvas, boldFace(&canvas, canvas.pointsToPixels(6)), size);
    text_.colour = UIScheme::current().ListRowTextColor;
    text_.align = kAlignRight | kAlignMiddle;
    text_.fixedAlign = true;
    // The huge bottom leaves the height open while the text is wrapped to the row's width;
    // setBounds sets the real one later.
    text_.setBounds(kMargin + leftInset, 0, width - kMargin - rightInset, 0x3FFFFFFF);
    text_.relayout();
    const int th = text_.contentHeight();
    int textWidth = 0;
    for (const MarkupLine& line : text_.lines()) textWidth += line.width;
    const int lines = int(text_.lines().size());
    // The width of an average line, rounded up by the remainder.
    const int tw = lines > 0 ? textWidth / lines + textWidth % lines : 0;
    const bool upright = canvas.width() <= canvas.height();
    // In a row 240 wide with a picture of 100 and no insets, 132 pixels remain beside it, so an
    // average line of 140 moves the picture above the text. A square canvas counts as upright.
    stacked_ = picture_ != nullptr && (tw > width - rightInset - leftInset - pw - 2 * kMargin || upright);
    // Stacked, a picture of 60 and a text of 30 need 102: both heights and three margins.
    int height = stacked_ ? 3 * kMargin + ph + th : ph + 2 * kMargin;
    height = std::max({height, int(item_ != nullptr ? item_->minimumHeight : 0), standardHeight});
    rowHeight = height;
    return rowHeight;
}

void CustomerSupportRow::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    const int pw = pictureWidth();
    const int ph = pictureHeight();
    const int textLeft = left + kMargin + leftInset;
    const int textRight = right - kMargin - rightInset;
    if (stacked_) {
        // Centres the picture: in a row from 0 to 239, one 100 wide starts at 70.
        picturePosition_ = {left + (right - left + 1) / 2 - pw / 2, top + kMargin};
        text_.setBounds(textLeft, picturePosition_.y + ph + kMargin, textRight, bottom - kMargin);
    } else {
        picturePosition_ = {textLeft, top + (bottom - top + 1) / 2 - ph / 2};
        text_.setBounds(textLeft, top + kMargin, textRight, bottom - kMargin);
    }
}

void CustomerSupportRow::paint(RasterCanvas& canvas) {
    UIRow::paint(canvas);
    const UIScheme& scheme = UIScheme::current();
    // The gradient goes over what the base painted, and the text comes last so that it lies over
    // the picture.
    fillVerticalGradient(canvas, gradient_, bounds_, scheme.CustomerSupportDialogBackgroundFromColor,
                         scheme.CustomerSupportDialogBackgroundToColor);
    canvas.setAntialias(true);
    if (picture_) canvas.drawImage(*picture_, picturePosition_.x, picturePosition_.y);
    text_.paint(canvas);
}

UIRow* TextPairRowItem::createRow() {
    // The row keeps this pointer and reads minimumHeight in every bindItem, so the item must
    // outlive those calls.
    return new CustomerSupportRow(this);
}

}  // namespace korvel
