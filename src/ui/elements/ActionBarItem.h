// An item of the map screen's action bar: a vector icon inset a little
// from the item's edges, with a pressed-look frame behind it.
#pragma once

#include "ui/UIComponent.h"
#include "ui/elements/ShapeIconElement.h"

#include <cstdint>

namespace korvel {

class ActionBarItem : public UIComponent {
public:
    static constexpr uint8_t kRoundedFrame = 0x2;

    ActionBarItem();
    ~ActionBarItem() override;

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    // Draws the pressed frame only while the item is pressed.
    void paintBackground(RasterCanvas& canvas) override;

    // The inner part is not touchable: the item receives the pen.
    UIComponent inner;
    ShapeIconElement icon;
    uint8_t frameFlags = 0;
    uint16_t cornerRadius = 0;
};

}  // namespace korvel
