// Reads a map template (an XML text whose root is KVScheme) into a
// MapScheme: "color" elements set styles by name, "AppearanceOptions" give
// the road-width bases of the level-of-detail tables.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class MapScheme;
struct LodTable;

class SchemeLoader {
public:
    // Files of this size or smaller are not templates.
    static constexpr uint64_t kMinimumSize = 50;

    // True when the root's end tag was reached. The option list is cleared
    // first, whether or not the file can be read.
    static bool load(MapScheme& scheme, const std::string& path);
    // The same on a text in memory.
    static bool loadText(MapScheme& scheme, const std::string& text);
    static void clearOptions(MapScheme& scheme);
    // Widths 15, 20, 10, then the "map", "navigation" and "imagery" options
    // in order (later ones win). The width base is left to the next change
    // of the table's flags. A null table is ignored.
    static void readAppearanceOptions(const MapScheme& scheme, LodTable* table);
};

}  // namespace korvel
