/*
 * Places a vector glyph inside an element and draws it with an outline that changes while pressed,
 * and draws plain lines. The glyph's rectangle is worked out in setBounds and only read by paint,
 * so alignment, percentages, margin and the plain setting must be in place before setBounds, or it
 * must be called again.
 */
#include "ui/elements/GlyphElement.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/ShapeElement.h"

#include <algorithm>

namespace korvel {

void GlyphElement::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    if (plain) {
        glyphRect_ = bounds_;
        return;
    }
    const int W = right - left + 1;
    const int H = bottom - top + 1;
    const int cx = (left + right) / 2;
    const int cy = (top + bottom) / 2;
    const int xLeft = left + margin;
    const int xRight = right - margin;
    switch (alignment) {
        case kLeft:
            // Dividing by 200 gives half the scaled size on either side of the centre. For bounds
            // 0..39 both ways, 50 percent and no margin, the glyph gets 0..19 by 9..29.
            glyphRect_ = {xLeft, cy - H * heightPercent / 200, xLeft + W * widthPercent / 100 - 1,
                          cy + H * heightPercent / 200};
            break;
        case kRight:
            glyphRect_ = {xRight - W * widthPercent / 100 + 1, cy - H * heightPercent / 200, xRight,
                          cy + H * heightPercent / 200};
            break;
        case kTop:
            glyphRect_ = {cx - W * widthPercent / 200, top + margin, cx + W * widthPercent / 200,
                          top + margin + H * heightPercent / 100 - 1};
            break;
        case kBottom:
            glyphRect_ = {cx - W * widthPercent / 200, bottom - margin - H * heightPercent / 100 + 1,
                          cx + W * widthPercent / 200, bottom - margin};
            break;
        default:
            // An unknown alignment keeps the previous glyph rectangle.
            break;
    }
}

void GlyphElement::paint(RasterCanvas& canvas) {
    if (shape == nullptr) return;
    const bool pressed = hasFlag(kFlagPressed);
    if (!plain) {
        // Turns on the tint for glyphs that are not plain; it is switched off again after drawing.
        canvas.colourOverrideOff = 0;
        canvas.overrideColour = fillColour;
    }
    canvas.setStrokeColor(pressed ? pressedOutlineColour : outlineColour);
    canvas.penWidth = pressed ? 2 : 1;
    // The outline set here stays on for paths without a stroke of their own.
    const uint8_t savedKeep = canvas.keepStroke;
    canvas.keepStroke = 1;
    drawShapeIn(canvas, *shape, glyphRect_.left, glyphRect_.top, glyphRect_.right, glyphRect_.bottom);
    canvas.keepStroke = savedKeep;
    canvas.colourOverrideOff = 1;
}

void LineElement::paint(RasterCanvas& canvas) {
    canvas.setStrokeColor(colour);
    canvas.fillMode = RasterCanvas::kNone;
    canvas.setAntialias(true);
    // A width of zero or less still draws a one-pixel line.
    canvas.penWidth = std::max(1, width);
    canvas.drawLine(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom, true);
}

}  // namespace korvel
