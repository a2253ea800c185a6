/*
 * Attaching caches the renderer's current scheme and table pointers; attaching null clears all
 * three.
 */
#include "graphics/canvas/Canvas.h"

namespace korvel {

void Canvas::attachMapContext(MapContext* context) {
    mapContext_ = context;
    colourScheme_ = context ? context->currentScheme() : nullptr;
    lodTable_ = context ? context->currentLodTable() : nullptr;
}

}  // namespace korvel
