// A built-in vector shape drawn as large as its box allows at the shape's
// own aspect ratio, centred; in cached mode rendered once per size into a
// bitmap that is then blitted.
#pragma once

#include "graphics/image/Image.h"
#include "ui/UIElement.h"

#include <cstdint>

namespace korvel {

struct Shape;

class ShapeIconElement : public UIElement {
public:
    ShapeIconElement() = default;

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;

    const Shape* shape = nullptr;
    int32_t drawWidth = 0;
    int32_t drawHeight = 0;
    Image cache;
    bool cached = false;
    bool dirty = true;
    uint32_t fillColour = 0;
    bool ownColours = true;

private:
    void computeDrawSize();
    void applyColours(RasterCanvas& canvas) const;
};

}  // namespace korvel
