// The page button of the icon-grid menus: a page tab at the left or right
// edge with an arrow or a mark on it.
#pragma once

#include "ui/UIComponent.h"

#include <cstdint>

namespace korvel {

class PageButton : public UIComponent {
public:
    // 0 and 2 sit at the right edge, 1 and 3 at the left; 0 and 1 show an
    // arrow, 2 and 3 a mark.
    PageButton(int kind, int style);

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;

    const Rect& buttonRect() const { return button_; }
    int kind() const { return kind_; }

    // Wide: 90 % of the width, full height; Narrow: 60 % by 90 %.
    enum class Size { Wide, Narrow };
    Size size = Size::Wide;
    bool alternateArrow = false;
    uint32_t arrowColour;
    uint32_t outlineColour;

private:
    int kind_;
    int style_;
    Rect button_;
};

}  // namespace korvel
