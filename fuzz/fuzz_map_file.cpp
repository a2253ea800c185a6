// Opens arbitrary bytes as a map file and walks its header, section chain,
// information text, category list and checksum; reads the bytes as a stream
// of variable-length integers too. Inputs whose first byte is even are
// turned into sections of a correctly signed map first, so that the section
// readers behind the header check see mutated data as well.
#include "FuzzScratch.h"
#include "datafile/PageCache.h"
#include "map/MapWriter.h"
#include "mapdata/MapFile.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

// Input after the first byte: the minor version, then sections of a
// selector byte, a length byte and that many body bytes.
std::vector<uint8_t> signedMap(const uint8_t* data, size_t size) {
    static const uint32_t kIds[] = {korvel::kSectionMapInfo, korvel::kSectionPoiCategories, korvel::kSectionLanes,
                                    korvel::kSectionPoiPhotos, 0x10102};
    korvel::mapwriter::MapWriter writer;
    writer.header().countries = {423};
    size_t at = 1;
    if (at < size) {
        writer.header().versionMinor = data[at++];
    }
    while (at + 2 <= size) {
        const uint32_t id = kIds[data[at] % std::size(kIds)];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        writer.addSection(id, std::vector<uint8_t>(data + at + 2, data + at + 2 + length));
        at += 2 + length;
    }
    return writer.buildUnchecked();
}

void walkMap(korvel::MapFile& map) {
    for (const korvel::MapSection& section : map.listSections()) {
        uint32_t length = 0;
        map.findSection(section.id, &length);
    }
    map.findPoiPhotoSection();
    map.readInfoXml();
    korvel::PoiCategoryTable table;
    map.collectIdList(table);
    map.getFileName();
    map.countryCodeText();
    korvel::ChecksumProgress progress;
    std::atomic<bool> cancel{false};
    map.verifyChecksum(progress, cancel);
}

void readVarints(const uint8_t* data, size_t size) {
    korvel::MapReader reader;
    reader.initOnMemory(data, size);
    for (int form = 0; !reader.failed(); form = (form + 1) % 5) {
        switch (form) {
            case 0:
                reader.readMbUint32();
                break;
            case 1:
                reader.readMbInt32();
                break;
            case 2:
                reader.readMbUint64();
                break;
            case 3:
                reader.readMbUint16();
                break;
            default:
                reader.skipBlock();
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static korvel::ScopedPageCache pageCache;
    readVarints(data, size);
    std::vector<uint8_t> image;
    if (size > 0 && (data[0] & 1) == 0) {
        image = signedMap(data, size);
    } else {
        image.assign(data, data + size);
    }
    const char* path = korvel::fuzz::scratchPath("fuzz_map_file", ".map");
    if (!korvel::fuzz::writeScratch(path, image.data(), image.size())) {
        return 0;
    }
    korvel::MapFile map;
    if (map.open(path)) {
        walkMap(map);
    }
    return 0;
}
