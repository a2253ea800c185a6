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
};

}  // namespace korvel
