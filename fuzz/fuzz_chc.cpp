// Loads arbitrary bytes as a customisation table and reads every entry.
#include "FuzzScratch.h"
#include "datafile/CustomisationTable.h"

#include <cstring>
#include <string>

// Writes the input to a scratch file, points a new table at it by base name and, if the load
// succeeds, asks for ids 0 to 1099 as a number, a string and a text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The table reads "<base>.chc".
    const char* path = korvel::fuzz::scratchPath("fuzz_chc", ".chc");
    if (!korvel::fuzz::writeScratch(path, data, size)) return 0;
    // Cutting the 4 characters of ".chc" leaves the base name, built on the first call and reused
    // afterwards.
    static const std::string base(path, std::strlen(path) - 4);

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
