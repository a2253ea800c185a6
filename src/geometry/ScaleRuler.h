// The round distances a map ruler shows: for a ruler of a given width at a
// map scale, the largest round distance (metric, or yards and miles) that
// three quarters of the width hold. The map screen's scale bar draws the
// choice; the map drawing takes its distance as the zoom level that decides
// which favourites and categories are shown.
#pragma once

#include <cstdint>

namespace korvel {

struct RulerChoice {
    // The bar's length in pixels and the metres it spans at the scale.
    int32_t barMax = 0;
    float maxDistance = 0;
    // The round distance in metres, and as the bar writes it.
    float roundDistance = 0;
    int32_t value = 0;
    const char* unit = "";
};

// From the largest round distance down, the first the bar holds; below the
// smallest the smallest (the ruler may then outgrow its bar), above the
// largest the largest. `scale` is in world units per pixel.
RulerChoice chooseRuler(int32_t width, float scale, bool metric);

}  // namespace korvel
