/*
 * Works out a triangle from the element's current bounds at each paint, so a move or resize needs
 * no stored points updated. The tip comes first, then the two base corners.
 */
#include "ui/elements/AlignedShapeElement.h"

#include "graphics/canvas/RasterCanvas.h"

namespace korvel {

std::array<PixelPoint, 3> AlignedShapeElement::arrowPoints() const {
    const Rect& b = bounds_;
    // Width and height shares keep their axes whatever the edge, so for Left and Right w is the
    // arrow's length, for Top and Bottom its base. A box from 0 to 99 with the default settings
    // gives the tip (10, 49) and base corners (40, 19) and (40, 79).
    const int w = (b.right - b.left + 1) * widthPercent / 100;
    const int h = (b.bottom - b.top + 1) * heightPercent / 100;
    const int midX = (b.left + b.right) / 2;
    const int midY = (b.top + b.bottom) / 2;
    switch (edge) {
        case Edge::Left:
            return {
                {{b.left + margin, midY}, {b.left + margin + w, midY - h / 2}, {b.left + margin + w, midY + h / 2}}};
        case Edge::Right:
            return {
                {{b.right - margin, midY}, {b.right - margin - w, midY + h / 2}, {b.right - margin - w, midY - h / 2}}};
        case Edge::Top:
            return {{{midX, b.top + margin}, {midX + w / 2, b.top + margin + h}, {midX - w / 2, b.top + margin + h}}};
        case Edge::Bottom:
            return {{{midX, b.bottom - margin},
                     {midX - w / 2, b.bottom - margin - h},
                     {midX + w / 2, b.bottom - margin - h}}};
    }
    return {};
}

void AlignedShapeElement::paint(RasterCanvas& canvas) {
    const std::array<PixelPoint, 3> points = arrowPoints();
    // The canvas is shared, so its pen width is put back afterwards.
    const int32_t pen = canvas.penWidth;
    canvas.setFillColor(fillColour);
    canvas.setStrokeColor(hasFlag(kFlagPressed) ? pressedBorderColour : borderColour);
    canvas.penWidth = 2;
    canvas.drawPolygon(points.data(), int(points.size()));
    canvas.penWidth = pen;
}

}  // namespace korvel
