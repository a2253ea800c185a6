// Small drawn pieces of rows and panels: an outlined glyph placed by an
// alignment and percentages, and a straight line across the element.
#pragma once

#include "ui/UIElement.h"

#include <cstdint>

namespace korvel {

struct Shape;

class GlyphElement : public UIElement {
public:
    enum Alignment { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };

    GlyphElement() = default;

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;

    const Rect& glyphRect() const { return glyphRect_; }

    const Shape* shape = nullptr;
    // Plain: the glyph fills the element in its own colours.
    bool plain = true;
    uint32_t fillColour = 0xFFFFFFFF;
    uint32_t outlineColour = 0xFF000000;
    uint32_t pressedOutlineColour = 0xFF000000;
    int widthPercent = 100;
    int heightPercent = 100;
    int alignment = kLeft;
    int margin = 0;

private:
    Rect glyphRect_;
};

class LineElement : public UIElement {
public:
    LineElement() = default;
    // A line from the top-left to the bottom-right corner, rounded ends.
    void paint(RasterCanvas& canvas) override;

    uint32_t colour = 0xFF000000;
    int width = 1;
};

}  // namespace korvel
