/*
 * Places a button box inside its element and paints it with a glyph. kind decides two things:
 * setBounds uses it to pick the corner or centre where the box sits, and paint uses it through
 * cornerRadiiForKind to pick the rounded corners. The box is stored by setBounds, so a change to
 * kind or sizePercent needs another setBounds call before the box moves.
 */
#include "ui/elements/ShapeElement.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/canvas/Shape.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

void drawShapeIn(RasterCanvas& canvas, const Shape& shape, int left, int top, int right, int bottom, bool grey) {
    canvas.drawShape(shape, left, top, right - left + 1, bottom - top + 1, grey, 1.0f);
}

CornerRadii cornerRadiiForKind(int kind, int r) {
    // Kinds 2 and 3 round the side facing into the element, and 4 to 7 the one corner opposite the
    // corner the box sits in; other kinds stay square.
    switch (kind) {
        case 2:
            return {0, r, r, 0};
        case 3:
            return {r, 0, 0, r};
        case 4:
            return {0, r, 0, 0};
        case 5:
            return {r, 0, 0, 0};
        case 6:
            return {0, 0, r, 0};
        case 7:
            return {0, 0, 0, r};
        default:
            return {};
    }
}

void ShapeElement::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    const int w = width * sizePercent / 100;
    const int h = height * sizePercent / 100;
    switch (kind) {
        case 0:
        case 4:
        case 11:
            buttonBox_ = {left, bottom - h + 1, left + w - 1, bottom};
            break;
        case 1:
        case 3:
        case 7:
        case 9:
            buttonBox_ = {right - w + 1, top, right, top + h - 1};
            break;
        case 2:
        case 6:
        case 10:
            buttonBox_ = {left, top, left + w - 1, top + h - 1};
            break;
        case 5:
            buttonBox_ = {right - w + 1, bottom - h + 1, right, bottom};
            break;
        case 8: {
            // An odd remainder goes to the box: a width of 101 at 80 % gives w = 80 and dx = 10,
            // so the box is 81 wide.
            const int dx = (width - w) / 2;
            const int dy = (height - h) / 2;
            buttonBox_ = {left + dx, top + dy, right - dx, bottom - dy};
            break;
        }
        default:
            // Unlisted kinds fill the element and ignore sizePercent.
            buttonBox_ = bounds_;
    }
}

int ShapeElement::effectiveRadius() const {
    return radius == -1 ? (bounds_.right - bounds_.left + 1) / 4 : radius;
}

void ShapeElement::paint(RasterCanvas& canvas) {
    paintMapButtonFace(canvas, buttonBox_, cornerRadiiForKind(kind, effectiveRadius()), glyph, hasFlag(kFlagPressed),
                       glyphAlpha);
}

void paintMapButtonFace(RasterCanvas& canvas, const Rect& face, const CornerRadii& c, const Shape* glyph, bool pressed,
                        float glyphAlpha) {
    const UIScheme& scheme = UIScheme::current();
    canvas.setAntialias(true);
    canvas.setFillColor(pressed ? scheme.MapButtonPressedColor : scheme.MapButtonUnpressedColor);
    if (pressed) {
        canvas.setStrokeColor(scheme.ButtonFocusedBorderColor);
        canvas.penWidth = 3;
    }
    canvas.drawRoundRect(face.left, face.top, face.right, face.bottom, c.topLeft, c.topRight, c.bottomRight,
                         c.bottomLeft, pressed);
    // A glyph without width would divide by zero below; the face alone is drawn then.
    if (glyph == nullptr || glyph->width <= 0) return;
    const int faceWidth = face.right - face.left + 1;
    // The height follows the glyph's proportions: on an unpressed face 100 wide, a 24 by 12 glyph
    // is drawn 60 by 30.
    const int w = faceWidth * (pressed ? 55 : 60) / 100;
    const int h = w * glyph->height / glyph->width;
    const int x = (face.left + face.right) / 2 - w / 2;
    const int y = (face.top + face.bottom) / 2 - h / 2;
    canvas.drawShape(*glyph, x, y, w, h, false, glyphAlpha);
}

}  // namespace korvel
