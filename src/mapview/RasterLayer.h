// The raster imagery layer: JPEG tiles cut in the UTM grid of one zone, found
// through the region index ("data.owi") of the card's "RasterData" folder.
// Keeps the zone, the imagery level for the map scale, the orientation of the
// imagery against the map (north up, turned in quarter turns with hysteresis,
// or freely rotated), the grid convergence and up to 40 tiles with their
// decoded images; lays the tiles out on the canvas and draws them. Driven by
// the map view's drawing pass only.
#pragma once

#include "geometry/MapOrientation.h"
#include "geometry/MapPoint.h"
#include "geometry/UtmProjection.h"
#include "graphics/image/Image.h"
#include "mapdata/RegionIndex.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class MapViewHost;
class RasterCanvas;

struct GridPoint {
    double easting = 0;
    double northing = 0;
};

// The view the layer covers: centre and size of the frame in pixels.
struct FrameGeometry {
    int cx = 0, cy = 0, width = 0, height = 0;
};

class RasterLayer {
public:
    static constexpr float kMaxScale = 30.0f;
    static constexpr int kMaxTiles = 40;
    static constexpr int kTileSize = 256;
    static constexpr uint16_t kSilver565 = 0xC618;

    RasterLayer(MapViewHost& host, RasterCanvas& canvas);
    ~RasterLayer();
    RasterLayer(const RasterLayer&) = delete;
    RasterLayer& operator=(const RasterLayer&) = delete;

    // Finds the data folder beside the maps folder, the hysteresis setting,
    // the region index and the zone file.
    void init();
    void readZoneConfig();
    static int32_t parseZoneCode(const std::string& text);
    // Writes "utmzone.cfg" from the first known region file of the folder;
    // false when none is known or the file cannot be made.
    bool writeDefaultZoneConfig();

    // True when the current tiles cover a view centred at (x, y) at this scale.
    bool update(int32_t x, int32_t y, float scale, int32_t heading);
    bool draw();
    void releaseTileImages();

    // Helpers, public for the map view and the tests.
    bool chooseLevel(float scale);
    void selectZoneForPosition(int32_t x, int32_t y);
    GridPoint projectPosition(int32_t x, int32_t y) const;
    static void rotatePoint(int32_t x, int32_t y, int32_t cx, int32_t cy, double angle, int32_t& outX, int32_t& outY);
    static float gridAngle(const GridPoint& a, const GridPoint& b);
    void computeConvergence();
    bool coversView(const RasterRect& rect, const GridPoint& centre);
    std::vector<RasterPoint> layoutTiles(const GridPoint& centre) const;
    // A turned layout puts tiles a few pixels off whole tiles from the first
    // one (rounding of the turned origins); they are moved onto the grid.
    static void snapToFirstTile(std::vector<RasterPoint>& positions);
    // Tile metres per pixel of the chosen level.
    double tileMetresPerPixel() const;

    void setFrame(const FrameGeometry& frame) { frame_ = frame; }
    const std::string& dataFolder() const { return dataFolder_; }
    int32_t zoneCode() const { return projection_.zoneCode(); }
    int tileCount() const { return static_cast<int>(tiles_.results.size()); }
    const Image* tileImage(int i) const { return images_[i].get(); }

    // Imagery state, read and set by the map view.
    float levelScale = 0;
    float maxScale = kMaxScale;
    float furtherScale = 21.6f;
    char level = '1';
    char previousLevel = ' ';
    int32_t previousMode = 6;
    bool rotationAllowed = false;  // "ROTATION=true"
    uint8_t roadLabels = 1;        // 0 after "SP=true": no road names over the imagery
    bool dataAvailable = false;
    int32_t automatic = 0;  // freely rotated near a maneuver
    int32_t heading = 0;
    int32_t convergence = 0;
    int32_t queries = 0;  // region index queries made
    MapOrientation orientation;

    // Turns imagery with the view: while a route is followed or the
    // vehicle moves, by 90-degree sectors of the heading (with hysteresis;
    // mode 4 stays north up), otherwise by the orientation's own mode. The
    // raster imagery and the aerial photographs share this rule.
    static void orientByHeading(MapOrientation& orientation, const MapViewHost& host, int32_t heading);

private:
    RasterRect queryRect(const GridPoint& centre, int32_t heading);
    bool queryTiles(const RasterRect& rect);

    MapViewHost& host_;
    RasterCanvas& canvas_;
    UtmProjection projection_;
    FrameGeometry frame_;
    TileSet tiles_;
    std::array<std::unique_ptr<Image>, kMaxTiles> images_;
    std::vector<uint8_t> header_;
    std::string dataFolder_;
    MapPoint last_{0, 0};
    std::string regionCode_;
    std::unique_ptr<Image> composition_;
    uint32_t cornerBits_ = 0;
};

}  // namespace korvel
