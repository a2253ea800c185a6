// Elements that show one of several pictures over a saved background: the
// image strip (cached images) and the five-frame busy animation.
#pragma once

#include "ui/elements/BufferedElement.h"
#include "ui/elements/ShapeIconElement.h"

#include <array>
#include <vector>

namespace korvel {

class Image;

class ImageStripElement : public BufferedElement {
public:
    ImageStripElement();
    // Hands every image back to the image cache.
    ~ImageStripElement() override;
    void paint(RasterCanvas& canvas) override;

    // Cached images, taken by the owner and released by the strip.
    std::vector<Image*> images;
    int shown = 0;
    bool grey = false;
};

class BusyIndicator : public BufferedElement {
public:
    BusyIndicator();
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using BufferedElement::setBounds;
    // The next frame (0, 1, 2, 3, 4, then 0 again), repainted.
    void advance();
    // A square mark centred in `area`, a sixth of its shorter side and
    // never below 16 pixels.
    void placeCentred(const Rect& area);

    int frame = 0;

private:
    std::array<ShapeIconElement, 5> frames_;
};

}  // namespace korvel
