// Reads arbitrary bytes as a character table and converts them through it.
#include <string_view>

#include "favourites/CharTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korvel::CharTable table;
    table.parse(text);
    table.convert(text, true);
    return 0;
}
