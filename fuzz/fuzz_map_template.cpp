// Reads arbitrary bytes as a map template (the day and night templates of a
// card) and applies its appearance options to both level-of-detail tables.
#include "render/LodTable.h"
#include "render/MapScheme.h"
#include "render/SchemeLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::MapScheme scheme;
    korvel::SchemeLoader::loadText(scheme, std::string(reinterpret_cast<const char*>(data), size));
    korvel::LodTable map;
    korvel::LodTable navigation;
    korvel::SchemeLoader::readAppearanceOptions(scheme, &map);
    korvel::SchemeLoader::readAppearanceOptions(scheme, &navigation);
    return 0;
}
