// Loads arbitrary bytes as the shield library archive and asks every query
// for the first records and for indices around the stored highest one.
#include "mapdata/PageCache.h"
#include "mapdata/ShieldLibrary.h"

#include <unistd.h>

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static korvel::ScopedPageCache pageCache;
    static const std::string path = "/tmp/fuzz_shield_library." + std::to_string(getpid()) + ".zbi";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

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
