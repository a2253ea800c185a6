/*
 * Manages the pixel blocks of an Image and does the work that needs no codec: picking a decoder,
 * allocating, blitting, rotating and scaling. loadFile chooses by file extension and hands over to
 * the PNG or JPEG decoder, which on success fills pixels, width and height and on failure leaves
 * its reason through fail. The drawing operations rely on those fields and on rgb24, which decides
 * between 3 and 4 bytes per pixel, so flag, size and buffer have to agree. scaled picks one of two
 * scalers by format, and both share resample.
 */
#include "graphics/image/Image.h"

#include "core/io/File.h"
#include "core/text/TextFold.h"
#include "geometry/WorldUnits.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace korvel {

namespace {

enum class ImageKind { Unknown, Png, Jpeg };

// Only the text after the last "." counts, compared without case.
ImageKind kindOfPath(std::string_view path) {
    const size_t dot = path.rfind('.');
    // npos + 1 wraps to 0, so without this test a file named just "png" would count as its own
    // extension.
    if (dot == std::string_view::npos) {
        return ImageKind::Unknown;
    }
    // "map.tar.PNG" gives "PNG" and so a PNG, while "photo.jpeg" ends as Unknown because only
    // "jpg" is compared.
    const std::string_view extension = path.substr(dot + 1);
    if (foldedEquals(extension, "png")) return ImageKind::Png;
    if (foldedEquals(extension, "jpg")) return ImageKind::Jpeg;
    return ImageKind::Unknown;
}

}  // namespace

// Each side is compared with maxPixels before the multiplication, so the product cannot wrap for
// the limits of Image: with 2^24 it is at most 2^48.
bool imageSizeAllowed(uint64_t width, uint64_t height, uint64_t maxPixels) {
    return width > 0 && height > 0 && width <= maxPixels && height <= maxPixels && width * height <= maxPixels;
}

// The pointer is not null even when loadFile fails; callers have to test pixels, and lastError
// holds the reason.
std::unique_ptr<Image> Image::loadPath(std::string_view path) {
    auto image = std::make_unique<Image>();
    image->loadFile(path, 0, 0);
    return image;
}

// Shared by reset and clear. error_ is left alone, so a message from an earlier failure survives
// both.
void Image::setEmptyFields() {
    width = height = 0;
    sourceWidth = sourceHeight = 0;
    jpegScaleDenom = 1;
    opaque = grey = rgb24 = 0;
    pngColorType = pngBitDepth = 0;
    refCount = 0;
    pinned = 0;
}

void Image::reset() {
    // The buffers belong to someone else now: let go without freeing.
    (void)pixels.release();
    (void)backBuffer.release();
    name = ShortString();
    setEmptyFields();
}

void Image::clear() {
    pixels.reset();
    backBuffer.reset();
    name = ShortString();
    setEmptyFields();
}

void Image::setName(const char* text) {
    name = ShortString(text ? text : "");
}

// The flags are set after clear, which zeroes them, and before bytesPerPixel, which reads rgb24.
// They stay set when the size is refused, while width and height remain 0.
void Image::allocate(ImageSize size, bool withRgb24, bool withOpaque) {
    clear();
    rgb24 = withRgb24 ? 1 : 0;
    opaque = withOpaque ? 1 : 0;
    grey = 0;
    // Negative sides become 0, which is refused, instead of turning into huge unsigned values.
    if (!imageSizeAllowed(uint64_t(std::max(size.width, 0)), uint64_t(std::max(size.height, 0)))) {
        return;
    }
    const size_t bytes = size_t(size.width) * size_t(size.height) * size_t(bytesPerPixel());
    pixels.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
    if (!pixels) {
        return;
    }
    width = sourceWidth = size.width;
    height = sourceHeight = size.height;
}

