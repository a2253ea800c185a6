/*
 * Holds the thresholds and label sizes for map layers, settlement classes and road classes, and
 * fills them from one of two built-in default sets. Construction applies the first set and
 * initSecond replaces it with the second; both go through apply, which clears the arrays, writes
 * the chosen list and then the shared one. entries() turns an Array value into a view of the
 * matching member, so the default rows can address all arrays alike. Single label sizes can then
 * be changed by name: labelSlot parses the name and setLabelSize stores the value, which lasts
 * until defaults are applied again.
 */
#include "mapdata/MapScaleTable.h"

#include "mapdata/MapCodes.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace korvel {

namespace {

using Array = MapScaleTable::Array;
constexpr int32_t kAll = MapScaleTable::kAlwaysDrawn;

// Defaults in the order the tables apply them: each table's own, then the
// label sizes and second settlement thresholds both share. Entries not listed
// are 0.
constexpr MapScaleTable::DefaultEntry kFirstDefaults[] = {
    {Array::LayerThresholds, "EOceanLayer", kAll, kOceanLayer},
    {Array::LayerThresholds, "ECountryLayer", kAll, kCountryLayer},
    {Array::LayerThresholds, "EAltimetry1Layer", kAll, kAltimetry1Layer},
    {Array::LayerThresholds, "EAltimetry2Layer", kAll, kAltimetry2Layer},
    {Array::LayerThresholds, "EAltimetry3Layer", kAll, kAltimetry3Layer},
    {Array::LayerThresholds, "EAltimetry4Layer", kAll, kAltimetry4Layer},
    {Array::LayerThresholds, "EAltimetry5Layer", kAll, kAltimetry5Layer},
    {Array::LayerThresholds, "EAltimetry6Layer", kAll, kAltimetry6Layer},
    {Array::LayerThresholds, "EBuildUpAreaLayer", 300, kBuildUpAreaLayer},
    {Array::LayerThresholds, "EIndustrialAreaLayer", 250, kIndustrialAreaLayer},
    {Array::LayerThresholds, "EAirportAreaLayer", 186, kAirportAreaLayer},
    {Array::LayerThresholds, "ERunwaysLayer", 186, kRunwaysLayer},
    {Array::LayerThresholds, "EGreenAreaLayer", 50, kGreenAreaLayer},
    {Array::LayerThresholds, "EMajorBuildingsLayer", 20, kMajorBuildingsLayer},
    {Array::LayerThresholds, "EOtherBuildingsLayer", 10, kOtherBuildingsLayer},
    {Array::LayerThresholds, "EWaterAreaLayer", 331, kWaterAreaLayer},
    {Array::LayerThresholds, "EReserved1", 0, kReserved1Layer},
    {Array::LayerThresholds, "EReserved2", 0, kReserved2Layer},
    {Array::LayerThresholds, "EReserved3", 0, kReserved3Layer},
    {Array::LayerThresholds, "EReserved4", 0, kReserved4Layer},
    {Array::LayerThresholds, "EReserved5", 0, kReserved5Layer},
    {Array::LayerThresholds, "EReserved6", 0, kReserved6Layer},
    {Array::SettlementThresholds, "EDc0", kAll, 0},
    {Array::SettlementThresholds, "EDc1", kAll, 1},
    {Array::SettlementThresholds, "EDc2", 65000, 2},
    {Array::SettlementThresholds, "EDc3", 50000, 3},
    {Array::SettlementThresholds, "EDc4", 35000, 4},
    {Array::SettlementThresholds, "EDc5", 20000, 5},
    {Array::SettlementThresholds, "EDc6", 20000, 6},
    {Array::SettlementThresholds, "EDc7", 20000, 7},
    {Array::SettlementThresholds, "EDc8", 10000, 8},
    {Array::SettlementThresholds, "EDc9", 5000, 9},
    {Array::SettlementThresholds, "EDc10", 1000, 10},
    {Array::SettlementThresholds, "EDc11", 600, 11},
    {Array::SettlementThresholds, "EDc12", 200, 12},
    {Array::SettlementThresholds, "EDc13", 10, 13},
    {Array::RoadThresholds, "EFrc0", kAll, 0},
    {Array::RoadThresholds, "EFrc1", kAll, 1},
    {Array::RoadThresholds, "EFrc2", kAll, 2},
    {Array::RoadThresholds, "EFrc3", 200, 3},
    {Array::RoadThresholds, "EFrc4", 60, 4},
    {Array::RoadThresholds, "EFrc5", 50, 5},
    {Array::RoadThresholds, "EFrc6", 40, 6},
    {Array::RoadThresholds, "EFrc7", 30, 7},
    {Array::RoadThresholds, "EFrc8", 20, 8},
    {Array::RoadThresholds, "EFerry", kAll, 9},
    {Array::RoadThresholds2, "EFrc0", 1000, 0},
    {Array::RoadThresholds2, "EFrc1", 1000, 1},
    {Array::RoadThresholds2, "EFrc2", 500, 2},
    {Array::RoadThresholds2, "EFrc3", 250, 3},
    {Array::RoadThresholds2, "EFrc4", 120, 4},
    {Array::RoadThresholds2, "EFrc5", 60, 5},
    {Array::RoadThresholds2, "EFrc6", 40, 6},
    {Array::RoadThresholds2, "EFrc7", 20, 7},
    {Array::RoadThresholds2, "EFrc8", 10, 8},
    {Array::RoadThresholds2, "EFerry", 4000, 9},
};

// Has no RoadThresholds2 rows, so after initSecond that whole array is 0 rather than keeping the
// first set's values. apply uses only the array, the value and the index at the end of the row;
// the name does not steer where the value goes. Nothing checks the index, so a new row must stay
// inside its array.
constexpr MapScaleTable::DefaultEntry kSecondDefaults[] = {
    {Array::LayerThresholds, "EOceanLayer", kAll, kOceanLayer},
    {Array::LayerThresholds, "ECountryLayer", kAll, kCountryLayer},
    {Array::LayerThresholds, "EAltimetry1Layer", kAll, kAltimetry1Layer},
    {Array::LayerThresholds, "EAltimetry2Layer", kAll, kAltimetry2Layer},
    {Array::LayerThresholds, "EAltimetry3Layer", kAll, kAltimetry3Layer},
    {Array::LayerThresholds, "EAltimetry4Layer", kAll, kAltimetry4Layer},
    {Array::LayerThresholds, "EAltimetry5Layer", kAll, kAltimetry5Layer},
    {Array::LayerThresholds, "EAltimetry6Layer", kAll, kAltimetry6Layer},
    {Array::LayerThresholds, "EBuildUpAreaLayer", 450, kBuildUpAreaLayer},
    {Array::LayerThresholds, "EIndustrialAreaLayer", 450, kIndustrialAreaLayer},
    {Array::LayerThresholds, "EAirportAreaLayer", 220, kAirportAreaLayer},
    {Array::LayerThresholds, "ERunwaysLayer", 300, kRunwaysLayer},
    {Array::LayerThresholds, "EGreenAreaLayer", 100, kGreenAreaLayer},
    {Array::LayerThresholds, "EMajorBuildingsLayer", 40, kMajorBuildingsLayer},
    {Array::LayerThresholds, "EOtherBuildingsLayer", 20, kOtherBuildingsLayer},
    {Array::LayerThresholds, "EWaterAreaLayer", 20035, kWaterAreaLayer},
    {Array::LayerThresholds, "EReserved1", 0, kReserved1Layer},
    {Array::LayerThresholds, "EReserved2", 0, kReserved2Layer},
    {Array::LayerThresholds, "EReserved3", 0, kReserved3Layer},
    {Array::LayerThresholds, "EReserved4", 0, kReserved4Layer},
    {Array::LayerThresholds, "EReserved5", 0, kReserved5Layer},
    {Array::LayerThresholds, "EReserved6", 0, kReserved6Layer},
    {Array::SettlementThresholds, "EDc0", kAll, 0},
    {Array::SettlementThresholds, "EDc1", kAll, 1},
    {Array::SettlementThresholds, "EDc2", kAll, 2},
    {Array::SettlementThresholds, "EDc3", kAll, 3},
    {Array::SettlementThresholds, "EDc4", kAll, 4},
    {Array::SettlementThresholds, "EDc5", kAll, 5},
    {Array::SettlementThresholds, "EDc6", kAll, 6},
    {Array::SettlementThresholds, "EDc7", 20000, 7},
    {Array::SettlementThresholds, "EDc8", 10000, 8},
    {Array::SettlementThresholds, "EDc9", 5000, 9},
    {Array::SettlementThresholds, "EDc10", 1000, 10},
    {Array::SettlementThresholds, "EDc11", 600, 11},
    {Array::SettlementThresholds, "EDc12", 200, 12},
    {Array::SettlementThresholds, "EDc13", 1, 13},
    {Array::RoadThresholds, "EFrc0", kAll, 0},
    {Array::RoadThresholds, "EFrc1", kAll, 1},
    {Array::RoadThresholds, "EFrc2", kAll, 2},
    {Array::RoadThresholds, "EFrc3", 1000, 3},
    {Array::RoadThresholds, "EFrc4", 600, 4},
    {Array::RoadThresholds, "EFrc5", 150, 5},
    {Array::RoadThresholds, "EFrc6", 100, 6},
    {Array::RoadThresholds, "EFrc7", 80, 7},
    {Array::RoadThresholds, "EFrc8", 60, 8},
    {Array::RoadThresholds, "EFerry", kAll, 9},
};

// Written after either table's own list, so a row here would win over one for the same array and
// index there; at present the lists have no array in common. The rows need at least 15 settlement
// label sizes, 10 road label sizes and 16 second settlement thresholds.
constexpr MapScaleTable::DefaultEntry kSharedDefaults[] = {
    {Array::SettlementLabelSizes, "EDc0", 10, 0},     {Array::SettlementLabelSizes, "EDc1", 10, 1},
    {Array::SettlementLabelSizes, "EDc2", 10, 2},     {Array::SettlementLabelSizes, "EDc3", 9, 3},
    {Array::SettlementLabelSizes, "EDc4", 9, 4},      {Array::SettlementLabelSizes, "EDc5", 8, 5},
    {Array::SettlementLabelSizes, "EDc6", 8, 6},      {Array::SettlementLabelSizes, "EDc7", 8, 7},
    {Array::SettlementLabelSizes, "EDc8", 7, 8},      {Array::SettlementLabelSizes, "EDc9", 7, 9},
    {Array::SettlementLabelSizes, "EDc10", 6, 10},    {Array::SettlementLabelSizes, "EDc11", 6, 11},
    {Array::SettlementLabelSizes, "EDc12", 6, 12},    {Array::SettlementLabelSizes, "EDc13", 5, 13},
    {Array::SettlementLabelSizes, "EDc14", 0, 14},    {Array::RoadLabelSizes, "EToponymyFrc0", 8, 0},
    {Array::RoadLabelSizes, "EToponymyFrc1", 8, 1},   {Array::RoadLabelSizes, "EToponymyFrc2", 7, 2},
    {Array::RoadLabelSizes, "EToponymyFrc3", 7, 3},   {Array::RoadLabelSizes, "EToponymyFrc4", 7, 4},
    {Array::RoadLabelSizes, "EToponymyFrc5", 7, 5},   {Array::RoadLabelSizes, "EToponymyFrc6", 6, 6},
    {Array::RoadLabelSizes, "EToponymyFrc7", 6, 7},   {Array::RoadLabelSizes, "EToponymyFrc8", 6, 8},
    {Array::RoadLabelSizes, "EToponymyFerry", 6, 9},  {Array::SettlementThresholds2, "EDc0", kAll, 0},
    {Array::SettlementThresholds2, "EDc1", kAll, 1},  {Array::SettlementThresholds2, "EDc2", kAll, 2},
    {Array::SettlementThresholds2, "EDc3", 16000, 3}, {Array::SettlementThresholds2, "EDc4", 8000, 4},
    {Array::SettlementThresholds2, "EDc5", 4000, 5},  {Array::SettlementThresholds2, "EDc6", 2000, 6},
    {Array::SettlementThresholds2, "EDc7", 1000, 7},  {Array::SettlementThresholds2, "EDc8", 500, 8},
    {Array::SettlementThresholds2, "EDc9", 250, 9},   {Array::SettlementThresholds2, "EDc10", 120, 10},
    {Array::SettlementThresholds2, "EDc11", 60, 11},  {Array::SettlementThresholds2, "EDc12", 30, 12},
    {Array::SettlementThresholds2, "EDc13", 10, 13},  {Array::SettlementThresholds2, "EDc14", 6, 14},
    {Array::SettlementThresholds2, "EDc15", 5, 15},
};

// Assigned as a whole at the end of apply, the same for both default sets, and not part of the
// lists of default rows.
constexpr std::array<int32_t, 4> kAppearanceDefaults = {15, 15, 20, 10};

// Reads a decimal number of type T starting at offset; none when there is no
// digit there or the number does not fit.
template <typename T>
bool readNumber(std::string_view name, size_t offset, T& value) {
    // Must come first: for a name shorter than the offset, the pointer formed below would lie
    // outside the text.
    if (offset >= name.size()) {
        return false;
    }
    const char* first = name.data() + offset;
    // from_chars accepts no leading space or plus sign, and a minus only for signed types. It
    // stops at the first character that is not a digit, so "12x" reads as 12. On failure it leaves
    // value as it was, and labelSlot relies on that for its index of 0.
    auto [end, error] = std::from_chars(first, name.data() + name.size(), value);
    return error == std::errc() && end != first;
}

}  // namespace

