/*
 * Holds a tile's pixels in page cache pages and fills them with a placeholder or a decoded JPEG.
 * create takes the pages, all or none, and paints the placeholder; the destructor gives them back.
 * A JPEG is decoded into a separate picture and checked before writeRgb turns it and stores it
 * through pixel(), so bad data leaves the old content standing. Taking and releasing pages happens
 * under the page cache lock, while pixel access does not take it.
 */
#include "mapview/ImageryTile.h"

#include "core/Publications.h"
#include "datafile/PageCache.h"
#include "graphics/image/Image.h"

#include <cstring>
#include <mutex>
#include <new>

namespace korvel {

namespace {

constexpr int kPixels = ImageryTile::kSize * ImageryTile::kSize;
constexpr uint8_t kWheat[3] = {245, 222, 179};
constexpr uint8_t kSlate[3] = {47, 79, 79};

// The source pixel of turned pixel (x, y): the content turned by quarter
// turns so that east (1), south (2) or west (3) of the north-up picture is up.
int sourceIndex(int x, int y, int quarterTurns) {
    constexpr int last = ImageryTile::kSize - 1;
    // With one turn, the top-left pixel (0, 0) comes from row 0, column 255, the north-east
    // corner, and (255, 0) from the south-east one, so the east edge is on top. The mask lets 4
    // count as 0.
    switch (quarterTurns & 3) {
        case 1:
            return x * ImageryTile::kSize + (last - y);
        case 2:
            return (last - y) * ImageryTile::kSize + (last - x);
        case 3:
            return (last - x) * ImageryTile::kSize + y;
        default:
            return y * ImageryTile::kSize + x;
    }
}

// Writes one colour in the tile's format; false for a format without a
// conversion (nothing written).
bool storeColour(int format, const uint8_t* rgb, uint8_t* out) {
    switch (format) {
        case kImageryRgb24:
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
            return true;
        case kImageryRgb32: {
            // The word is 0x00RRGGBB in the host's byte order, so a little-endian machine holds
            // blue first in memory.
            const uint32_t word = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
            std::memcpy(out, &word, 4);
            return true;
        }
        case kImageryRgb565: {
            // Drops the low 3, 2 and 3 bits: wheat (245, 222, 179) becomes 30, 55 and 22, packed
            // as 0xF6F6.
            const uint16_t word = uint16_t((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | (rgb[2] >> 3));
            std::memcpy(out, &word, 2);
            return true;
        }
        case kImageryBgr565: {
            // Blue takes the top bits here, so the same wheat is packed as 0xB6FE.
            const uint16_t word = uint16_t((rgb[2] >> 3) << 11 | (rgb[1] >> 2) << 5 | (rgb[0] >> 3));
            std::memcpy(out, &word, 2);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// The division needs a format with non-zero low three bits, which create checks before
// constructing. Bytes left over at a page's end stay unused, so no pixel straddles two pages.
ImageryTile::ImageryTile(int format, int gridIndex)
    : format_(format), gridIndex_(gridIndex), pixelsPerPage_(int(kPageSize) / (format & 7)) {}

std::unique_ptr<ImageryTile> ImageryTile::create(int format, int gridIndex) {
    if ((format & 7) == 0 || gridIndex < 0 || gridIndex > kMaxGridIndex) return nullptr;
    std::unique_ptr<ImageryTile> tile(new (std::nothrow) ImageryTile(format, gridIndex));
    // After a failed takePages the page list is empty, so the destructor releases nothing twice.
    if (!tile || !tile->takePages()) return nullptr;
    tile->fillPlaceholder();
    return tile;
}

ImageryTile::~ImageryTile() {
    releasePages();
}

bool ImageryTile::takePages() {
    PageCache* cache = published().pageCache;
    if (cache == nullptr) return false;
    // Rounds up so that the last, partly filled page is counted: at 1000 pixels a page, (65535 +
    // 1000) / 1000 gives 66.
    const int count = (kPixels - 1 + pixelsPerPage_) / pixelsPerPage_;
    pages_.reserve(32);
    std::lock_guard<std::mutex> guard(PageCache::lock());
    for (int k = 0; k < count; ++k) {
        // The parts are joined by OR and so must not share bits; cell 5 has key 0x705 for its
        // first page.
        const uint32_t key = kImageryTileOwner | uint32_t(gridIndex_) | uint32_t(k) * kPageSize;
        Page page;
        page.slot = cache->allocate(key, &page.data);
        if (page.slot < 0) {
            // The pages already taken are given back under the same lock, so a tile never keeps a
            // partial set.
            for (const Page& taken : pages_) cache->release(taken.slot);
            pages_.clear();
            return false;
        }
        // The reference is added before the lock is let go, so no other holder of the lock sees
        // the page without it.
        cache->addReference(page.slot);
        pages_.push_back(page);
    }
    return true;
}

void ImageryTile::releasePages() {
    PageCache* cache = published().pageCache;
    if (cache == nullptr || pages_.empty()) return;
    std::lock_guard<std::mutex> guard(PageCache::lock());
    for (const Page& page : pages_) cache->release(page.slot);
    pages_.clear();
}

uint8_t* ImageryTile::pixel(int x, int y) const {
    // Coordinates are not checked here; both must be within 0 to 255.
    const int i = y * kSize + x;
    return pages_[size_t(i / pixelsPerPage_)].data + size_t(i % pixelsPerPage_) * size_t(bytesPerPixel());
}

void ImageryTile::copyRow(int y, int x0, int count, uint8_t* out) const {
    const size_t bpp = size_t(bytesPerPixel());
    // x0 + count must not exceed 256, or the copy runs on into the next row. At 1000 pixels a
    // page, row 3 starts at pixel 768 and is copied as 232 pixels from page 0 and 24 from page 1.
    int i = y * kSize + x0;
    while (count > 0) {
        // A row may cross a page boundary: copy page by page.
        const int inPage = std::min(count, pixelsPerPage_ - i % pixelsPerPage_);
        std::memcpy(out, pages_[size_t(i / pixelsPerPage_)].data + size_t(i % pixelsPerPage_) * bpp,
                    size_t(inPage) * bpp);
        out += size_t(inPage) * bpp;
        i += inPage;
        count -= inPage;
    }
}

void ImageryTile::fillPlaceholder() {
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Lines fall on columns and rows 7, 15 and so on up to 255, so the pattern continues
            // evenly into the neighbouring tiles.
            storeColour(format_, x % 8 == 7 || y % 8 == 7 ? kWheat : kSlate, pixel(x, y));
        }
    }
}

void ImageryTile::writeRgb(const uint8_t* rgb, int quarterTurns) {
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The format is the same for every pixel, so an unsupported one stops at the first and
            // leaves the tile untouched.
            if (!storeColour(format_, rgb + size_t(sourceIndex(x, y, quarterTurns)) * 3, pixel(x, y))) return;
        }
    }
}

bool ImageryTile::decodeJpeg(const uint8_t* bytes, size_t length, int quarterTurns) {
    return decodeJoined(nullptr, 0, bytes, length, quarterTurns);
}

bool ImageryTile::decodeJoined(const uint8_t* header, size_t headerLength, const uint8_t* data, size_t dataLength,
                               int quarterTurns) {
    // The decoder always answers RGB24 (a grey picture's value in all three
    // channels), so every row read here holds three bytes per pixel.
    Image picture;
    if (!decodeJpegTile(picture, header, headerLength, data, dataLength, kSize, kSize)) return false;
    // writeRgb reads up to source pixel 65535, which starts at byte 196605, so anything but a full
    // 256 x 256 RGB24 picture must be turned away here.
    if (picture.width != kSize || picture.height != kSize || !picture.rgb24 || !picture.pixels) return false;
    writeRgb(picture.pixels.get(), quarterTurns);
    return true;
}

}  // namespace korvel
