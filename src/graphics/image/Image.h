// The decoded bitmap: every icon, POI symbol and raster tile is an Image
// before it reaches a canvas. Pixels are RGB24 (bytes R, G, B) or 32-bit
// (bytes B, G, R, A, the little-endian word 0xAARRGGBB), rows top to bottom
// without gaps. Decoders refuse pictures beyond kMaxPixels before they
// allocate anything, so a hostile file cannot exhaust memory.
#pragma once

#include "graphics/util/ShortString.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace korvel {

class File;

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};
// Pixel blocks come from malloc so that the decoders can own them across
// the longjmp of libpng and libjpeg without a C++ destructor in between.
using PixelBuffer = std::unique_ptr<uint8_t[], FreeDeleter>;

struct ImageSize {
    int32_t width = 0;
    int32_t height = 0;
};

class Image {
public:
    // Largest picture any decoder produces (width x height).
    static constexpr uint64_t kMaxPixels = 4096ull * 4096ull;
    // Largest JPEG header size accepted; a larger one may still be decoded
    // when the scale denominator brings its output under kMaxPixels.
    static constexpr uint64_t kMaxJpegSourcePixels = 16 * kMaxPixels;

    Image() = default;
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A new image loaded from the file; empty when the load failed.
    static std::unique_ptr<Image> loadPath(std::string_view path);

    // Empty state without freeing anything (the buffers were handed away).
    void reset();
    // Frees every buffer and returns to the empty state.
    void clear();
    void setName(const char* text);
    // Zero-filled buffer of size.width x size.height pixels; the image stays
    // empty (null pixels) when the size is refused or memory runs out.
    void allocate(ImageSize size, bool rgb24, bool opaque);

    // Copies an RGB24 source into this RGB24 image at (x, y), clipped.
    bool blitRgb(const Image* source, int x, int y);
    // Rotates an RGB24 image about (cx, cy) into the back buffer over the
    // window [x0, x1) x [y0, y1), then exchanges pixels and back buffer.
    bool rotate(int angle, int cx, int cy, int x0, int y0, int x1, int y1);
    // Resampled copies at w x h; into `destination` when given (it must hold
    // a w x h buffer of the same format), else into a new image the caller owns.
    Image* scaleRgb(int w, int h, Image* destination) const;
    Image* scaleRgba(int w, int h, Image* destination) const;
    Image* scaled(int w, int h, Image* destination) const;

    // PNG or JPEG by the extension; the limits refuse larger pictures when
    // both are non-zero. Counts one reference on success.
    bool loadFile(std::string_view path, int maxW, int maxH);
    bool loadPngFile(std::string_view path, int maxW, int maxH);
    bool decodePng(File& stream);
    bool decodeJpeg(File& stream, int maxW, int maxH);

    int32_t width = 0;
    int32_t height = 0;
    uint32_t jpegScaleDenom = 1;
    uint8_t opaque = 0;
    uint8_t grey = 0;
    uint8_t rgb24 = 0;
    ShortString name;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    uint32_t pngColorType = 0;
    uint32_t pngBitDepth = 0;
    PixelBuffer pixels;
    PixelBuffer backBuffer;
    uint32_t refCount = 0;
    uint8_t pinned = 0;

    int bytesPerPixel() const { return rgb24 ? 3 : 4; }
    uint64_t byteSize() const { return uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel()); }
    // Why the last decode failed ("" after a success).
    const std::string& lastError() const { return error_; }

private:
    bool decodePngFrom(File& stream, int maxW, int maxH, bool keepBitDepth);
    bool fail(std::string message);
    void setEmptyFields();

    std::string error_;
};

// Decodes a JPEG held in two pieces (a shared header block and a tile's
// data) into RGB24; the image is unchanged on failure.
// Pictures wider than maxW or higher than maxH are refused when both are set.
bool decodeJpegTile(Image& image, const uint8_t* header, size_t headerLength, const uint8_t* data, size_t dataLength,
                    int maxW = 0, int maxH = 0);

// Pixel sizes without decoding; both outputs 0 on failure.
bool getPngFileSize(std::string_view path, int& width, int& height);
bool getJpegFileSize(std::string_view path, int& width, int& height);
bool getImageFileSize(std::string_view path, int& width, int& height);

// True when a picture of width x height may be decoded (both positive and
// the pixel count within kMaxPixels).
bool imageSizeAllowed(uint64_t width, uint64_t height, uint64_t maxPixels = Image::kMaxPixels);

}  // namespace korvel
