// One 256 x 256 tile bitmap of the aerial imagery grid. Its pixels live in
// pages of the process-wide page cache rather than in a heap buffer of their
// own, so the imagery shares one memory budget with the map data: pixel i
// lies in page i / pixelsPerPage at (i % pixelsPerPage) x bytesPerPixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvel {

// Pixel format codes of map frames and tiles; the low three bits give the
// bytes per pixel.
enum ImageryFormat : int {
    kImageryRgb24 = 19,
    kImageryRgb32 = 20,
    kImageryRgb565 = 34,
    kImageryBgr565 = 50,
};

// Page keys of imagery tiles: the grid index in the low 8 bits under this
// owner. Its low 9 bits lie above every map file id, so closing a map never
// forgets a page a tile still draws into.
constexpr uint32_t kImageryTileOwner = 0x700;

class ImageryTile {
public:
    static constexpr int kSize = 256;
    static constexpr int kMaxGridIndex = 255;

    // A tile of the format for grid cell `gridIndex` (0 to 255), filled with
    // the placeholder; null when a page cannot be had (none is then held).
    static std::unique_ptr<ImageryTile> create(int format, int gridIndex);
    ~ImageryTile();
    ImageryTile(const ImageryTile&) = delete;
    ImageryTile& operator=(const ImageryTile&) = delete;

    // The 8 x 8 grid of wheat lines on dark slate grey shown until a
    // photograph arrives.
    void fillPlaceholder();
    // Decodes a 256 x 256 JPEG (colour or grey) into the tile, turned by
    // `quarterTurns` clockwise quarter turns of the picture content (0 to 3,
    // the view with east, south or west up). False, with the tile unchanged,
    // for data that is not such a JPEG.
    bool decodeJpeg(const uint8_t* bytes, size_t length, int quarterTurns = 0);
    // The same for a JPEG held as a shared header and a tile body.
    bool decodeJoined(const uint8_t* header, size_t headerLength, const uint8_t* data, size_t dataLength,
                      int quarterTurns = 0);

    int format() const { return format_; }
    int gridIndex() const { return gridIndex_; }
    int bytesPerPixel() const { return format_ & 7; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    int pageSlot(int page) const { return pages_[size_t(page)].slot; }
    // The bytes of pixel (x, y).
    uint8_t* pixel(int x, int y) const;
    // Copies the pixels of row y, columns [x0, x0 + count), in the tile's
    // format into `out`.
    void copyRow(int y, int x0, int count, uint8_t* out) const;

private:
    struct Page {
        int slot = -1;
        uint8_t* data = nullptr;
    };
    ImageryTile(int format, int gridIndex);
    bool takePages();
    void releasePages();
    void writeRgb(const uint8_t* rgb, int quarterTurns);

    int format_;
    int gridIndex_;
    int pixelsPerPage_;
    std::vector<Page> pages_;
};

}  // namespace korvel
