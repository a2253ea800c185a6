/*
 * Draws one country as a flag beside its name, on a line of standard height. bindItem has to run
 * first, because setBounds and loadImages work from the icon size it takes from the canvas, and
 * the label from its font. The row keeps a plain pointer to its item, so the item must outlive it.
 */
#include "screens/maps/UICountryRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "screens/maps/MapFlag.h"
#include "ui/rows/RowGeometry.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

UICountryRow::UICountryRow(CountryItem* item) : item_(item) {
    addChild(&nameLabel_);
}

UICountryRow::~UICountryRow() {
    releaseImages();
    removeAllChildren();
}

int UICountryRow::bindItem(RasterCanvas& canvas, int /*width*/, int standardHeight) {
    rowHeight = standardHeight;
    iconSize_ = canvas.iconStep;
    font_ = rowFont(canvas);
    return standardHeight;
}

void UICountryRow::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    const int s = iconSize_;
    // Until a flag is loaded, a square of the icon size stands in for it.
    const int fw = flagImage_ ? flagImage_.width() : s;
    const int fh = flagImage_ ? flagImage_.height() : s;
    const int h = bottom - top;
    const bool mirrored = hasFlag(kFlagRightToLeft);
    // Left to right, the flag is centred in a column one icon wide: with s 32 and a flag 24 wide,
    // x is left + 5 + 16 - 12 = left + 9.
    flagPosition_ = {mirrored ? right - s - 5 : left + 5 + s / 2 - fw / 2, top + (h + 1) / 2 - fh / 2};
    const Rect label{left + s + leftInset + 10, top, mirrored ? right - s - 10 : right - s - rightInset - 10, bottom};
    showRowText(nameLabel_, item_->name, font_, s * 50 / 100, UIScheme::current().ListRowTextColor, label);
}

int UICountryRow::hitTest(int /*kind*/, const PointerEvent& /*event*/) {
    return hasFlag(kFlagSelected) ? 1 : 0;
}

void UICountryRow::loadImages() {
    loadMapFlag(flagImage_, item_->map, item_->countryCode, iconSize_);
}

void UICountryRow::releaseImages() {
    flagImage_.release();
}

void UICountryRow::paint(RasterCanvas& canvas) {
    UIRow::paint(canvas);
    canvas.setAntialias(true);
    drawRowImage(canvas, flagImage_, flagPosition_.x, flagPosition_.y, false);
    nameLabel_.paint(canvas);
}

UIRow* CountryItem::createRow() {
    return new UICountryRow(this);
}

}  // namespace korvel