// A new table is usable at once, with the first set in place.
MapScaleTable::MapScaleTable() {
    apply(firstDefaults());
}

// Replaces everything apply covers, so sizes stored through setLabelSize before this call are
// lost.
void MapScaleTable::initSecond() {
    apply(secondDefaults());
}

// This view and the two below refer to constant arrays that live as long as the program, so
// callers may keep them.
std::span<const MapScaleTable::DefaultEntry> MapScaleTable::firstDefaults() {
    return kFirstDefaults;
}

std::span<const MapScaleTable::DefaultEntry> MapScaleTable::secondDefaults() {
    return kSecondDefaults;
}

std::span<const MapScaleTable::DefaultEntry> MapScaleTable::sharedDefaults() {
    return kSharedDefaults;
}

// Starts from zero each time, so the result depends only on the list given and not on what the
// table held before. An array missing from the loop below would keep old values wherever the lists
// have no row for it.
void MapScaleTable::apply(std::span<const DefaultEntry> defaults) {
    version = 1;
    for (Array array :
         {Array::LayerThresholds, Array::SettlementThresholds, Array::RoadThresholds, Array::SettlementLabelSizes,
          Array::RoadLabelSizes, Array::SettlementThresholds2, Array::RoadThresholds2}) {
        for (int32_t& entry : entries(array)) {
            entry = 0;
        }
    }
    // The order matters where lists overlap, since the later write stays.
    for (auto list : {defaults, sharedDefaults()}) {
        for (const DefaultEntry& entry : list) {
            // Unchecked: the index must be non-negative and below the size of the array the row
            // names.
            entries(entry.array)[static_cast<size_t>(entry.index)] = entry.value;
        }
    }
    appearanceValues = kAppearanceDefaults;
}

