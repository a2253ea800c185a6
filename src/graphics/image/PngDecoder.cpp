// PNG decoding through libpng into 32-bit B, G, R, A pixels. libpng reports
// errors by longjmp, so the frame that holds the setjmp keeps only plain
// pointers (malloc blocks in a state record of the caller's frame) and no
// object with a destructor.
#include "graphics/image/Image.h"

#include "core/io/File.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace korvel {

namespace {

// One decode's inputs, results and blocks, kept outside the frame of the setjmp. On success pixels
// passes to the caller, while rows is freed by decodePngState in either case.
struct PngState {
    File* stream = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    uint8_t* pixels = nullptr;
    png_bytep* rows = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t colorType = 0;
    uint32_t bitDepth = 0;
    int maxW = 0;
    int maxH = 0;
    bool headerOnly = false;
    // Set only when the caller's limits turn the picture down; decodePngFrom then keeps the
    // present image.
    bool refused = false;
    char message[128] = {};
};

// libpng expects exactly n bytes, so a short read is an error. A truncated PNG therefore fails,
// unlike a JPEG, whose source supplies an end marker.
void pngReadCallback(png_structp png, png_bytep buffer, png_size_t n) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (state->stream->read(buffer, n) != static_cast<int64_t>(n)) {
        png_error(png, "Read Error");
    }
}

// Must not return to libpng. The text is copied into the state because it is read only after the
// libpng structures are destroyed.
void pngErrorCallback(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

// With a null handler libpng would print warnings to stderr.
void pngWarningCallback(png_structp, png_const_charp) {}

// Asks libpng for 8-bit B, G, R, A whatever the file holds.
void requestBgra(png_structp png, png_infop info, uint32_t colorType, uint32_t bitDepth) {
    // Keeps the high byte of each sample: 0x1234 becomes 0x12.
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_expand(png);
        png_set_filler(png, 255, PNG_FILLER_AFTER);
        png_set_bgr(png);
    }
    if (bitDepth < 8) {
        png_set_expand(png);
        png_set_filler(png, 255, PNG_FILLER_AFTER);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_expand(png);
        png_set_filler(png, 255, PNG_FILLER_AFTER);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            png_set_gray_to_rgb(png);
        } else if (colorType == PNG_COLOR_TYPE_RGB) {
            png_set_bgr(png);
        }
    } else {
        switch (colorType) {
            // Grey needs no swap to B, G, R, since its three channels are equal after the
            // expansion.
            case PNG_COLOR_TYPE_GRAY:
                png_set_gray_to_rgb(png);
                png_set_filler(png, 255, PNG_FILLER_AFTER);
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                png_set_gray_to_rgb(png);
                break;
            case PNG_COLOR_TYPE_RGB:
                png_set_filler(png, 255, PNG_FILLER_AFTER);
                png_set_bgr(png);
                break;
            case PNG_COLOR_TYPE_RGB_ALPHA:
                png_set_bgr(png);
                break;
            default:
                break;
        }
    }
    double fileGamma = 0;
    // Corrects only files that state their gamma. A file value of 0.45455 times 2.2 is about 1, so
    // such samples stay practically as they are.
    if (png_get_gAMA(png, info, &fileGamma) && fileGamma > 0) {
        png_set_gamma(png, 2.2, fileGamma);
    }
}

