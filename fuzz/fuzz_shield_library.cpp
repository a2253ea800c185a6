// Loads arbitrary bytes as the shield library archive and asks every query
// for the first records and for indices around the stored highest one.
#include "FuzzScratch.h"
#include "datafile/PageCache.h"
#include "mapdata/ShieldLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static korvel::ScopedPageCache pageCache;
    const char* path = korvel::fuzz::scratchPath("fuzz_shield_library", ".zbi");
    if (!korvel::fuzz::writeScratch(path, data, size)) return 0;

    korvel::ShieldLibrary library;
    if (!library.load(path)) return 0;
    const uint32_t last = library.lastIndex();
    const uint32_t indices[] = {0, 1, 2, 3, last, last + 1, last - 1};
    for (uint32_t n : indices) {
        uint32_t words[4] = {};
        uint32_t value = 0, width = 0, height = 0;
        library.seekRecord(n);
        library.getShieldColors(n, words);
        library.getShieldValue(n, value);
        library.getShieldImageSize(n, width, height);
        library.getShieldBox(n, 80, 40, words);
        if (library.seekShieldData(n)) {
            library.readMbUint32();
            library.readMbUint32();
            library.readByte();
        }
    }
    return 0;
}
