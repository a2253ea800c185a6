// JPEG decoding through libjpeg into RGB24, from a program stream (read in
// blocks of 4096 bytes) or from a tile held in memory. libjpeg reports errors
// by longjmp from jpegErrorExit, so the frames between the setjmp and libjpeg
// keep only plain pointers in a state record of the caller's frame.
#include "graphics/image/Image.h"

#include "core/io/File.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace korvel {

namespace {

constexpr size_t kStreamBlock = 4096;
// libjpeg's own working memory (progressive coefficient buffers) is capped
// so that a hostile header cannot make it allocate without bound.
constexpr long kMaxLibjpegMemory = 256L * 1024 * 1024;
// Stands in for missing data: both sources feed this marker to libjpeg when their input runs out.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// manager has to stay the first member: libjpeg only knows the jpeg_error_mgr pointer, and
// jpegErrorExit casts it back to the whole record.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf recovery;
    char message[JMSG_LENGTH_MAX];
};

// manager comes first for the same cast, here from cinfo->src. The record and its buffer live in
// libjpeg's permanent pool, while the stream belongs to the caller.
struct JpegStreamSource {
    jpeg_source_mgr manager;
    File* stream;
    JOCTET* buffer;
    bool startOfFile;
};

// libjpeg requires that this handler does not return. The text is formatted before the jump, which
// lands at the setjmp in runJpeg.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    longjmp(error->recovery, 1);
}

// Warnings (a premature end of data among them) are not printed.
void jpegOutputMessage(j_common_ptr) {}

void streamInit(j_decompress_ptr cinfo) {
    reinterpret_cast<JpegStreamSource*>(cinfo->src)->startOfFile = true;
}

