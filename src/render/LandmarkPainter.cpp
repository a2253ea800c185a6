/*
 * Draws the landmarks of a frame through the 3D layer. drawObjects3D() does nothing until
 * load3DObjects() has started the 3D renderer and a map renderer is set.
 */
#include "render/LandmarkPainter.h"

#include "mapdata/MapFile.h"
#include "render/Map3DFrame.h"

namespace korvel {

LandmarkPainter::LandmarkPainter(std::string_view fontFolder) : MapPainter(fontFolder) {}

LandmarkPainter::~LandmarkPainter() {
    if (ready_) {
        // The layer is emptied while the 3D renderer still runs.
        layer_.clear();
        Map3DObjects::shutdown3DRenderer();
    }
}

bool LandmarkPainter::load3DObjects(const std::vector<const MapFile*>& maps, std::string& error) {
    if (!Map3DObjects::init3DRenderer()) {
        Map3DObjects::shutdown3DRenderer();
        error = "no OpenGL ES 1.1 context (EGL, surfaceless Mesa) for the 3D landmarks";
        return false;
    }
    ready_ = true;
    for (const MapFile* map : maps) {
        uint32_t length = 0;
        // Offset 0 means the map has no such section.
        const uint32_t offset = map->findSection(Map3DObjects::kSectionId, &length);
        if (offset != 0 && layer_.loadSection(map->path(), offset) == 1) {
            loaded_ += int(layer_.objectCount(map->path()));
        }
    }
    return true;
}

void LandmarkPainter::drawObjects3D() {
    if (!ready_ || !mapRenderer_) {
        return;
    }
    // layer_ was built on the address of view_, so refilling view_ before renderFrame() hands it
    // the new frame.
    fillMap3DView(*mapRenderer_, pixels(), view_);
    layer_.renderFrame(nullptr);
}

}  // namespace korvel
