/*
 * Draws the world picture for a zoomed-out view: JPEG tiles from an archive are stitched into a
 * composition at the level's own resolution, which is then scaled to the view and put on the
 * canvas. A draw settles on one level, drops the cached tiles of the others and loads the tiles it
 * lacks into that level's fixed slots. The slots' used flags are cleared before the tile loop, set
 * as tiles are found or inserted, and decide what is evicted at the end. The error flag, once set,
 * is not cleared here.
 */
#include "mapview/WorldRaster.h"

#include "datafile/ZbiEntryStream.h"
#include "graphics/canvas/RasterCanvas.h"

#include <cmath>

namespace korvel {

using worldraster::kLevels;
using worldraster::kThresholds;
using worldraster::kTileSize;
using worldraster::kWorldHalfHeight;
using worldraster::kWorldHalfWidth;
using worldraster::kWorldWidths;

WorldRaster::~WorldRaster() {
    for (int level = 0; level < kLevels; ++level) clearLevel(level);
    archive_.close();
}

bool WorldRaster::openArchive(std::string_view path) {
    archiveAvailable_ = archive_.open(path);
    return archiveAvailable_;
}

// Scans from the highest level down and takes the first whose threshold lies below the scale,
// which relies on thresholds that rise with the level. A scale equal to a threshold falls to a
// lower level; -1 means that it exceeds none.
int WorldRaster::levelForScale(float scale) {
    for (int level = kLevels - 1; level >= 0; --level)
        if (scale > kThresholds[level]) return level;
    return -1;
}

Image* WorldRaster::findTile(int level, int row, int column) const {
    for (const TileSlot& slot : cache_[level])
        if (slot.image && slot.row == row && slot.column == column) return slot.image.get();
    return nullptr;
}

// Takes ownership only on success; when the level is full, `image` stays with the caller.
// Duplicates are not looked for, so findTile comes first.
bool WorldRaster::insertTile(std::unique_ptr<Image>& image, int row, int column, int level) {
    for (TileSlot& slot : cache_[level]) {
        if (slot.image) continue;
        slot.image = std::move(image);
        slot.row = row;
        slot.column = column;
        slot.used = true;
        return true;
    }
    return false;
}

void WorldRaster::markTileUsed(const Image* image, int level) {
    for (TileSlot& slot : cache_[level])
        if (slot.image.get() == image) slot.used = true;
}

void WorldRaster::clearUsedFlags(int level) {
    for (TileSlot& slot : cache_[level]) slot.used = false;
}

void WorldRaster::evictUnused(int level) {
    for (TileSlot& slot : cache_[level])
        if (!slot.used) slot.image.reset();
}

void WorldRaster::evictOutside(int level, int firstRow, int lastRow, int firstColumn, int lastColumn) {
    for (TileSlot& slot : cache_[level]) {
        if (slot.row < firstRow || slot.row > lastRow || slot.column < firstColumn || slot.column > lastColumn) {
            slot.image.reset();
            slot.used = false;
        }
    }
}

void WorldRaster::clearLevel(int level) {
    for (TileSlot& slot : cache_[level]) {
        slot.image.reset();
        slot.used = false;
    }
}

int WorldRaster::cachedTiles(int level) const {
    int count = 0;
    for (const TileSlot& slot : cache_[level]) count += slot.image ? 1 : 0;
    return count;
}

// Frees pictures only: the archive stays open and the current level is kept, so a later draw
// reloads what it needs.
void WorldRaster::releaseAll() {
    for (int level = 0; level < kLevels; ++level) clearLevel(level);
    composition_.reset();
    output_.reset();
}

// A forced choice that finds no level returns -1 but leaves the kept level as it was. Without
// force, zooming in keeps the current level, whose picture is then enlarged.
int WorldRaster::levelForDraw(float scale, bool force) {
    if (currentLevel_ == -1 || force) {
        const int level = levelForScale(scale);
        if (level >= 0) currentLevel_ = level;
        return level;
    }
    // Zoomed out beyond the kept level: the coarsest level covers the view
    // until a forced draw chooses again.
    return levelForScale(scale) > currentLevel_ ? kLevels - 1 : currentLevel_;
}

bool WorldRaster::ensureImage(std::unique_ptr<Image>& image, int width, int height) {
    if (image && image->pixels && image->width == width && image->height == height) return true;
    image = std::make_unique<Image>();
    image->allocate({width, height}, true, true);
    if (!image->pixels) {
        image.reset();
        error_ = true;
        return false;
    }
    return true;
}

std::unique_ptr<Image> WorldRaster::loadTile(int level, int row, int column) {
    auto tile = std::make_unique<Image>();
    ZbiEntryStream stream;
    if (stream.openEntry(archive_, worldraster::tileEntryName(level, worldraster::tileNumber(level, row, column))))
        tile->decodeJpeg(stream, 0, 0);
    // A failed open and a failed decode both end here, since neither leaves RGB24 pixels in the
    // new image.
    if (!tile->pixels || !tile->rgb24) return nullptr;
    return tile;
}

void WorldRaster::draw(int32_t cx, int32_t cy, int width, int height, float scale, RasterCanvas& canvas, bool force) {
    // Keep the view inside the world; the second test may override the first.
    const double halfX = double(width / 2) * scale, halfY = double(height / 2) * scale;
    // If the view is larger than the world, the west and south edges win: with a half width of 100
    // and halfX 150, x goes from 0 to -50 and then to 50, which puts the left edge at -100.
    double x = cx, y = cy;
    if (x + halfX > kWorldHalfWidth) x = kWorldHalfWidth - halfX;
    if (x - halfX < -kWorldHalfWidth) x = halfX - kWorldHalfWidth;
    if (y + halfY > kWorldHalfHeight) y = kWorldHalfHeight - halfY;
    if (y - halfY < -kWorldHalfHeight) y = halfY - kWorldHalfHeight;
    cx = static_cast<int32_t>(x);
    cy = static_cast<int32_t>(y);

    const int level = levelForDraw(scale, force);
    if (level < 0) return;
    for (int other = 0; other < kLevels; ++other)
        if (other != level) clearLevel(other);

    const float t = kThresholds[level];
    // The composition has one pixel per tile pixel, so its size is the view's times scale /
    // threshold: at 1.5 times the threshold, an 800-pixel view needs 1200 pixels.
    const double ratio = static_cast<float>(scale / t);
    const int cw = static_cast<int>(width * ratio), ch = static_cast<int>(height * ratio);
    if (cw <= 0 || ch <= 0) return;
    if (!ensureImage(composition_, cw, ch)) return;

    const int worldWidth = kWorldWidths[level];
    const int left = static_cast<int>(static_cast<float>(static_cast<int64_t>(cx - cw * 0.5 * t)) / t) + worldWidth / 2;
    // Rows count down from the north edge while cy grows northwards. The raster is half as high as
    // wide, so the equator lies at a quarter of the width: for width 1024, cy 0 and ch 200, top is
    // 256 - 100 = 156.
    const int top = worldWidth / 4 - static_cast<int>(static_cast<float>(static_cast<int64_t>(ch * 0.5 * t + cy)) / t);
    // The end values are exclusive: left 300 and cw 500 give c0 = 1 and c1 = 4, so columns 1 to 3
    // are drawn.
    const int c0 = left / kTileSize, c1 = static_cast<int>((left + cw) / double(kTileSize) + 1);
    const int r0 = top / kTileSize, r1 = static_cast<int>((top + ch) / double(kTileSize) + 1);

    // evictOutside keeps its bounds, so tiles in row r1 or column c1 survive this call; they are
    // not marked as used and go in evictUnused.
    evictOutside(level, r0, r1, c0, c1);
    clearUsedFlags(level);
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
            Image* tile = findTile(level, r, c);
            std::unique_ptr<Image> loaded;
            if (tile) {
                markTileUsed(tile, level);
            } else {
                loaded = loadTile(level, r, c);
                if (!loaded) {
                    error_ = true;
                    return;
                }
                // Taken before insertTile moves the pointer away; the image itself stays where it
                // is, whether a slot or `loaded` owns it.
                tile = loaded.get();
                // A full level still draws: the surplus tile goes after its copy.
                insertTile(loaded, r, c, level);
            }
            composition_->blitRgb(tile, c * kTileSize - left, r * kTileSize - top);
        }
    }

    if (!ensureImage(output_, width, height)) return;
    composition_->scaled(width, height, output_.get());
    canvas.drawImage(*output_, 0, 0);
    evictUnused(level);
}

}  // namespace korvel
