// The position symbol over the map: an arrow along the heading that grows
// shorter and wider with speed, split into a left and a right half in two
// colours with a shadow below, flat (kind 2) or for the perspective map
// (kinds 3 and 4).
#pragma once

#include "graphics/canvas/Canvas.h"
#include "ui/UIElement.h"

#include <array>
#include <cstdint>

namespace korvel {

class GpsArrow : public UIElement {
public:
    GpsArrow();

    void setHeading(int degrees);
    void setSpeed(int32_t value);
    void setSizeFactor(float factor);
    void setPosition(int32_t px, int32_t py);
    // Kinds below 2 or above 4 draw nothing.
    void setKind(int32_t value) { kind = value; }
    void buildShape();
    void paint(RasterCanvas& canvas) override;

    // Tip, back left, notch, back right.
    std::array<PixelPoint, 4> outline{};
    std::array<PixelPoint, 3> leftHalf{}, rightHalf{};
    std::array<PixelPoint, 4> shadow{};
    double heading = 0;
    int32_t x = 0, y = 0;
    int32_t kind = 0;
    float sizeFactor = 1.0f;
    int32_t speed = 0;
    int32_t shadowOffset = 0;
};

}  // namespace korvel
