// Looks up POI details in a text record section whose content is the input:
// the index chain is walked and searched for the POI offsets the input's
// own words name, as the detail screen does for a tapped or listed POI.
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "datafile/PageCache.h"
#include "map/MapWriter.h"
#include "map/SectionWriters.h"
#include "mapdata/MapFile.h"
#include "mapdata/PoiDetailTable.h"
#include "mapdata/TextRecordSection.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScopedPageCache pageCache;
    if (size == 0 || size > 64 * 1024) return 0;
    const std::vector<uint8_t> content(data, data + size);
    auto section = mapwriter::compressSection(content);
    if (!section) return 0;
    mapwriter::MapWriter writer;
    writer.addSection(TextRecordSection::kSectionId, std::move(*section));
    std::vector<uint8_t> image;
    writer.build(image);
    const char* path = fuzz::scratchPath("fuzz_poi_details", ".map");
    if (!fuzz::writeScratch(path, image.data(), image.size())) return 0;
    MapFile map;
    if (!map.open(path)) return 0;
    PoiDetailTable table(map);
    for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        const uint32_t poiOffset = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (uint32_t(data[i + 3]) << 24);
        table.find(poiOffset);
    }
    return 0;
}
