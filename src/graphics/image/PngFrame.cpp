/*
 * Converts a frame of 5-6-5 pixels to 8-bit RGB and streams it through libpng into a file, reusing
 * one row buffer for each line. The pixels are read as height rows of width words with no padding
 * between them. Errors inside libpng come back through the setjmp point, which frees the write
 * struct and returns false.
 */
#include "graphics/image/PngFrame.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace korvel {

bool writeFramePng(const std::string& path, const uint16_t* pixels, int width, int height) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, as file is, so that a jump back skips no destructor and both are still
    // released on the error return.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each field widened by repeating its top bits.
            const uint16_t p = pixels[size_t(y) * width + x];
            const unsigned r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            // A 5-bit 16 becomes 128 | 4 = 132 and 31 becomes 248 | 7 = 255; the shift alone would
            // stop at 248.
            row[size_t(x) * 3] = static_cast<png_byte>((r << 3) | (r >> 2));
            row[size_t(x) * 3 + 1] = static_cast<png_byte>((g << 2) | (g >> 4));
            row[size_t(x) * 3 + 2] = static_cast<png_byte>((b << 3) | (b >> 2));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace korvel
