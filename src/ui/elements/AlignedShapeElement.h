// A touch button that shows an arrow against one edge of its box: a
// triangle of a given share of the box, a set distance from that edge,
// filled translucent and outlined in one colour while released and another
// while pressed. Its whole box takes the touch.
#pragma once

#include "graphics/canvas/Canvas.h"
#include "ui/UIElement.h"

#include <array>
#include <cstdint>

namespace korvel {

class AlignedShapeElement : public UIElement {
public:
    // The way the arrow points, which is also the edge it is placed against.
    enum class Edge { Left, Right, Top, Bottom };

    AlignedShapeElement() = default;

    const char* getClassName() const override { return "AlignedShapeElement"; }
    void paint(RasterCanvas& canvas) override;

    // The arrow's corners for the element's current bounds.
    std::array<PixelPoint, 3> arrowPoints() const;

    Edge edge = Edge::Left;
    int widthPercent = 30;
    int heightPercent = 60;
    int margin = 10;
    uint32_t fillColour = 0x80FFFFFF;
    uint32_t borderColour = 0xFF949494;
    uint32_t pressedBorderColour = 0xFF63C740;
};

}  // namespace korvel