bool Image::blitRgb(const Image* source, int x, int y) {
    if (source == nullptr || !source->pixels || !pixels || !source->rgb24 || !rgb24) {
        return false;
    }
    const int sw = source->width;
    const int sh = source->height;
    if (x > width || y > height || x + sw < 0 || y + sh < 0) {
        return false;
    }
    // Clips the columns. With a target 100 wide and a source 30 wide, x = -10 skips 10 source
    // columns and copies 20 to column 0, x = 80 copies the first 20, and x = 10 copies all 30.
    const int sourceColumn = x < 0 ? -x : 0;
    const int targetColumn = x < 0 ? 0 : x;
    const int columns = x < 0 ? std::min(x + sw, width) : (x + sw > width ? width - x : sw);
    // Rows are counted in the source. For y = -5, a source 20 high and a target 100 high, rows 5
    // to 19 land on target rows 0 to 14.
    const int firstRow = std::max(0, -y);
    const int endRow = std::min(y + sh, height) - y;
    for (int row = firstRow; row < endRow && columns > 0; ++row) {
        std::memcpy(pixels.get() + (size_t(y + row) * size_t(width) + size_t(targetColumn)) * 3,
                    source->pixels.get() + (size_t(row) * size_t(sw) + size_t(sourceColumn)) * 3, size_t(columns) * 3);
    }
    return true;
}

bool Image::rotate(int angle, int cx, int cy, int x0, int y0, int x1, int y1) {
    if (angle == 0) {
        return true;
    }
    if (!pixels || !rgb24) {
        return false;
    }
    const size_t bytes = size_t(width) * size_t(height) * 3;
    if (!backBuffer) {
        backBuffer.reset(static_cast<uint8_t*>(std::malloc(bytes)));
        if (!backBuffer) {
            return false;
        }
    }
    // The remainder keeps the sign of the angle: -90 stays -90 and becomes 270 below.
    angle %= 360;
    if (angle < 0) {
        angle += 360;
    }
    const int64_t cosine = fixedCos(angle * 512);
    const int64_t sine = fixedSin(angle * 512);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    const int endX = std::min(x1, width);
    const int endY = std::min(y1, height);
    // Goes through the target pixels and looks up the source pixel for each, so turning leaves no
    // holes between written pixels. The shift by 30 removes the scale of the fixed-point sine and
    // cosine. With cosine 0 and sine 2^30, the target pixel right of the centre (dx = 1, dy = 0)
    // reads the source pixel below it (sx = cx, sy = cy + 1).
    for (int y = y0; y < endY; ++y) {
        const int64_t dy = y - cy;
        for (int x = x0; x < endX; ++x) {
            const int64_t dx = x - cx;
            const int64_t sx = cx + ((dx * cosine) >> 30) - ((dy * sine) >> 30);
            const int64_t sy = cy + ((dy * cosine) >> 30) + ((dx * sine) >> 30);
            if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
                std::memcpy(backBuffer.get() + (size_t(y) * size_t(width) + size_t(x)) * 3,
                            pixels.get() + (size_t(sy) * size_t(width) + size_t(sx)) * 3, 3);
            }
        }
    }
    // The former pixels become the back buffer, which the next call reuses instead of allocating
    // again.
    std::swap(pixels, backBuffer);
    return true;
}

namespace {

// Nearest sample averaged with its diagonal neighbour, stepping the source in
// 22.10 fixed point.
void resample(const Image& source, Image& target, int channels) {
    const int w = target.width;
    const int h = target.height;
    // The step is the source size over the target size, times 1024. Going from 10 to 3 columns
    // gives 3413, so targets 0, 1 and 2 read source columns 0, 3 and 6.
    const int64_t rx = int64_t(float(source.width) / float(w) * 1024.0f);
    const int64_t ry = int64_t(float(source.height) / float(h) * 1024.0f);
    const uint8_t* in = source.pixels.get();
    uint8_t* out = target.pixels.get();
    for (int y = 0; y < h; ++y) {
        // The clamp keeps the sample inside the source whatever the rounding of the step; on the
        // last row or column the neighbour is the sample itself.
        const int64_t sy = std::min<int64_t>((int64_t(y) * ry) >> 10, source.height - 1);
        const int64_t sy2 = sy + 1 < source.height ? sy + 1 : sy;
        for (int x = 0; x < w; ++x) {
            const int64_t sx = std::min<int64_t>((int64_t(x) * rx) >> 10, source.width - 1);
            const int64_t sx2 = sx + 1 < source.width ? sx + 1 : sx;
            const uint8_t* a = in + (size_t(sy) * size_t(source.width) + size_t(sx)) * size_t(channels);
            const uint8_t* b = in + (size_t(sy2) * size_t(source.width) + size_t(sx2)) * size_t(channels);
            for (int c = 0; c < channels; ++c) {
                *out++ = uint8_t((a[c] + b[c]) >> 1);
            }
        }
    }
}

bool fitsDestination(const Image& destination, int w, int h, bool rgb24) {
    return destination.pixels && destination.width == w && destination.height == h && bool(destination.rgb24) == rgb24;
}

}  // namespace

