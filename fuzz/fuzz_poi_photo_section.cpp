// Feeds arbitrary bytes as a map's photo section to the photo reader: the
// first four bytes choose the photo's offset, the rest is the section.
#include "graphics/image/Image.h"
#include "screens/poi/PoiPhotoSection.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t offset = 0;
    std::memcpy(&offset, data, 4);
    korvel::Image image;
    korvel::decodePoiPhoto(data + 4, size - 4, offset % 64, image);
    korvel::decodePoiPhoto(data + 4, size - 4, offset, image);
    return 0;
}
