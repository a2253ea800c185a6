// Reads arbitrary bytes as an appearance scheme file.
#include "ui/theme/UIScheme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::UIScheme scheme;
    scheme.parseText(reinterpret_cast<const char*>(data), size);
    scheme.applyFontSizes([](const std::string&, uint16_t) {});
    return 0;
}
