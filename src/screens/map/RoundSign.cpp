/*
 * Draws a round sign in one of three forms: a number in a ring, a country mark, or an icon. paint
 * picks the first that is available in that order, so a number hides the mark and a mark hides the
 * icon. setBounds derives the circle that all three are drawn from, and the setters request a
 * repaint only when the text really changes.
 */
#include "screens/map/RoundSign.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "ui/elements/ShapeElement.h"
#include "ui/elements/UiText.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr uint32_t kRing = 0xFFFF0000, kPressed = 0xFF808080, kFace = 0xFFFFFFFF, kInk = 0xFF000000;

}  // namespace

RoundSign::RoundSign() {
    setFlag(kFlagVisible, false);
    setFlag(kFlagTouchable, true);
}

void RoundSign::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    centerX = left + (right - left) / 2;
    centerY = top + (bottom - top) / 2;
    // The radius follows the width alone, so bounds that are taller than wide still give a circle
    // across the full width.
    radius = (right - left) / 2;
    UIElement::setBounds(left, top, right, bottom);
}

void RoundSign::setText(int value) {
    std::string next = value == -1 ? std::string() : std::to_string(value);
    if (next != text_) {
        text_ = std::move(next);
        invalidate();
    }
}

void RoundSign::setMark(std::string_view mark) {
    if (mark != mark_) {
        mark_ = std::string(mark);
        invalidate();
    }
}

// The country's sign as drivers know it from number plates: black letters
// on a white disc in a black ring, in the icon's square.
void RoundSign::paintMark(RasterCanvas& canvas, int d) {
    canvas.setAntialias(true);
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(kFace);
    canvas.setStrokeColor(hasFlag(kFlagPressed) ? kPressed : kInk);
    canvas.penWidth = std::max(1, d / 24);
    canvas.drawEllipse(centerX, centerY, d, d, true);
    // The letters fill about two thirds of the disc's width.
    int size = std::max(6, d * 2 / 5);
    Font* font = useUiFont(canvas, size, true);
    // Shrinks the font a step at a time until the mark fits or size 6 is reached. For d = 60 it
    // starts at 24 and allows the letters 40 pixels.
    while (font != nullptr && size > 6 && font->textWidth(mark_.c_str(), false, true) > d * 2 / 3) {
        font = useUiFont(canvas, --size, true);
    }
    drawCentredText(canvas, mark_.c_str(), centerX, centerY, size, kInk, true, false);
}

void RoundSign::paint(RasterCanvas& canvas) {
    // Before it has been given a width the sign has no circle to draw.
    if (radius <= 0) {
        return;
    }
    if (text_.empty()) {
        const int d = int(float(2 * radius) * 0.8f);
        if (!mark_.empty()) {
            paintMark(canvas, d);
        } else if (shape != nullptr) {
            // The right and bottom edges are inclusive, hence the -1: with a centre of 100 and d =
            // 80 the square runs from 60 to 139.
            drawShapeIn(canvas, *shape, centerX - d / 2, centerY - d / 2, centerX - d / 2 + d - 1,
                        centerY - d / 2 + d - 1);
        }
        return;
    }
    const bool pressed = hasFlag(kFlagPressed);
    canvas.setAntialias(true);
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(kFace);
    canvas.setStrokeColor(pressed ? kPressed : kRing);
    // The ring scales with the number's font size and not with the radius; size 10 gives a width
    // of 2.
    canvas.penWidth = std::max(1, fontSize / 4);
    canvas.drawEllipse(centerX, centerY, 2 * radius, 2 * radius, true);
    drawCentredText(canvas, text_.c_str(), centerX, centerY, fontSize, pressed ? kPressed : kInk, true, true);
}

}  // namespace korvel