Image* Image::scaleRgb(int w, int h, Image* destination) const {
    if (!pixels || !rgb24 || w <= 0 || h <= 0) {
        return destination;
    }
    // Owns a new image until resample is done; release then passes it to the caller. When the
    // caller supplied the destination this stays null and release does nothing.
    std::unique_ptr<Image> created;
    if (destination == nullptr) {
        created = std::make_unique<Image>();
        created->allocate({w, h}, true, false);
        if (!created->pixels) {
            return nullptr;
        }
        created->sourceWidth = width;
        created->sourceHeight = height;
        destination = created.get();
    } else if (!fitsDestination(*destination, w, h, true)) {
        return destination;
    }
    resample(*this, *destination, 3);
    (void)created.release();
    return destination;
}

Image* Image::scaleRgba(int w, int h, Image* destination) const {
    // Only pictures decoded from PNG colour type 6 (RGB with alpha) are scaled here; for others
    // the destination comes back untouched, or null if none was given.
    if (pngColorType != 6 || !pixels || rgb24 || w <= 0 || h <= 0) {
        return destination;
    }
    std::unique_ptr<Image> created;
    if (destination == nullptr) {
        created = std::make_unique<Image>();
        created->allocate({w, h}, false, opaque != 0);
        if (!created->pixels) {
            return nullptr;
        }
        created->sourceWidth = width;
        created->sourceHeight = height;
        // Without the colour type the copy could not itself be scaled again by the test above.
        created->pngColorType = pngColorType;
        destination = created.get();
    } else if (!fitsDestination(*destination, w, h, false)) {
        return destination;
    }
    resample(*this, *destination, 4);
    (void)created.release();
    return destination;
}

Image* Image::scaled(int w, int h, Image* destination) const {
    // A given destination decides the format. If the source has the other one, the chosen scaler
    // returns the destination unchanged.
    const bool asRgb = destination ? destination->rgb24 != 0 : rgb24 != 0;
    return asRgb ? scaleRgb(w, h, destination) : scaleRgba(w, h, destination);
}

bool Image::fail(std::string message) {
    error_ = std::move(message);
    return false;
}

bool Image::loadFile(std::string_view path, int maxW, int maxH) {
    bool loaded = false;
    switch (kindOfPath(path)) {
        case ImageKind::Png:
            // The PNG decoder produces 4 bytes per pixel but does not set this flag itself,
            // whereas decodeJpeg sets its own.
            rgb24 = 0;
            loaded = loadPngFile(path, maxW, maxH);
            break;
        case ImageKind::Jpeg: {
            File file;
            if (!file.open(path)) {
                return fail("cannot open " + std::string(path));
            }
            loaded = decodeJpeg(file, maxW, maxH);
            file.close();
            break;
        }
        case ImageKind::Unknown:
            return fail("not a PNG or JPEG file name: " + std::string(path));
    }
    if (loaded) {
        ++refCount;
    }
    return loaded;
}

bool getImageFileSize(std::string_view path, int& width, int& height) {
    // Zeroed first so that an unknown extension also leaves both outputs at 0.
    width = height = 0;
    switch (kindOfPath(path)) {
        case ImageKind::Png:
            return getPngFileSize(path, width, height);
        case ImageKind::Jpeg:
            return getJpegFileSize(path, width, height);
        case ImageKind::Unknown:
            break;
    }
    return false;
}

}  // namespace korvel
