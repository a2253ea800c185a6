/*
 * Keeps the display state of POI categories and groups in fixed arrays indexed by number. A
 * category counts as visible in poiCategoryLevel() only if both its own bit and its group's bit
 * are set, and both live in the category's flags. setPoiGroupVisible() therefore copies the
 * group's switch into its member categories. Numbers out of range change nothing, and reading them
 * gives a fixed answer.
 */
#include "mapdata/PoiVisibility.h"

namespace korvel {
namespace {

bool categoryInRange(int c) {
    return c >= 0 && c < PoiVisibility::kCategories;
}
bool groupInRange(int g) {
    return g >= 0 && g < PoiVisibility::kGroups;
}

}  // namespace

bool PoiVisibility::isPoiCategoryVisible(int c) const {
    // Tests the category's own switch only, so it can be true while the group is hidden.
    return categoryInRange(c) && (categories[c].flags & kShown);
}

bool PoiVisibility::setPoiCategoryVisible(int c, bool on) {
    if (!categoryInRange(c)) return false;
    uint16_t& f = categories[c].flags;
    f = static_cast<uint16_t>(on ? (f | kShown) : (f & ~kShown));
    return true;
}

int PoiVisibility::setPoiGroupVisible(int g, bool on) {
    if (!groupInRange(g)) return 0;
    groups[g].shown = on ? 1 : 0;
    // Membership is stored only in the categories, so all of them are scanned.
    for (PoiCategoryState& c : categories) {
        if (c.group != g) continue;
        c.flags = static_cast<uint16_t>(on ? (c.flags | kGroupShown) : (c.flags & ~kGroupShown));
    }
    return 0;
}

bool PoiVisibility::isPoiGroupVisible(int g) const {
    return groupInRange(g) && groups[g].shown;
}

void PoiVisibility::clearPoiGroupVisibility() {
    // Leaves kGroupShown in the categories as it was, so poiCategoryLevel() answers the same as
    // before.
    for (PoiGroupState& g : groups) g.shown = 0;
}

int PoiVisibility::poiCategoryLevel(int c) const {
    if (!categoryInRange(c)) return 128;
    const uint16_t f = categories[c].flags;
    // Flags 0x35 have level 5 and both bits, giving 5; without the group bit, 0x15 gives 133.
    return (f & kLevelMask) + (visibleFlags(f) ? 0 : 128);
}

int PoiVisibility::poiCategoryGroup(int c) const {
    return categoryInRange(c) ? categories[c].group : 0;
}

void PoiVisibility::assignPoiCategory(int c, int g, int level) {
    if (!categoryInRange(c)) return;
    PoiCategoryState& s = categories[c];
    // Both shown bits survive a new assignment. Only the low four bits of the level are kept, so
    // 18 becomes 2.
    s.flags = static_cast<uint16_t>((s.flags & ~(kLevelMask | kAssigned)) | (level & kLevelMask) | kAssigned);
    s.group = static_cast<int16_t>(g);
    if (groupInRange(g)) groups[g].assigned = 1;
}

uint32_t PoiVisibility::poiCategoryValue(int c) const {
    return categoryInRange(c) ? categories[c].value : 0;
}

void PoiVisibility::setPoiCategoryValue(int c, uint32_t value, bool mark) {
    if (!categoryInRange(c)) return;
    categories[c].value = value;
    // Passing false leaves an earlier mark in place.
    if (mark) categories[c].marked = 1;
}

uint32_t PoiVisibility::poiGroupValue(int g) const {
    return groupInRange(g) ? groups[g].value : 0;
}

void PoiVisibility::setPoiGroupValue(int g, uint32_t value, bool mark) {
    if (!groupInRange(g)) return;
    groups[g].value = value;
    if (mark) groups[g].marked = 1;
}

}  // namespace korvel