// Runs libpng over the state's stream; true on success. On a libpng error
// control comes back to the setjmp below and the caller frees the blocks.
bool runPng(PngState* state) {
    // Errors from the callbacks and the png_error calls below come back here. The blocks are
    // reached through state, which is not changed after this point.
    if (setjmp(png_jmpbuf(state->png))) {
        return false;
    }
    png_set_read_fn(state->png, state, pngReadCallback);
    png_read_info(state->png, state->info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(state->png, state->info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    state->width = width;
    state->height = height;
    state->colorType = uint32_t(colorType);
    state->bitDepth = uint32_t(bitDepth);
    // Leaves before the limits, so getPngFileSize also reports sizes that a decode would refuse.
    if (state->headerOnly) {
        return true;
    }
    if (state->maxW != 0 && state->maxH != 0 && (width > uint32_t(state->maxW) || height > uint32_t(state->maxH))) {
        state->refused = true;
        std::snprintf(state->message, sizeof state->message, "PNG of %ux%u exceeds %dx%d", unsigned(width),
                      unsigned(height), state->maxW, state->maxH);
        return false;
    }
    // Checked before the malloc calls. refused stays false here, so this case empties the image,
    // unlike the caller's own limits above.
    if (!imageSizeAllowed(width, height)) {
        std::snprintf(state->message, sizeof state->message, "PNG of %ux%u pixels is too large", unsigned(width),
                      unsigned(height));
        return false;
    }
    requestBgra(state->png, state->info, state->colorType, state->bitDepth);
    png_read_update_info(state->png, state->info);
    const size_t rowBytes = png_get_rowbytes(state->png, state->info);
    // Rows must be gapless at 4 bytes per pixel: a width of 100 needs 400 bytes. Any other value
    // means the transformations did not give B, G, R, A.
    if (rowBytes != size_t(width) * 4) {
        png_error(state->png, "unexpected PNG row layout");
    }
    state->pixels = static_cast<uint8_t*>(std::malloc(rowBytes * height));
    state->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (state->pixels == nullptr || state->rows == nullptr) {
        png_error(state->png, "mem");
    }
    // png_read_image wants one pointer per row; with 400 bytes a row, row 3 starts at byte 1200 of
    // the single block.
    for (uint32_t i = 0; i < height; ++i) {
        state->rows[i] = state->pixels + size_t(i) * rowBytes;
    }
    png_read_image(state->png, state->rows);
    return true;
}

// Creates the libpng structures, runs the decode and frees everything but
// the pixel block, which the state hands on.
bool decodePngState(PngState& state) {
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngErrorCallback, pngWarningCallback);
    if (state.png == nullptr) {
        std::snprintf(state.message, sizeof state.message, "cannot start libpng");
        return false;
    }
    state.info = png_create_info_struct(state.png);
    // Without an info structure runPng is skipped and message stays empty, so decodePngFrom falls
    // back to a general text.
    bool ok = state.info != nullptr && runPng(&state);
    png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    std::free(state.rows);
    state.rows = nullptr;
    if (!ok) {
        std::free(state.pixels);
        state.pixels = nullptr;
    }
    return ok;
}

}  // namespace

// Fields of the image change only once the decode has succeeded, or through clear after a failure
// that was not a refusal.
bool Image::decodePngFrom(File& stream, int maxW, int maxH, bool keepBitDepth) {
    PngState state;
    state.stream = &stream;
    state.maxW = maxW;
    state.maxH = maxH;
    if (!decodePngState(state)) {
        if (!state.refused) {
            clear();
        }
        return fail(state.message[0] ? state.message : "PNG error");
    }
    // This is the type in the file, not that of the pixels, which are B, G, R, A for every type.
    // scaleRgba tests it, so a palette picture is not scaled there.
    pngColorType = state.colorType;
    if (keepBitDepth) {
        pngBitDepth = state.bitDepth;
    }
    pixels.reset(state.pixels);
    width = sourceWidth = int32_t(state.width);
    height = sourceHeight = int32_t(state.height);
    error_.clear();
    return true;
}

// Limits of 0 switch off the caller's size test; kMaxPixels still applies.
bool Image::decodePng(File& stream) {
    return decodePngFrom(stream, 0, 0, true);
}

// Leaves pngBitDepth as it was, and leaves the reference count to loadFile. If the file cannot be
// opened, only the error text changes.
bool Image::loadPngFile(std::string_view path, int maxW, int maxH) {
    File file;
    if (!file.open(path)) {
        return fail("cannot open " + std::string(path));
    }
    const bool ok = decodePngFrom(file, maxW, maxH, false);
    file.close();
    return ok;
}

bool getPngFileSize(std::string_view path, int& width, int& height) {
    width = height = 0;
    File file;
    if (!file.open(path)) {
        return false;
    }
    PngState state;
    state.stream = &file;
    state.headerOnly = true;
    if (!decodePngState(state)) {
        return false;
    }
    width = int(state.width);
    height = int(state.height);
    return true;
}

}  // namespace korvel
