/*
 * Sizes a text card to its content: showText sets the text, makes the card visible and fits it,
 * and setArea fits it again, so the two may come in either order. Empty text hides the card.
 */
#include "screens/map/InfoTextPane.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/ShapeElement.h"
#include "ui/text/UiFonts.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr int kMargin = 4;

}  // namespace

InfoTextPane::InfoTextPane() {
    setFlag(kFlagVisible, false);
}

void InfoTextPane::setArea(const Rect& area) {
    area_ = area;
    fit();
}

void InfoTextPane::showText(const std::string& markup) {
    if (markup.empty()) {
        hide();
        return;
    }
    RasterCanvas* canvas = stackCanvas();
    const int pixels = uiPointsToPixels(canvas, MarkupTextPane::kDefaultPoints);
    text_.attachCanvas(canvas, regularFace(canvas, pixels), pixels);
    text_.align = kAlignCentre;
    text_.setText(markup.c_str());
    setFlag(kFlagVisible, true);
    fit();
    invalidate();
}

void InfoTextPane::hide() {
    if (isVisible()) {
        setFlag(kFlagVisible, false);
        invalidate();
    }
}

// The card keeps the area's width and takes the text's height, never more
// than the area.
void InfoTextPane::fit() {
    // An area not yet set, or without width, leaves the bounds alone until setArea brings a usable
    // one.
    if (area_.right <= area_.left) {
        return;
    }
    // The text first gets the whole area, since its height is measured at that width. A text 30
    // high gives a card of 38, and the text's box is then cut to the card.
    text_.setBounds(area_.left + kMargin, area_.top + kMargin, area_.right - kMargin, area_.bottom - kMargin);
    const int height = std::min(text_.contentHeight() + 2 * kMargin, area_.bottom - area_.top + 1);
    setBounds(area_.left, area_.top, area_.right, area_.top + height - 1);
    text_.setBounds(area_.left + kMargin, area_.top + kMargin, area_.right - kMargin, bounds_.bottom - kMargin);
}

void InfoTextPane::paint(RasterCanvas& canvas) {
    paintMapButtonFace(canvas, bounds_, cornerRadiiForKind(8, kMargin * 2), nullptr, false, 1.0f);
    text_.paint(canvas);
}

}  // namespace korvel
