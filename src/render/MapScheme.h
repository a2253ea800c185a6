// The colours of the map: fill and border pairs for area layers, road
// classes, the route, maneuvers, road and place labels, pick highlights and a
// few fixed colours, plus the appearance options of the last template. Built
// with the built-in colours; a map template overwrites them by style name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

// ARGB words (alpha in the top byte).
struct ColourPair {
    uint32_t fill = 0;
    uint32_t border = 0;
};

struct AppearanceOption {
    std::string name;
    uint32_t value = 0;
};

class MapScheme {
public:
    static constexpr int kAreaLayers = 22;
    static constexpr int kRoadClasses = 10;
    static constexpr int kPlaceClasses = 14;
    static constexpr int kScalars = 8;
    static constexpr size_t kInitialOptionCapacity = 10;

    // Groups of the style table, in the order of the record.
    enum class Group { Area, Road, Route, Maneuver, RoadLabel, PlaceClass, Pick, Scalar };

    MapScheme();
    virtual ~MapScheme() = default;

    // Every style's built-in colours.
    void resetColours();
    // Stores the pair at the first style of that name (colours whose alpha
    // byte is 0 become opaque); false when no style has the name.
    bool setColour(const std::string& name, uint32_t fill, uint32_t border);
    ColourPair* slot(Group group, int index);

    ColourPair areaLayers[kAreaLayers];
    ColourPair roadClasses[kRoadClasses];
    ColourPair route[2];     // active, inactive
    ColourPair maneuver[2];  // active, next
    ColourPair roadLabels[kRoadClasses];
    ColourPair placeClasses[kPlaceClasses];
    ColourPair pick[3];  // settlement, street, locator
    ColourPair scalars[kScalars];
    std::vector<AppearanceOption> options;
};

// A colour as the template gives it: a top byte of 0 means opaque.
inline uint32_t opaqueUnlessTranslucent(uint32_t argb) {
    return (argb & 0xFF000000u) ? argb : (argb | 0xFF000000u);
}

}  // namespace korvel
