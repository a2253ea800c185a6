/*
 * Finds a photo in a map file's photo section, reads at most its permitted window into memory and
 * decodes it from there. readPoiPhoto and decodePoiPhoto both take their limits from
 * poiPhotoWindow.
 */
#include "screens/poi/PoiPhotoSection.h"

#include "core/io/File.h"
#include "graphics/image/Image.h"
#include "mapdata/MapFile.h"

#include <algorithm>

namespace korvel {

namespace {
constexpr uint32_t kNoSection = 0xFFFFFFFF;
}  // namespace

int PoiPhotoRecord::usablePhotoCount() const {
    // With a count of 5 and 3 offsets the answer is 3, so an index below it fits the table.
    return int(std::min<size_t>(photoCount, photoOffsets.size()));
}

uint32_t poiPhotoWindow(uint32_t sectionLength, uint32_t offset) {
    if (offset >= sectionLength) return 0;
    // The test above keeps the subtraction from wrapping: length 100 and offset 90 leave 10 bytes.
    return std::min(sectionLength - offset, kMaxPoiPhotoBytes);
}

bool decodePoiPhoto(const uint8_t* section, size_t sectionLength, uint32_t offset, Image& image) {
    // A length beyond 32 bits would be cut by the cast below.
    if (section == nullptr || sectionLength > UINT32_MAX) return false;
    const uint32_t window = poiPhotoWindow(uint32_t(sectionLength), offset);
    if (window == 0) return false;
    return decodeJpegTile(image, nullptr, 0, section + offset, window, kMaxPoiPhotoSide, kMaxPoiPhotoSide);
}

bool readPoiPhoto(MapFile& map, uint32_t offset, Image& image) {
    const uint32_t section = map.findPoiPhotoSection();
    if (section == kNoSection) return false;
    const uint32_t window = poiPhotoWindow(map.poiPhotoSectionLength(), offset);
    if (window == 0) return false;
    File file;
    // Widened to 64 bits, as section and offset together may pass 32 bits.
    if (!file.openRandom(map.path()) || file.seekTo(int64_t(section) + offset) < 0) return false;
    std::vector<uint8_t> bytes(window);
    const int64_t got = file.read(bytes.data(), bytes.size());
    if (got <= 0) return false;
    // The buffer starts at the photo, hence offset 0; after a short read just the bytes received
    // count.
    return decodePoiPhoto(bytes.data(), size_t(got), 0, image);
}

}  // namespace korvel