// Refills the buffer from the stream. A read of 0 bytes or a failed one counts as the end: at the
// very start that is an error, later an end-of-image marker is supplied, so a truncated picture
// can still be completed by libjpeg. TRUE means that data is ready, so libjpeg never suspends on
// this source.
boolean streamFill(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<JpegStreamSource*>(cinfo->src);
    const int64_t got = source->stream->read(source->buffer, kStreamBlock);
    size_t count = got > 0 ? size_t(got) : 0;
    if (count == 0) {
        if (source->startOfFile) {
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        }
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = kEndOfImage[0];
        source->buffer[1] = kEndOfImage[1];
        count = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    source->startOfFile = false;
    return TRUE;
}

// Skips n bytes, refilling as often as needed. With 1000 bytes left and n = 5000, the first round
// leaves n = 4000; after a refill of 4096 the pointer moves 4000 and 96 bytes remain. Each refill
// supplies at least the 2 marker bytes, so the loop ends even past the end of the data.
void skipInput(j_decompress_ptr cinfo, long n) {
    if (n <= 0) {
        return;
    }
    jpeg_source_mgr* source = cinfo->src;
    while (n > long(source->bytes_in_buffer)) {
        n -= long(source->bytes_in_buffer);
        (void)(*source->fill_input_buffer)(cinfo);
    }
    source->next_input_byte += n;
    source->bytes_in_buffer -= size_t(n);
}

// libjpeg calls init_source and term_source without testing for null, so a source with nothing to
// do there still needs a function.
void nothing(j_decompress_ptr) {}

// Called only when the block is used up: an end-of-image marker closes it.
boolean memoryFill(j_decompress_ptr cinfo) {
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

// Must run after the setjmp, since alloc_small reports lack of memory through jpegErrorExit. The
// permanent pool is freed by jpeg_destroy_decompress, so nothing here needs its own free.
void useStreamSource(j_decompress_ptr cinfo, File* stream) {
    auto* source = static_cast<JpegStreamSource*>(
        (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_PERMANENT, sizeof(JpegStreamSource)));
    source->buffer =
        static_cast<JOCTET*>((*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_PERMANENT, kStreamBlock));
    source->stream = stream;
    source->startOfFile = true;
    source->manager.init_source = streamInit;
    source->manager.fill_input_buffer = streamFill;
    source->manager.skip_input_data = skipInput;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = nothing;
    // An empty buffer makes libjpeg call streamFill for its first byte.
    source->manager.next_input_byte = nullptr;
    source->manager.bytes_in_buffer = 0;
    cinfo->src = &source->manager;
}

// Reads straight from the caller's block without copying it, so the block has to outlive the
// decode.
void useMemorySource(j_decompress_ptr cinfo, const uint8_t* block, size_t length) {
    auto* source = static_cast<jpeg_source_mgr*>(
        (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    source->init_source = nothing;
    source->fill_input_buffer = memoryFill;
    source->skip_input_data = skipInput;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = nothing;
    source->next_input_byte = block;
    source->bytes_in_buffer = length;
    cinfo->src = source;
}

// One decode's inputs, results and libjpeg structures. It sits in the frame of the caller of
// decodeJpegState, so pixels and reason are still reachable after a longjmp has cut runJpeg short.
struct JpegState {
    jpeg_decompress_struct cinfo;
    JpegError error;
    File* stream = nullptr;
    const uint8_t* block = nullptr;
    size_t blockLength = 0;
    unsigned scaleDenom = 1;
    int maxW = 0;
    int maxH = 0;
    bool headerOnly = false;
    // Set when decoding stopped for a reason that leaves the image as it was.
    bool keepImage = false;
    // Owned by the state until a caller puts it into an Image; decodeJpegState frees it on
    // failure.
    uint8_t* pixels = nullptr;
    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
    uint32_t outWidth = 0;
    uint32_t outHeight = 0;
    unsigned usedDenom = 1;
    char reason[JMSG_LENGTH_MAX + 64] = {};
};

// For stops that are no fault of the JPEG data as libjpeg sees it: keepImage makes decodeJpeg
// leave the present picture in place.
bool refuse(JpegState* state, const char* text) {
    std::snprintf(state->reason, sizeof state->reason, "%s", text);
    state->keepImage = true;
    return false;
}

void copyRow(const JSAMPLE* row, uint8_t* target, uint32_t width, int components) {
    if (components == 3) {
        std::memcpy(target, row, size_t(width) * 3);
        return;
    }
    // Grey is spread over the three channels: a sample of 80 becomes 80, 80, 80.
    for (uint32_t x = 0; x < width; ++x) {
        target[3 * x] = target[3 * x + 1] = target[3 * x + 2] = row[x];
    }
}

// Everything between the setjmp and libjpeg: plain data only.
bool runJpeg(JpegState* state) {
    jpeg_decompress_struct* cinfo = &state->cinfo;
    // Returns 0 when set and 1 after an error. The locals used here do not change after this
    // point, so they are still valid after the jump.
    if (setjmp(state->error.recovery)) {
        std::snprintf(state->reason, sizeof state->reason, "JPEG error: %s", state->error.message);
        return false;
    }
    if (state->stream != nullptr) {
        useStreamSource(cinfo, state->stream);
    } else {
        useMemorySource(cinfo, state->block, state->blockLength);
    }
    // TRUE makes a stream that holds only tables, without a picture, an error.
    jpeg_read_header(cinfo, TRUE);
    state->imageWidth = cinfo->image_width;
    state->imageHeight = cinfo->image_height;
    // Sizes are reported as the header gives them, before scaling and before any limit is applied.
    if (state->headerOnly) {
        return true;
    }
    cinfo->scale_num = 1;
    cinfo->scale_denom = state->scaleDenom;
    jpeg_calc_output_dimensions(cinfo);
    state->usedDenom = cinfo->scale_denom;
    // The caller's limits apply to the unscaled header size, and only when both are set: maxW =
    // 256 with maxH = 0 limits nothing.
    if (state->maxW != 0 && state->maxH != 0 &&
        (cinfo->image_width > JDIMENSION(state->maxW) || cinfo->image_height > JDIMENSION(state->maxH))) {
        return refuse(state, "JPEG larger than the limit");
    }
    // Two limits, one for the header and one for the scaled output. A JPEG of 8192x8192 passes the
    // first; at a denominator of 2 its output of 4096x4096 just meets the second, at 1 it is
    // refused.
    if (!imageSizeAllowed(cinfo->image_width, cinfo->image_height, Image::kMaxJpegSourcePixels) ||
        !imageSizeAllowed(cinfo->output_width, cinfo->output_height)) {
        return refuse(state, "JPEG too large to decode");
    }
    if (cinfo->out_color_components != 1 && cinfo->out_color_components != 3) {
        std::snprintf(state->reason, sizeof state->reason, "JPEG with %d colour components is not supported",
                      cinfo->out_color_components);
        return false;
    }
    jpeg_start_decompress(cinfo);
    const int components = cinfo->output_components;
    const uint32_t width = cinfo->output_width;
    const uint32_t height = cinfo->output_height;
    // The row buffer belongs to libjpeg's image pool and goes away with it.
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(j_common_ptr(cinfo), JPOOL_IMAGE, width * JDIMENSION(components), 1);
    state->pixels = static_cast<uint8_t*>(std::malloc(size_t(width) * height * 3));
    if (state->pixels == nullptr) {
        return refuse(state, "out of memory for the JPEG pixels");
    }
    while (cinfo->output_scanline < height) {
        // Read before the call, because jpeg_read_scanlines advances output_scanline.
        const JDIMENSION line = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1) {
            return refuse(state, "JPEG scanline could not be read");
        }
        copyRow(row[0], state->pixels + size_t(line) * width * 3, width, components);
    }
    state->outWidth = width;
    state->outHeight = height;
    // This call can still raise an error, which goes back to the setjmp and discards the finished
    // pixels.
    jpeg_finish_decompress(cinfo);
    return true;
}

// jpeg_std_error fills in all the handlers, so the two own ones are set after it, and the memory
// cap needs the manager made by jpeg_create_decompress. Errors in runJpeg return here normally, so
// the destroy call runs on success and failure alike.
bool decodeJpegState(JpegState& state) {
    state.cinfo.err = jpeg_std_error(&state.error.manager);
    state.error.manager.error_exit = jpegErrorExit;
    state.error.manager.output_message = jpegOutputMessage;
    jpeg_create_decompress(&state.cinfo);
    state.cinfo.mem->max_memory_to_use = kMaxLibjpegMemory;
    const bool ok = runJpeg(&state);
    jpeg_destroy_decompress(&state.cinfo);
    if (!ok) {
        std::free(state.pixels);
        state.pixels = nullptr;
    }
    return ok;
}

}  // namespace

// jpegScaleDenom is an input and has to be set before the call. sourceWidth and sourceHeight
// receive the scaled size as well: 800x600 at a denominator of 2 gives 400x300 in both pairs.
bool Image::decodeJpeg(File& stream, int maxW, int maxH) {
    JpegState state;
    state.stream = &stream;
    state.scaleDenom = jpegScaleDenom;
    state.maxW = maxW;
    state.maxH = maxH;
    if (!decodeJpegState(state)) {
        // Errors from libjpeg and unsupported component counts empty the image; refusals keep it.
        if (!state.keepImage) {
            clear();
        }
        return fail(state.reason);
    }
    jpegScaleDenom = state.usedDenom;
    pixels.reset(state.pixels);
    backBuffer.reset();
    rgb24 = 1;
    width = sourceWidth = int32_t(state.outWidth);
    height = sourceHeight = int32_t(state.outHeight);
    error_.clear();
    return true;
}

bool decodeJpegTile(Image& image, const uint8_t* header, size_t headerLength, const uint8_t* data, size_t dataLength,
                    int maxW, int maxH) {
    if ((header == nullptr && headerLength != 0) || (data == nullptr && dataLength != 0)) {
        return false;
    }
    // libjpeg gets one continuous block. The extra byte keeps the request above zero, so a null
    // result can only mean lack of memory.
    PixelBuffer joined(static_cast<uint8_t*>(std::malloc(headerLength + dataLength + 1)));
    if (!joined) {
        return false;
    }
    // The length tests keep null pointers, allowed for empty pieces, away from memcpy.
    if (headerLength != 0) std::memcpy(joined.get(), header, headerLength);
    if (dataLength != 0) std::memcpy(joined.get() + headerLength, data, dataLength);
    JpegState state;
    state.block = joined.get();
    state.blockLength = headerLength + dataLength;
    state.maxW = maxW;
    state.maxH = maxH;
    if (!decodeJpegState(state)) {
        return false;
    }
    image.pixels.reset(state.pixels);
    image.backBuffer.reset();
    image.rgb24 = 1;
    image.width = image.sourceWidth = int32_t(state.outWidth);
    image.height = image.sourceHeight = int32_t(state.outHeight);
    return true;
}

bool getJpegFileSize(std::string_view path, int& width, int& height) {
    width = height = 0;
    File file;
    if (!file.open(path)) {
        return false;
    }
    JpegState state;
    state.stream = &file;
    // Stops after the header, so no pixels are allocated and state.pixels stays null.
    state.headerOnly = true;
    if (!decodeJpegState(state)) {
        return false;
    }
    width = int(state.imageWidth);
    height = int(state.imageHeight);
    return true;
}

}  // namespace korvel
