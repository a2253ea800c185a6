/*
 * Measures, places and paints a list row made of an optional icon above wrapped paragraphs.
 * bindItem() comes first: it fixes the icon size, the visible panes and their wrapped heights,
 * which setBounds() then uses to stack them and loadImages() to name the picture. The row points
 * at its item without owning it, so the item must outlive the row.
 */
#include "screens/info/UIInfoRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

namespace korvel {
namespace {

// Tall enough for any paragraph while it is measured.
constexpr int kMeasureBottom = 0x3FFFFFFF;

}  // namespace

UIInfoRow::UIInfoRow(InfoRowItem* item) : item_(item) {
    for (MarkupTextPane& pane : paragraphs_) addChild(&pane);
}

UIInfoRow::~UIInfoRow() {
    releaseImages();
    removeAllChildren();
}

int UIInfoRow::bindItem(RasterCanvas& canvas, int width, int /*standardHeight*/) {
    rowHeight = 0;
    if (!item_->iconName.empty()) {
        iconSize_ = kIconSize;
        // The 10 pixels become 5 above the icon and 5 under the last paragraph: paragraphs of 100
        // in total make a row of 174, with the text from 69 to 169.
        rowHeight = kIconSize + 10;
    }
    const int size = canvas.pointsToPixels(item_->textPoints);
    const int x0 = leftInset + kMargin;
    const int x1 = width - 1 - kMargin - rightInset;
    for (int i = 0; i < InfoRowItem::kTextCount; ++i) {
        MarkupTextPane& pane = paragraphs_[i];
        if (!item_->texts[i]) {
            pane.setFlag(kFlagVisible, false);
            continue;
        }
        pane.attachCanvas(&canvas, regularFace(&canvas, size), size);
        pane.align = uint32_t(item_->alignment);
        pane.colour = UIScheme::current().ListRowTextColor;
        pane.setText(item_->texts[i]->c_str());
        // x0 and x1 must span the same width as in setBounds(), or the text would wrap to another
        // height than the one counted here.
        pane.setBounds(x0, 0, x1, kMeasureBottom);
        pane.relayout();
        pane.setFlag(kFlagVisible, true);
        rowHeight += pane.contentHeight();
    }
    return rowHeight;
}

void UIInfoRow::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    const int x0 = left + leftInset + kMargin;
    const int x1 = right - kMargin - rightInset;
    if (!item_->iconName.empty()) {
        // Centres the icon between the margins: x0 = 5 and x1 = 314 give 5 + 155 - 32 = 128.
        iconPosition_ = {x0 + (x1 - x0 + 1) / 2 - iconSize_ / 2, top + 5};
    }
    int y = top + iconSize_ + 5;
    for (MarkupTextPane& pane : paragraphs_) {
        // bindItem() hid the panes of absent texts; they take no room.
        if (!pane.isVisible()) continue;
        const int h = pane.contentHeight();
        pane.setBounds(x0, y, x1, y + h);
        y += h;
    }
}

void UIInfoRow::loadImages() {
    if (!item_->iconName.empty()) icon_.loadNamed(sizedIconName("", iconSize_, item_->iconName));
}

void UIInfoRow::releaseImages() {
    icon_.release();
}

// One plain background for every line: the list reads as one page.
void UIInfoRow::paintBackground(RasterCanvas& canvas) {
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(backgroundColour);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
}

// Credits are read, not chosen: no selection fill.
void UIInfoRow::paint(RasterCanvas& canvas) {
    canvas.setAntialias(true);
    drawRowImage(canvas, icon_, iconPosition_.x, iconPosition_.y, false);
    for (MarkupTextPane& pane : paragraphs_) {
        if (pane.isVisible()) pane.paint(canvas);
    }
}

UIRow* InfoRowItem::createRow() {
    return new UIInfoRow(this);
}

}  // namespace korvel
