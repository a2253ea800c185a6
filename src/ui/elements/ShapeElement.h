// A rounded button box placed in a corner of (or centred in) its element,
// filled in the map-button colours, with an optional glyph in the middle;
// also the shared helper that draws a vector shape into a rectangle.
#pragma once

#include "ui/UIElement.h"

#include <cstdint>

namespace korvel {

struct Shape;

// Draws the shape over the inclusive rectangle at full opacity.
void drawShapeIn(RasterCanvas& canvas, const Shape& shape, int left, int top, int right, int bottom, bool grey = false);

// The four corner radii of the canvas's rounded rectangle (top-left,
// top-right, bottom-right, bottom-left) for a corner kind.
struct CornerRadii {
    int topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    bool operator==(const CornerRadii&) const = default;
};
CornerRadii cornerRadiiForKind(int kind, int radius);

// The map-button look: the face filled in the unpressed or pressed colour
// (outlined 3 pixels wide when pressed) and the glyph centred on it, 60 %
// of the face's width (55 % while pressed).
void paintMapButtonFace(RasterCanvas& canvas, const Rect& face, const CornerRadii& corners, const Shape* glyph,
                        bool pressed, float glyphAlpha);

class ShapeElement : public UIElement {
public:
    ShapeElement() = default;

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;

    // The radius in use: a quarter of the element's width for -1.
    int effectiveRadius() const;
    const Rect& buttonBox() const { return buttonBox_; }

    const Shape* glyph = nullptr;
    int sizePercent = 80;
    int radius = -1;
    float glyphAlpha = 1.0f;
    int kind = 8;

protected:
    Rect buttonBox_;
};

}  // namespace korvel
