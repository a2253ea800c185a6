// Level-of-detail table: for the current (rounded) scale, the scale ranges in
// which each area layer, place class, road class and POI level is drawn, the
// label sizes, the mode flags and the road-width bases.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvel {

struct ScaleRange {
    uint32_t max = 0;
    uint32_t min = 0;
    bool contains(uint32_t scale) const { return min <= scale && scale <= max; }
};

struct LodTable {
    static constexpr uint32_t kAlways = 2621440;
    static constexpr uint16_t kDemoFlag = 1;
    static constexpr uint16_t kImageryFlag = 2;

    // The defaults of normal frames, or of the refinement frames drawn when
    // the view has come to rest.
    static LodTable normalDefaults();
    static LodTable qualityDefaults();

    // Sets the road or place label size that a label class name of the
    // appearance scheme addresses ("ToponymyFrc3", "SettlementDc12"); other
    // names change nothing.
    void setLabelSize(std::string_view name, uint32_t size);

    // Imagery flag on or off; the width base follows the flags.
    void setMode(bool imagery);
    void setDemo(bool demo);
    void updateWidthBase();

    uint32_t current = 1;
    ScaleRange areaLayers[22];
    ScaleRange placeClasses[14];
    ScaleRange roadClasses[10];
    uint32_t placeLabelSizes[14] = {};
    uint32_t roadLabelSizes[10] = {};
    ScaleRange poiLevels[16];
    uint32_t roadValues[10] = {};
    uint32_t widthBase = 15;
    uint16_t flags = 0;
    uint32_t mapWidth = 15;
    uint32_t navigationWidth = 20;
    uint32_t imageryWidth = 10;
};

}  // namespace korvel
