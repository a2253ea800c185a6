// The map's ruler: a round distance in metric or imperial units drawn as
// four alternating segments, the rest of its room translucent, with the
// half and the full distance written above it.
#pragma once

#include "ui/elements/BufferedElement.h"

#include <cstdint>
#include <string>

namespace korvel {

class ScaleBar : public BufferedElement {
public:
    // Chooses the round distance for the scale and the element's width.
    void layout();
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    // The round distance in metres the bar would show at the scale.
    int32_t roundDistanceFor(float atScale) const;
    // The bar's width in pixels and whether it measures in metric units:
    // what the map drawing needs to make the bar's choice itself.
    int32_t width() const;
    static bool metric();
    void paint(RasterCanvas& canvas) override;

    // World units per pixel, set by the map pane before each layout.
    float scale = 1.0f;
    int32_t barMax = 0;
    float maxDistance = 0;
    float roundDistance = 0;
    std::string halfLabel, fullLabel;

private:
    void paintSegments(RasterCanvas& canvas, int length);
    void paintLabels(RasterCanvas& canvas, int length);
};

}  // namespace korvel
