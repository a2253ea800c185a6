// Feeds arbitrary bytes to the image decoders through the program's own
// entry points: the size probes, PNG and JPEG files with size limits, a
// scaled JPEG, and the JPEG tile decoder with the bytes split in two.
#include "FuzzScratch.h"
#include "graphics/image/Image.h"

#include <string>

namespace {

constexpr int kLimit = 1024;

std::string writeInput(const uint8_t* data, size_t size, const char* extension) {
    const char* path = korvel::fuzz::scratchPath("fuzz_image", extension);
    korvel::fuzz::writeScratch(path, data, size);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string png = writeInput(data, size, ".png");
    const std::string jpg = writeInput(data, size, ".jpg");
    int width = 0, height = 0;
    korvel::getImageFileSize(png, width, height);
    korvel::Image fromPng;
    if (fromPng.loadFile(png, kLimit, kLimit)) {
        korvel::Image* scaled = fromPng.scaled(7, 5, nullptr);
        if (scaled != &fromPng) delete scaled;
    }
    const bool jpegFits = korvel::getImageFileSize(jpg, width, height) && width <= kLimit && height <= kLimit;
    korvel::Image fromJpg;
    fromJpg.jpegScaleDenom = size > 0 ? 1u << (data[0] & 3) : 1;
    if (fromJpg.loadFile(jpg, kLimit, kLimit)) {
        fromJpg.rotate(size > 1 ? data[1] : 30, 3, 3, 0, 0, fromJpg.width, fromJpg.height);
        korvel::Image* scaled = fromJpg.scaled(5, 7, nullptr);
        if (scaled != &fromJpg) delete scaled;
    }
    if (jpegFits) {
        korvel::Image tile;
        const size_t split = size / 3;
        korvel::decodeJpegTile(tile, data, split, data + split, size - split);
    }
    return 0;
}
