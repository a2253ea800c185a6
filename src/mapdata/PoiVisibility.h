// Which of the POI categories and groups the map shows: the maps assign
// categories to groups and levels, the POI screens switch them on and off,
// the drawing pass reads them.
#pragma once

#include <cstdint>

namespace korvel {

struct PoiCategoryState {
    uint16_t flags = 15;  // bits 0-3 level, 4 shown, 5 group shown, 6 assigned
    int16_t group = -1;
    uint8_t marked = 0;
    uint32_t value = 0;
};

struct PoiGroupState {
    uint8_t assigned = 0;
    uint8_t shown = 0;
    uint32_t value = 0;
    uint8_t marked = 0;
};

class PoiVisibility {
public:
    static constexpr int kCategories = 363;
    static constexpr int kGroups = 34;
    static constexpr uint16_t kLevelMask = 15;
    static constexpr uint16_t kShown = 16;
    static constexpr uint16_t kGroupShown = 32;
    static constexpr uint16_t kAssigned = 64;

    bool isPoiCategoryVisible(int c) const;
    bool setPoiCategoryVisible(int c, bool on);
    // Always 0, as callers have relied on.
    int setPoiGroupVisible(int g, bool on);
    bool isPoiGroupVisible(int g) const;
    void clearPoiGroupVisibility();
    // The level, plus 128 when not visible (128 out of range).
    int poiCategoryLevel(int c) const;
    int poiCategoryGroup(int c) const;
    void assignPoiCategory(int c, int g, int level);
    uint32_t poiCategoryValue(int c) const;
    void setPoiCategoryValue(int c, uint32_t value, bool mark);
    uint32_t poiGroupValue(int g) const;
    void setPoiGroupValue(int g, uint32_t value, bool mark);

    // The category's flags for the drawing pass: out of range is level 0,
    // hidden.
    uint16_t drawFlags(uint32_t c) const { return c < kCategories ? categories[c].flags : 0; }
    static bool visibleFlags(uint16_t flags) { return (flags & (kShown | kGroupShown)) == (kShown | kGroupShown); }

    PoiCategoryState categories[kCategories];
    PoiGroupState groups[kGroups];
};

}  // namespace korvel
