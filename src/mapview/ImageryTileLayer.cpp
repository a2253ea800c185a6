/*
 * Keeps a row-major grid of imagery tiles sized to the view and copies it into a 16-bit frame.
 * refreshGrid fills the grid once the layer is enabled; composeInto then reads it at the origin
 * that scrollGrid moves. The tiles-exist bit is set only after every cell holds a tile, so
 * composeInto dereferences cells without a null check.
 */
#include "mapview/ImageryTileLayer.h"

#include "core/Publications.h"
#include "datafile/PageCache.h"

#include <algorithm>
#include <mutex>

namespace korvel {

namespace {

// Rounds the view plus one and a half tiles up to whole tiles: a width of 480 gives 1119 / 256 = 4
// columns.
constexpr int kGridSlack = 639;

// The cache the layer installs when the program has none yet; it lives as
// long as the process.
void ensurePageCache() {
    std::lock_guard<std::mutex> guard(PageCache::lock());
    if (published().pageCache != nullptr) return;
    static PageCache own;
    published().pageCache = &own;
}

}  // namespace

ImageryTileLayer::ImageryTileLayer() {
    ensurePageCache();
}

ImageryTileLayer::~ImageryTileLayer() = default;

void ImageryTileLayer::setEnabled(bool on) {
    // Tiles already made stay, and composeInto still draws them.
    flags_ = on ? uint16_t(flags_ | kGridEnabled) : uint16_t(flags_ & ~kGridEnabled);
}

void ImageryTileLayer::dropTiles() {
    tiles_.clear();
    rows_ = columns_ = 0;
    flags_ &= uint16_t(~kTilesExist);
}

void ImageryTileLayer::refreshGrid(int width, int height, int offsetX, int offsetY, int pixelFormat) {
    if ((flags_ & kGridEnabled) == 0 || width <= 0 || height <= 0) return;
    const int columns = (width + kGridSlack) / ImageryTile::kSize;
    const int rows = (height + kGridSlack) / ImageryTile::kSize;
    viewWidth_ = width;
    viewHeight_ = height;
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    flags_ |= kGeometrySet;
    // pixelFormat_ keeps this tile format, not the frame's, so repeated refreshes for a 32-bit
    // frame keep their tiles.
    const int tileFormat = pixelFormat == kImageryRgb32 ? kImageryRgb24 : pixelFormat;
    // Tiles of another format cannot be carried over.
    if (tileFormat != pixelFormat_) tiles_.clear();
    pixelFormat_ = tileFormat;
    const size_t count = size_t(rows) * size_t(columns);
    // Tile indices run from 0 to count - 1, so the last may equal kMaxGridIndex.
    if (count > size_t(ImageryTile::kMaxGridIndex) + 1) {
        dropTiles();
        return;
    }
    tiles_.resize(count);
    rows_ = rows;
    columns_ = columns;
    for (size_t i = 0; i < count; ++i) {
        if (tiles_[i]) continue;
        tiles_[i] = ImageryTile::create(tileFormat, int(i));
        if (!tiles_[i]) {
            dropTiles();
            return;
        }
    }
    flags_ |= kTilesExist;
}

void ImageryTileLayer::scrollGrid(int dx, int dy) {
    originX_ += dx;
    originY_ += dy;
}

void ImageryTileLayer::composeInto(uint8_t* frame, int width, int height) const {
    const size_t bpp = size_t(pixelFormat_ & 7);
    if ((flags_ & kTilesExist) == 0 || frame == nullptr || bpp != 2) return;
    for (int row = 0; row < rows_; ++row) {
        const int top = originY_ + row * ImageryTile::kSize;
        for (int column = 0; column < columns_; ++column) {
            const int left = originX_ + column * ImageryTile::kSize;
            // With left = -100 and width 800, columns 100 to 255 of the tile land at frame column
            // 0.
            const int x0 = std::max(0, -left), x1 = std::min(ImageryTile::kSize, width - left);
            if (x1 <= x0) continue;
            const ImageryTile& source = *tile(row, column);
            for (int y = std::max(0, -top); y < ImageryTile::kSize && top + y < height; ++y) {
                source.copyRow(y, x0, x1 - x0, frame + (size_t(top + y) * size_t(width) + size_t(left + x0)) * bpp);
            }
        }
    }
}

}  // namespace korvel
