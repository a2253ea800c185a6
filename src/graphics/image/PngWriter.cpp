#include "graphics/image/PngWriter.h"

#include "core/io/AtomicFileWriter.h"

#include <png.h>

#include <functional>
#include <string>
#include <vector>

namespace korvel {

namespace {

// Each field widened to eight bits by repeating its top bits, so that full
// intensity stays full.
void widenRow(const uint16_t* pixels, int width, png_byte* row) {
    for (int x = 0; x < width; ++x) {
        const uint16_t p = pixels[x];
        const unsigned r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        row[size_t(x) * 3] = static_cast<png_byte>((r << 3) | (r >> 2));
        row[size_t(x) * 3 + 1] = static_cast<png_byte>((g << 2) | (g >> 4));
        row[size_t(x) * 3 + 2] = static_cast<png_byte>((b << 3) | (b >> 2));
    }
}

void splitRow(const uint32_t* pixels, int width, png_byte* row) {
    for (int x = 0; x < width; ++x) {
        const uint32_t argb = pixels[x];
        row[size_t(x) * 4] = static_cast<png_byte>(argb >> 16);
        row[size_t(x) * 4 + 1] = static_cast<png_byte>(argb >> 8);
        row[size_t(x) * 4 + 2] = static_cast<png_byte>(argb);
        row[size_t(x) * 4 + 3] = static_cast<png_byte>(argb >> 24);
    }
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// One picture to encode: its size, its PNG colour type and how a row of
// its pixels becomes the row's bytes.
struct Picture {
    int width;
    int height;
    int colourType;
    size_t bytesPerPixel;
    std::function<void(int y, png_byte* row)> fillRow;
};

// libpng reports failures by jumping back here; nothing set after the jump
// point is read once it jumped.
bool writeRows(png_structp png, png_infop info, std::string* out, const Picture& picture, png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, out, appendBytes, nullptr);
    png_set_IHDR(png, info, uint32_t(picture.width), uint32_t(picture.height), 8, picture.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        picture.fillRow(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

bool encode(std::string* out, const Picture& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(size_t(picture.width) * picture.bytesPerPixel);
    const bool ok = info != nullptr && writeRows(png, info, out, picture, row.data());
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return ok;
}

}  // namespace

bool writeRgb565Png(const std::string& path, const uint16_t* pixels, int width, int height) {
    // Encoded whole in memory first, so that a failed run never leaves a
    // partial picture where an older one was.
    std::string bytes;
    const Picture picture{width, height, PNG_COLOR_TYPE_RGB, 3,
                          [pixels, width](int y, png_byte* row) { widenRow(pixels + size_t(y) * width, width, row); }};
    return encode(&bytes, picture) && writeFileAtomically(path, bytes);
}

bool encodeArgbPng(const uint32_t* pixels, int width, int height, std::string& out) {
    const Picture picture{width, height, PNG_COLOR_TYPE_RGBA, 4,
                          [pixels, width](int y, png_byte* row) { splitRow(pixels + size_t(y) * width, width, row); }};
    return encode(&out, picture);
}

}  // namespace korvel
