/*
 * Fits a page tab against one side of its bounds and draws it with a glyph in the middle. layout
 * works out the tab's rectangle, and paint takes both the tab and the glyph's size from it, so
 * layout comes first. The kind selects the side and the glyph, the style selects the colour set,
 * and the pressed flag changes colour and pen width.
 */
#include "ui/elements/PageButton.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/ShapeElement.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

PageButton::PageButton(int kind, int style)
    : arrowColour(UIScheme::current().MenuButtonSeparatorColor),
      outlineColour(UIScheme::current().MenuButtonSeparatorColor),
      kind_(kind),
      style_(style) {}

void PageButton::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    const int width = rect.right - rect.left + 1;
    const int height = rect.bottom - rect.top + 1;
    const bool narrow = size == Size::Narrow;
    // In bounds from 0,0 to 99,49 a narrow tab is 60 by 45 with its top at 2. Kinds 0 and 2 place
    // it at 40 to 99, the others at 0 to 59.
    const int w = width * (narrow ? 60 : 90) / 100;
    const int h = narrow ? height * 90 / 100 : height;
    const int top = rect.top + (height - h) / 2;
    const int left = kind_ == 0 || kind_ == 2 ? rect.right - w + 1 : rect.left;
    button_ = {left, top, left + w - 1, top + h - 1};
}

void PageButton::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    const UIScheme& s = UIScheme::current();
    const bool pressed = hasFlag(kFlagPressed);
    const uint32_t stateColour = pressed
                                     ? (style_ == 1 ? s.PopupMenuPageButtonPressedColor : s.MenuPageButtonSelectedColor)
                                     : (style_ == 1 ? s.PopupMenuPageButtonColor : s.MenuPageButtonColor);
    canvas.setAntialias(true);
    canvas.penWidth = pressed ? 2 : 1;
    canvas.setStrokeColor(outlineColour);
    // The caller's value is put back at the end, whereas the colour override is simply switched
    // off.
    const uint8_t savedKeep = canvas.keepStroke;
    canvas.keepStroke = 1;
    const bool rightEdge = kind_ == 0 || kind_ == 2;
    canvas.colourOverrideOff = 0;
    canvas.overrideColour = stateColour;
    drawShapeIn(canvas, builtinShape(rightEdge ? BuiltinShape::PageTabRight : BuiltinShape::PageTabLeft), button_.left,
                button_.top, button_.right, button_.bottom);
    const int bw = button_.right - button_.left + 1;
    const int bh = button_.bottom - button_.top + 1;
    const int gw = bw * 50 / 100;
    const int gh = bh * (kind_ == 3 ? 3 : 10) / 100;
    const int cx = (button_.left + button_.right) / 2;
    const int cy = (button_.top + button_.bottom) / 2;
    BuiltinShape glyph = BuiltinShape::PageMark;
    if (kind_ == 0) glyph = alternateArrow ? BuiltinShape::PageArrowRightAlt : BuiltinShape::PageArrowRight;
    if (kind_ == 1) glyph = alternateArrow ? BuiltinShape::PageArrowLeftAlt : BuiltinShape::PageArrowLeft;
    canvas.colourOverrideOff = 0;
    // Arrows have a colour of their own; the marks share the tab's state colour.
    canvas.overrideColour = kind_ <= 1 ? arrowColour : stateColour;
    // At least one pixel of height is kept when the percentage rounds down to 0, as 10 percent of
    // 9 does.
    canvas.drawShape(builtinShape(glyph), cx - gw / 2, cy - gh / 2, gw, std::max(gh, 1), false, 1.0f);
    canvas.keepStroke = savedKeep;
    canvas.colourOverrideOff = 1;
}

}  // namespace korvel
