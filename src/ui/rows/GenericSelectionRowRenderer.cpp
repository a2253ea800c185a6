/*
 * Lays out and paints a selection row and turns a release on its check box into a change of the
 * item's selection state. bindItem has to run first, because loadImages and setBounds use the icon
 * step and font it stores. hitTest turns a pointer position into a code and hands it to
 * handleEvent, which toggles the box and writes the result back to the item.
 */
#include "ui/rows/GenericSelectionRowRenderer.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIDialog.h"
#include "ui/rows/PoiRowItem.h"
#include "ui/rows/RowGeometry.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

GenericSelectionRowRenderer::GenericSelectionRowRenderer(PoiRowItem* item, bool radio) : item_(item), box_(radio) {
    setFlag(kFlagOpaque, true);
    backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
    addChild(&label_);
    // The box copies the item's state here; afterwards handleEvent changes both together.
    box_.setFlag(kFlagSelected, item_->selection.checked != 0);
    box_.alternativeTick = item_->selection.partial != 0;
}

GenericSelectionRowRenderer::~GenericSelectionRowRenderer() {
    releaseImages();
}

int GenericSelectionRowRenderer::bindItem(RasterCanvas& canvas, int /*width*/, int standardHeight) {
    rowHeight = standardHeight;
    iconSize_ = canvas.iconStep;
    font_ = rowFont(canvas);
    return standardHeight;
}

void GenericSelectionRowRenderer::loadImages() {
    if (!item_->iconName.empty()) icon_.loadNamed(sizedIconName(item_->iconFolder, iconSize_, item_->iconName));
}

void GenericSelectionRowRenderer::releaseImages() {
    icon_.release();
}

void GenericSelectionRowRenderer::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    setFlag(kFlagRightToLeft, toolkitEnvironment().rightToLeft());
    UIElement::setBounds(left, top, right, bottom);
    const int s = iconSize_;
    const int box = s * 80 / 100;
    int boxLeft = 0;
    int boxRight = 0;
    int labelLeft = 0;
    int labelRight = 0;
    if (hasFlag(kFlagRightToLeft)) {
        iconPosition_.x = right - s - 4;
        boxLeft = leftInset + left + 2;
        boxRight = boxLeft + box + 2;
        labelLeft = boxLeft + box + 6;
        labelRight = right - s - 8;
    } else {
        // With x from 0 to 239, no insets and icon step 24, the icon starts at 2, the label spans
        // 30 to 214 and the box, 80 % of the step, spans 218 to 237.
        iconPosition_.x = left + 2;
        boxRight = right - rightInset - 2;
        boxLeft = boxRight - box;
        labelLeft = left + s + 6;
        labelRight = boxLeft - 4;
    }
    iconPosition_.y = (bottom - top + 1) / 2 - s / 2 + top;
    box_.setBounds(checkBoxRect(boxLeft, boxRight, top, bottom, rowHeight, box));
    showRowText(label_, item_->text, font_, (bottom - top + 1) * 50 / 100, UIScheme::current().ListRowTextColor,
                {labelLeft, top, labelRight, bottom});
}

void GenericSelectionRowRenderer::paint(RasterCanvas& canvas) {
    UIRow::paint(canvas);
    drawRowImage(canvas, icon_, iconPosition_.x, iconPosition_.y, false);
    canvas.setAntialias(true);
    if (item_->text) label_.paint(canvas);
    box_.paint(canvas);
}

int GenericSelectionRowRenderer::hitTest(int kind, const PointerEvent& event) {
    int result = 0;
    // A row that is not selected or not enabled yields 0, so its box cannot toggle.
    if (hasFlag(kFlagSelected) && hasFlag(kFlagEnabled)) {
        result = box_.bounds().contains({event.x, event.y}) ? kCheckBoxCode : 1;
    }
    // Kinds other than a release go out as key-down, which handleEvent ignores here; the toggle
    // waits for the release.
    handleEvent(kind == kPointerRelease ? kEventKindKeyUp : kEventKindKeyDown, result);
    return result;
}

void GenericSelectionRowRenderer::handleEvent(int kind, intptr_t code) {
    if (kind != kEventKindKeyUp || code != kCheckBoxCode || !hasFlag(kFlagEnabled)) return;
    const bool tick = item_->selection.checked == 0;
    box_.setFlag(kFlagSelected, tick);
    // Unticking drops the partial mark, so a partly checked entry becomes unchecked and, on the
    // next toggle, fully checked.
    if (!tick) box_.alternativeTick = false;
    item_->selection.set(tick, box_.alternativeTick);
    invalidate();
}

UIRow* PoiRowItem::createRow() {
    return new GenericSelectionRowRenderer(this, false);
}

}  // namespace korvel
