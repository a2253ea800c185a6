#include "graphics/image/PngWriter.h"

#include "core/io/AtomicFileWriter.h"

#include <png.h>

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

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// libpng reports failures by jumping back here; nothing set after the jump
// point is read once it jumped.
bool writeRows(png_structp png, png_infop info, std::string* out, const uint16_t* pixels, int width, int height,
               png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, out, appendBytes, nullptr);
    png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        widenRow(pixels + size_t(y) * width, width, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

bool encode(std::string* out, const uint16_t* pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(size_t(width) * 3);
    const bool ok = info != nullptr && writeRows(png, info, out, pixels, width, height, row.data());
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return ok;
}

}  // namespace

bool writeRgb565Png(const std::string& path, const uint16_t* pixels, int width, int height) {
    // Encoded whole in memory first, so that a failed run never leaves a
    // partial picture where an older one was.
    std::string bytes;
    return encode(&bytes, pixels, width, height) && writeFileAtomically(path, bytes);
}

}  // namespace korvel
