// A map painter whose 3D stage draws the landmarks of the frame through the
// map's 3D layer (Mesa's off-screen OpenGL ES on Linux).
#pragma once

#include "graphics/3d/Map3DObjects.h"
#include "render/MapPainter.h"

#include <string>
#include <vector>

namespace korvel {

class MapFile;

class LandmarkPainter : public MapPainter {
public:
    explicit LandmarkPainter(std::string_view fontFolder);
    ~LandmarkPainter() override;

    // Starts the 3D renderer and loads the 3D objects of the maps; false
    // with a message when no GL context can be made. Maps without 3D
    // objects are no error.
    bool load3DObjects(const std::vector<const MapFile*>& maps, std::string& error);
    void setMapRenderer(const MapRenderer* renderer) {
        mapRenderer_ = renderer;
        setRenderer(renderer);
    }
    void drawObjects3D() override;
    int landmarksLoaded() const { return loaded_; }
    Map3DObjects& layer() { return layer_; }

private:
    const MapRenderer* mapRenderer_ = nullptr;
    Map3DView view_;
    Map3DObjects layer_{&view_};
    bool ready_ = false;
    int loaded_ = 0;
};

}  // namespace korvel
