/*
 * Shows a wrapped text as a row that is as tall as the text needs. bindItem wraps and measures the
 * text for a given width, and setBounds later places it inside the final row.
 */
#include "ui/lists/InfoTextRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/lists/UIScheme.h"
#include "ui/text/UiFonts.h"

namespace korvel {

InfoTextItem::InfoTextItem(std::string text_, int pixelSize_, int style_)
    : text(std::move(text_)), pixelSize(pixelSize_), style(style_) {
    // Turns off the list's standard height, as the wrapped text decides the height.
    standardHeight = 0;
}

UIRow* InfoTextItem::createRow() { return new InfoTextRow(this); }

InfoTextRow::InfoTextRow(InfoTextItem* item) : item_(item) { text_.setText(item_->text.c_str()); }

InfoTextRow::~InfoTextRow() = default;

int InfoTextRow::bindItem(RasterCanvas& canvas, int width, int standardHeight) {
    text_.attachCanvas(&canvas, regularFace(&canvas, item_->pixelSize), item_->pixelSize);
    text_.colour = UIScheme::current().ListRowTextColor;
    // Wrapped at the width the row will have, below any bar inset.
    text_.setBounds(kMargin + leftInset, 0, width - 1 - kMargin - rightInset, 0x3FFFFFFF);
    text_.relayout();
    // A short text still gets at least the standard height passed in.
    rowHeight = std::max(text_.contentHeight() + 2 * kMargin, standardHeight);
    return rowHeight;
}

void InfoTextRow::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    // Keep these side insets equal to those in bindItem, or the lines wrap differently from the
    // measured height.
    text_.setBounds(left + kMargin + leftInset, top + kMargin, right - kMargin - rightInset, bottom - kMargin);
}

// A text to read never looks selected: no selection fill.
void InfoTextRow::paint(RasterCanvas& canvas) {
    canvas.setAntialias(true);
    text_.paint(canvas);
}

}  // namespace korvel
