// Language tables and Base64 additional texts from arbitrary bytes: every
// lookup must answer a terminated text inside the loaded data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/text/LanguageTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::LanguageTable tables;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int table = size > 0 ? 1 + data[0] % 6 : 1;
    tables.loadTable(bytes, table);
    tables.loadBase64(bytes);
    size_t total = 0;
    for (int t = 1; t <= 7; ++t) {
        for (int number = -2; number < 40; ++number) {
            total += std::strlen(tables.getString(number, t));
            total += std::strlen(tables.getString(number + 606, t));
        }
    }
    return total == SIZE_MAX ? 1 : 0;
}
