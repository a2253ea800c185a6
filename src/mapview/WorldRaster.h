// The world overview raster: pre-rendered JPEG tiles of the whole world at
// seven levels, read from the data folder's "WRaster.zbi" (its tile layout is
// worldraster in mapdata/MapCodes.h), composed into one picture for the view
// and drawn under the map when the view is zoomed out beyond the vector maps.
// Used by the map view's drawing pass only.
#pragma once

#include "datafile/ZbiArchive.h"
#include "graphics/image/Image.h"
#include "mapdata/MapCodes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace korvel {

class RasterCanvas;

class WorldRaster {
public:
    static constexpr int kSlotsPerLevel = 30;

    WorldRaster() = default;
    ~WorldRaster();
    WorldRaster(const WorldRaster&) = delete;
    WorldRaster& operator=(const WorldRaster&) = delete;

    // Opens the archive; the result is kept as the archive-available flag.
    bool openArchive(std::string_view path);
    bool archiveAvailable() const { return archiveAvailable_; }
    bool error() const { return error_; }
    int currentLevel() const { return currentLevel_; }

    // Draws the raster for a view of width x height pixels around (cx, cy)
    // at `scale` world units per pixel. `force` chooses the level afresh.
    void draw(int32_t cx, int32_t cy, int width, int height, float scale, RasterCanvas& canvas, bool force);
    static int levelForScale(float scale);
    void releaseAll();

    // Cache operations on the 30 slots of one level.
    Image* findTile(int level, int row, int column) const;
    bool insertTile(std::unique_ptr<Image>& image, int row, int column, int level);
    void markTileUsed(const Image* image, int level);
    void clearUsedFlags(int level);
    void evictUnused(int level);
    void evictOutside(int level, int firstRow, int lastRow, int firstColumn, int lastColumn);
    void clearLevel(int level);
    int cachedTiles(int level) const;

    const Image* composition() const { return composition_.get(); }
    const Image* output() const { return output_.get(); }

private:
    struct TileSlot {
        std::unique_ptr<Image> image;
        int32_t row = 0;
        int32_t column = 0;
        bool used = false;
    };

    int levelForDraw(float scale, bool force);
    // A fresh opaque RGB24 image of the size unless `image` has it already;
    // false (error flag set) when the buffer cannot be had.
    bool ensureImage(std::unique_ptr<Image>& image, int width, int height);
    std::unique_ptr<Image> loadTile(int level, int row, int column);

    std::array<std::array<TileSlot, kSlotsPerLevel>, worldraster::kLevels> cache_;
    ZbiArchive archive_;
    bool archiveAvailable_ = false;
    std::unique_ptr<Image> composition_;
    std::unique_ptr<Image> output_;
    int currentLevel_ = -1;
    bool error_ = false;
};

}  // namespace korvel
