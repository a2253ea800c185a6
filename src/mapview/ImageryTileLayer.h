// The grid of aerial imagery tiles that covers the map view: enough 256-pixel
// tiles around the view for any position of the centre tile, sized again at
// every resize of the view, and laid onto the map frame at the grid origin.
#pragma once

#include "mapview/ImageryTile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korvel {

class ImageryTileLayer {
public:
    // Flag bits: tiles are fetched only when all three are set.
    static constexpr uint16_t kGridEnabled = 1, kGeometrySet = 2, kTilesExist = 4, kReady = 7;

    // Makes sure the process-wide page cache exists.
    ImageryTileLayer();
    virtual ~ImageryTileLayer();
    ImageryTileLayer(const ImageryTileLayer&) = delete;
    ImageryTileLayer& operator=(const ImageryTileLayer&) = delete;

    void setEnabled(bool on);
    // Sizes the grid for a view of width x height with the frame's pixel
    // format: (width + 639) / 256 columns and (height + 639) / 256 rows.
    // Tiles of a 32-bit frame are 24-bit. When a tile cannot be made, no
    // tile exists until the next refresh.
    void refreshGrid(int width, int height, int offsetX, int offsetY, int pixelFormat);
    // Moves the grid origin by (dx, dy) view pixels.
    void scrollGrid(int dx, int dy);
    // Lays the tiles onto a frame of the grid's 16-bit format (rows of
    // `width` pixels), clipped to the frame.
    void composeInto(uint8_t* frame, int width, int height) const;

    uint16_t flags() const { return flags_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int pixelFormat() const { return pixelFormat_; }
    int originX() const { return originX_; }
    int originY() const { return originY_; }
    ImageryTile* tile(int row, int column) const { return tiles_[size_t(row * columns_ + column)].get(); }
    size_t tileCount() const { return tiles_.size(); }

protected:
    void setOrigin(int x, int y) {
        originX_ = x;
        originY_ = y;
    }
    int offsetX() const { return offsetX_; }
    int offsetY() const { return offsetY_; }

private:
    void dropTiles();

    uint16_t flags_ = 0;
    int rows_ = 0, columns_ = 0;
    std::vector<std::unique_ptr<ImageryTile>> tiles_;
    int pixelFormat_ = kImageryRgb565;
    int viewWidth_ = 0, viewHeight_ = 0, offsetX_ = 0, offsetY_ = 0;
    int originX_ = 0, originY_ = 0;
};

}  // namespace korvel
