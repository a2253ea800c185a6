#include "ui/rows/MarkupTextRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

InfoTextItem::InfoTextItem(std::string text_, int pixelSize_, int style_)
    : text(std::move(text_)), pixelSize(pixelSize_), style(style_) {
    // The text is as tall as it needs: the list measures this row itself.
    standardHeight = 0;
}

UIRow* InfoTextItem::createRow() {
    return new MarkupTextRow(this);
}

MarkupTextRow::MarkupTextRow(InfoTextItem* item) : item_(item) {
    addChild(&text_);
}

MarkupTextRow::~MarkupTextRow() {
    removeAllChildren();
}

int MarkupTextRow::bindItem(RasterCanvas& canvas, int width, int standardHeight) {
    rowHeight = 0;
    if (item_ == nullptr) return 0;
    text_.attachCanvas(&canvas, regularFace(&canvas, canvas.pointsToPixels(6)), item_->pixelSize);
    text_.align = uint32_t(item_->style);
    text_.colour = UIScheme::current().ListRowTextColor;
    text_.setText(item_->text.c_str());
    // Wrapped at the width the row will have, clear of the list's scroll bar.
    text_.setBounds(kMargin + leftInset, 0, width - 1 - kMargin - rightInset, 0x3FFFFFFF);
    text_.relayout();
    text_.setFlag(kFlagVisible, true);
    rowHeight = std::max(text_.contentHeight(), standardHeight);
    return rowHeight;
}

void MarkupTextRow::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    text_.setBounds(left + kMargin + leftInset, top, right - kMargin - rightInset, bottom);
}

void MarkupTextRow::paintBackground(RasterCanvas& canvas) {
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(backgroundColour);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
}

// A text to read never looks selected: no selection fill.
void MarkupTextRow::paint(RasterCanvas& canvas) {
    canvas.setAntialias(true);
    if (item_ != nullptr) text_.paint(canvas);
}

}  // namespace korvel
