/*
 * Copies the renderer's projection, landmarks and ids into the view, replacing the lists of the
 * frame before. The pixels are passed on as a pointer, so the buffer must outlive the view's use.
 */
#include "render/Map3DFrame.h"

#include "render/MapRenderer.h"

namespace korvel {

void fillMap3DView(const MapRenderer& renderer, uint16_t* pixels, Map3DView& view) {
    const ViewProjection& p = renderer.projection();
    view.pixels = pixels;
    view.width = p.width;
    view.height = p.height;
    view.centreX = p.centre.x;
    view.centreY = p.centre.y;
    view.scale = p.scale;
    view.anchorX = p.anchorX;
    view.anchorY = p.anchorY;
    // Values from kNoRotation upwards mark an unturned view.
    view.rotation = p.rotation >= ViewProjection::kNoRotation ? 0 : p.rotation;
    view.tilt = p.tilt;
    view.depth = p.eyeDepth;
    view.shiftX = p.screenShiftX;
    view.shiftY = p.screenShiftY;
    view.latitudeScale = p.latitudeScale;
    view.order.clear();
    for (int i = 0; i < renderer.landmarkCount; ++i) {
        const LandmarkRecord& r = renderer.landmarks[std::size_t(i)];
        // The index i leads from an entry back to its landmark record.
        view.order.push_back({r.id, i, r.pickRed, r.pickGreen, r.pickBlue});
    }
    view.frameIds.assign(renderer.landmarkIds.begin(), renderer.landmarkIds.begin() + renderer.landmarksRead);
}

}  // namespace korvel
