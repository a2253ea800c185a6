// Aerial photographs under the map: Web-Mercator tiles at four detail levels
// from an imagery store, decoded into the tile grid around the view centre
// and turned with the view (north, east, south or west up). A grid whose
// centre tile, level and orientation are unchanged is not decoded again;
// only its origin moves. Runs on the map drawing thread.
#pragma once

#include "geometry/MapOrientation.h"
#include "mapview/ImageryStore.h"
#include "mapview/ImageryTileLayer.h"

#include <cstdint>
#include <vector>

namespace korvel {

class AerialImageryLayer : public ImageryTileLayer {
public:
    static constexpr float kMaxScale = 30.0f;
    static constexpr double kLevelBase = 0.0031490235;

    explicit AerialImageryLayer(ImageryStore& store) : store_(store) {}

    // Chooses the level for the scale (world units per pixel) and the
    // orientation for the heading, and fetches the grid; true when the grid
    // shows imagery for the position.
    bool draw(int32_t longitude, int32_t latitude, float scale, int32_t heading);
    // True when the position is the one last drawn (the grid is then laid
    // again at its origin); otherwise prints how far it lies off.
    bool checkPosition(int32_t longitude, int32_t latitude);

    // The level for a scale at a latitude: false above every level's range.
    bool chooseLevel(float scale, int32_t latitude);
    // Sets the letter and rotation of the orientation mode for the heading.
    void orient(int32_t heading);
    // The grid for the position at the chosen level and orientation.
    bool fetchGrid(int32_t latitude, int32_t longitude);

    // Tiles per world side at a level: 2^18 at "1" down to 2^15 at "4".
    static int64_t tilesPerSide(char level);
    // The centre cell's index along one axis for `count` cells and the
    // position's offset inside the centre tile.
    static int centreCell(int count, int offset);

    MapOrientation orientation;
    char level = '1';
    float levelScale = 0;
    char lastLevel = ' ';
    int32_t lastMode = -1;
    bool gridCurrent = false;
    int32_t centreColumn = -1, centreRow = -1;
    int centreCellColumn = 0, centreCellRow = 0;
    int32_t lastLongitude = 0, lastLatitude = 0;

private:
    bool fetchAndDecode(ImageryTile& tile, int32_t column, int32_t row);
    int quarterTurns() const;

    ImageryStore& store_;
    std::vector<uint8_t> header_, data_;
};

}  // namespace korvel
