// What the 3D layer needs of a map frame: the renderer's view and the
// landmarks its drawing pass found, handed over as the layer's view record.
#pragma once

#include "graphics/3d/Map3DObjects.h"

namespace korvel {

class MapRenderer;

// Fills view from the renderer's last frame drawn into pixels.
void fillMap3DView(const MapRenderer& renderer, uint16_t* pixels, Map3DView& view);

}  // namespace korvel
