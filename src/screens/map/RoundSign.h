// The round road sign over the map: a number in a red ring (the speed of a
// camera ahead), or its icon when it has no number (the sign of the
// country being driven in).
#pragma once

#include "ui/UIElement.h"

#include <cstdint>
#include <string>

namespace korvel {

struct Shape;

class RoundSign : public UIElement {
public:
    RoundSign();

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;
    // -1 empties the number, so that the icon shows.
    void setText(int value);
    const std::string& text() const { return text_; }
    // The road country's distinguishing sign, shown instead of the icon
    // while the text is empty; empty shows the icon.
    void setMark(std::string_view mark);
    const std::string& mark() const { return mark_; }

    int32_t centerX = 0, centerY = 0, radius = 0;
    int32_t fontSize = 10;
    // The icon, drawn in a square of 80 % of the diameter.
    const Shape* shape = nullptr;
    // The sign was shown for the road's country rather than for an alert.
    bool roadOwned = false;

private:
    void paintMark(RasterCanvas& canvas, int d);

    std::string text_;
    std::string mark_;
};

}  // namespace korvel
