// Loads arbitrary bytes as a customisation table and reads every entry.
#include "mapdata/CustomisationTable.h"

#include <unistd.h>

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string base = "/tmp/fuzz_chc." + std::to_string(getpid());
    FILE* f = std::fopen((base + ".chc").c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    korvel::CustomisationTable table;
    table.setCustomBaseName(base);
    table.clearCustomisation();
    if (!table.loadCustomisation()) return 0;
    for (uint32_t id = 0; id < 1100; ++id) {
        uint32_t number = 0;
        std::string text;
        table.getCustomNumber(id, number);
        table.getCustomString(id, text);
        table.getCustomText(id);
    }
    return 0;
}
