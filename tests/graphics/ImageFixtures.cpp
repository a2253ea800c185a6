/*
 * Builds small PNG and JPEG files in memory, so that tests can state the exact samples a decoder
 * has to return. A spec describes the picture, png() or jpeg() fills in its common fields, and the
 * caller sets rarer ones such as a palette before passing it to encodePng() or encodeJpeg(). Both
 * encoders return the finished file as bytes, which writeFile() puts on disk. dumpFrame() takes
 * the same path for a drawn RGB565 frame.
 */
#include "graphics/ImageFixtures.h"

#include <png.h>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace korvel::test {

namespace {

// libpng calls this for each piece of output. The io pointer is the vector that encodePng()
// registered, so it has to outlive the write struct.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but a null callback would make libpng install its own, which treats
// the io pointer as a FILE*.
void flushNothing(png_structp) {}

// Samples per pixel as stored in the file: a palette pixel is one index, not three colours.
int channelsOf(int colorType) {
    switch (colorType) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        default:
            return 4;
    }
}

}  // namespace

PngSpec png(int width, int height, int colorType, int bitDepth, std::vector<uint8_t> samples) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = colorType;
    spec.bitDepth = bitDepth;
    spec.samples = std::move(samples);
    return spec;
}

JpegSpec jpeg(int width, int height, int components, bool progressive, std::vector<uint8_t> samples) {
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.components = components;
    spec.progressive = progressive;
    spec.samples = std::move(samples);
    return spec;
}

std::vector<uint8_t> encodePng(const PngSpec& spec) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes whole triples only: 6 bytes give 2 entries, and 7 bytes give 2 as well, the last byte
    // being dropped.
    for (size_t i = 0; i + 2 < spec.palette.size(); i += 3) {
        palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    }
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // At most one form of tRNS is written. Palette alphas win over the grey value, and that wins
    // over RGB. The test is >= 0 because 0 (black) is a valid transparent value and -1 means none.
    if (!spec.trnsAlpha.empty()) {
        png_set_tRNS(png, info, spec.trnsAlpha.data(), int(spec.trnsAlpha.size()), nullptr);
    } else if (spec.trnsGrey >= 0) {
        png_color_16 grey{};
        grey.gray = png_uint_16(spec.trnsGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    } else if (spec.trnsRgb[0] >= 0) {
        png_color_16 rgb{};
        rgb.red = png_uint_16(spec.trnsRgb[0]);
        rgb.green = png_uint_16(spec.trnsRgb[1]);
        rgb.blue = png_uint_16(spec.trnsRgb[2]);
        png_set_tRNS(png, info, nullptr, 0, &rgb);
    }
    if (spec.gamma > 0) png_set_gAMA(png, info, spec.gamma);
    // Writes the chunks set so far, so palette, transparency and gamma have to be set before this
    // call.
    png_write_info(png, info);
    // Rows are padded to whole bytes: two 4-bit palette pixels need (2 x 1 x 4 + 7) / 8 = 1 byte.
    const size_t rowBytes = (size_t(spec.width) * channelsOf(spec.colorType) * spec.bitDepth + 7) / 8;
    std::vector<uint8_t> samples = spec.samples;
    // Missing samples become zero and surplus ones are cut, so each row pointer below has a full
    // row behind it.
    samples.resize(rowBytes * size_t(spec.height));
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y) rows.push_back(samples.data() + size_t(y) * rowBytes);
    // Takes all rows at once, which lets libpng run the Adam7 passes itself when the spec is
    // interlaced.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> encodeJpeg(const JpegSpec& spec) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output with malloc, hence the free() at the end.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(spec.width);
    cinfo.image_height = JDIMENSION(spec.height);
    cinfo.input_components = spec.components;
    cinfo.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : spec.components == 3 ? JCS_RGB : JCS_CMYK;
    // The defaults depend on in_color_space, so it is set first. Quality and progression change
    // these defaults and have to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (spec.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> samples = spec.samples;
    const size_t rowBytes = size_t(spec.width) * size_t(spec.components);
    if (samples.empty()) {
        // x counts bytes, not pixels: row 0 starts 0, 7, 14 and row 1 starts 13, 20, 27, wrapping
        // at 256.
        for (int y = 0; y < spec.height; ++y)
            for (size_t x = 0; x < rowBytes; ++x) samples.push_back(uint8_t((x * 7 + size_t(y) * 13) & 0xFF));
    }
    // jpeg_write_scanlines() advances next_scanline, which both selects the row and ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = samples.data() + size_t(cinfo.next_scanline) * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Buffer and size hold their final values only after this call, so the copy comes later.
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// The stream is a temporary, so the file is closed before the path is returned and can be opened
// at once.
std::string writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::string dumpFrame(const std::string& name, const uint16_t* pixels, int width, int height) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = 2;
    for (int i = 0; i < width * height; ++i) {
        const uint16_t p = pixels[i];
        // Scales each field so that its maximum becomes 255, rounding down: 31 gives 255 and 16
        // gives 16 x 255 / 31 = 131.
        spec.samples.push_back(uint8_t(((p >> 11) & 31) * 255 / 31));
        spec.samples.push_back(uint8_t(((p >> 5) & 63) * 255 / 63));
        spec.samples.push_back(uint8_t((p & 31) * 255 / 31));
    }
    return writeFile(std::string(KORVEL_BINARY_DIR) + "/test-frames/" + name + ".png", encodePng(spec));
}

}  // namespace korvel::test