// The views point into this object, so writes through them change the table and they must not
// outlive it. A new Array value needs a case here and a place in the loop in apply.
std::span<int32_t> MapScaleTable::entries(Array array) {
    switch (array) {
        case Array::LayerThresholds:
            return layerThresholds;
        case Array::SettlementThresholds:
            return settlementThresholds;
        case Array::RoadThresholds:
            return roadThresholds;
        case Array::SettlementLabelSizes:
            return settlementLabelSizes;
        case Array::RoadLabelSizes:
            return roadLabelSizes;
        case Array::SettlementThresholds2:
            return settlementThresholds2;
        case Array::RoadThresholds2:
            return roadThresholds2;
    }
    // Reached only with a value that is none of the enumerators; the empty view has no element to
    // write to.
    return {};
}

std::span<const int32_t> MapScaleTable::entries(Array array) const {
    // Reuses the switch above. Casting const away changes nothing in the table, because the other
    // overload only forms a view and the result is read-only again.
    return const_cast<MapScaleTable*>(this)->entries(array);
}

// known tells whether the name denotes an existing entry, writes whether a size may be stored for
// it, and road which of the two label arrays is meant. The words are searched for anywhere in the
// name, but the number is read at a fixed place from its start. Names therefore come without the
// leading E of the default rows: "EToponymyFrc3" has a "c" at offset 11 and is not recognised.
MapScaleTable::LabelSlot MapScaleTable::labelSlot(std::string_view name) {
    LabelSlot slot;
    if (name.find("Toponymy") != std::string_view::npos) {
        // "ToponymyFrc<n>": the number follows "Toponymy" and three more characters.
        uint16_t index = 0;
        // "ToponymyFrc3" has its digit at offset 11 and gives index 3. The type is unsigned, so
        // "ToponymyFrc-1" fails here, as does 70000, which does not fit 16 bits.
        if (!readNumber(name, 11, index)) {
            if (name != "ToponymyFerry") {
                return slot;
            }
            // The ferry name has a letter at offset 11 and no number, so it gets its index here; 9
            // is the ferry row in the road label defaults.
            index = 9;
        }
        // An index past the end leaves known false although road and writes are set, so callers
        // must test known before using the index.
        slot.known = index < std::tuple_size_v<decltype(MapScaleTable::roadLabelSizes)>;
        slot.road = slot.writes = true;
        slot.index = index;
        return slot;
    }
    if (name.find("Settlement") != std::string_view::npos) {
        // "SettlementDc<n>": the number follows "Settlement" and two more characters.
        int16_t index = 0;
        // "SettlementDc7" has its digit at offset 12 and gives 7. The type is signed, so "-1" does
        // parse and needs the test against 0.
        slot.known = readNumber(name, 12, index) && index >= 0 &&
                     static_cast<size_t>(index) < std::tuple_size_v<decltype(MapScaleTable::settlementLabelSizes)>;
        // "SettlementXx3" is known but not writable: setLabelSize answers true for it and stores
        // nothing.
        slot.writes = name.find("Dc") != std::string_view::npos;
        // Raises a negative index to 0, since the cast would turn -1 into a huge number; known is
        // already false then.
        slot.index = static_cast<size_t>(std::max<int16_t>(index, 0));
    }
    return slot;
}

// The answer tells whether the name was recognised, not whether a size was stored. The size is
// taken as given, without a range check.
bool MapScaleTable::setLabelSize(std::string_view name, int32_t size) {
    const LabelSlot slot = labelSlot(name);
    if (slot.known && slot.writes) {
        if (slot.road) {
            roadLabelSizes[slot.index] = size;
        } else {
            settlementLabelSizes[slot.index] = size;
        }
    }
    return slot.known;
}

}  // namespace korvel
