// The per-scale thresholds and label sizes from which the map drawing decides
// whether to draw a layer, road class or settlement class at the current scale,
// and with which label font size. Two tables exist, each with its own defaults;
// the appearance scheme overrides label sizes by name.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvel {

class MapScaleTable {
public:
    // A threshold at which a class is drawn at every scale.
    static constexpr int32_t kAlwaysDrawn = 2621440;

    enum class Array {
        LayerThresholds,
        SettlementThresholds,
        RoadThresholds,
        SettlementLabelSizes,
        RoadLabelSizes,
        SettlementThresholds2,
        RoadThresholds2
    };

    // One default: the array, the entry name the scheme loader addresses it
    // by, the value and the index in the array.
    struct DefaultEntry {
        Array array;
        std::string_view name;
        int32_t value;
        int index;
    };

    // The first table's defaults.
    MapScaleTable();
    // Replaces the contents with the second table's defaults.
    void initSecond();
    // Sets one label size by a name such as "ToponymyFrc3", "ToponymyFerry" or
    // "SettlementDc12"; false for a name or index it does not know.
    bool setLabelSize(std::string_view name, int32_t size);

    // The label size a label class name addresses: a road label size
    // ("ToponymyFrc<n>", "ToponymyFerry" for index 9) or a settlement label
    // size ("Settlement" and two more characters, then <n>). A settlement
    // name without "Dc" is known but writes nothing.
    struct LabelSlot {
        bool known = false;
        bool road = false;
        bool writes = false;
        size_t index = 0;
    };
    static LabelSlot labelSlot(std::string_view name);

    // Each table's own defaults, and those both tables share (label sizes and
    // the second settlement thresholds).
    static std::span<const DefaultEntry> firstDefaults();
    static std::span<const DefaultEntry> secondDefaults();
    static std::span<const DefaultEntry> sharedDefaults();

    // The array's entries (unset entries are 0).
    std::span<int32_t> entries(Array array);
    std::span<const int32_t> entries(Array array) const;

    int32_t version = 1;
    std::array<int32_t, 22> layerThresholds{};
    std::array<int32_t, 14> settlementThresholds{};
    std::array<int32_t, 10> roadThresholds{};  // road classes 0..8, then ferries
    std::array<int32_t, 15> settlementLabelSizes{};
    std::array<int32_t, 10> roadLabelSizes{};
    std::array<int32_t, 16> settlementThresholds2{};
    std::array<int32_t, 10> roadThresholds2{};
    std::array<int32_t, 4> appearanceValues{};

private:
    // Clears the table, then applies its own and the shared defaults.
    void apply(std::span<const DefaultEntry> defaults);
};

}  // namespace korvel
