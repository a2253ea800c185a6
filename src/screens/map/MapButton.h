// A translucent rounded button with a vector glyph, placed over the map.
#pragma once

#include "ui/UIElement.h"

#include <array>
#include <cstdint>

namespace korvel {

struct Shape;

class MapButton : public UIElement {
public:
    MapButton() = default;
    void paint(RasterCanvas& canvas) override;

    int cornerStyle = 8;
    int cornerRadius = -1;
    std::array<const Shape*, 6> shapes{};
    int index = 0;
    // 1.0 while the button is enabled; the hold buttons dim to 0.3.
    float opacity = 1.0f;
};

}  // namespace korvel
