/*
 * Checks how category and group switches combine into one level. A category keeps its assigned
 * level while it and its group are both shown; otherwise 128 is added.
 */
#include "mapdata/PoiVisibility.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

TEST(PoiVisibilityTest, GroupSwitchShowsOnlyShownCategories) {
    PoiVisibility v;
    v.assignPoiCategory(10, 5, 3);
    v.assignPoiCategory(11, 5, 4);
    v.assignPoiCategory(12, 6, 3);
    v.setPoiCategoryVisible(10, true);
    v.setPoiCategoryVisible(12, true);
    EXPECT_EQ(v.setPoiGroupVisible(5, true), 0);
    EXPECT_TRUE(v.isPoiGroupVisible(5));
    EXPECT_EQ(v.poiCategoryLevel(10), 3);
    EXPECT_EQ(v.poiCategoryLevel(11), 4 + 128);  // group shown, category not
    EXPECT_EQ(v.poiCategoryLevel(12), 3 + 128);  // category shown, group not
    v.setPoiGroupVisible(5, false);
    // Hiding the group turns level 3 into 3 + 128 = 131, though the category's own switch is still
    // on.
    EXPECT_EQ(v.poiCategoryLevel(10), 131);
}

TEST(PoiVisibilityTest, UnassignedAndOutOfRange) {
    PoiVisibility v;
    v.setPoiCategoryVisible(20, true);
    // With every group shown, the unassigned category still has none to be seen through.
    for (int g = 0; g < PoiVisibility::kGroups; ++g) v.setPoiGroupVisible(g, true);
    EXPECT_EQ(v.poiCategoryGroup(20), -1);
    EXPECT_EQ(v.poiCategoryLevel(20), 15 + 128);  // never visible through a group
    // An index out of range has no level, leaving just the 128.
    EXPECT_EQ(v.poiCategoryLevel(363), 128);
    EXPECT_FALSE(v.setPoiCategoryVisible(363, true));
    EXPECT_EQ(v.setPoiGroupVisible(34, true), 0);
    EXPECT_FALSE(v.isPoiGroupVisible(34));
    EXPECT_EQ(v.drawFlags(400), 0);
    v.setPoiCategoryValue(3, 77, true);
    EXPECT_EQ(v.poiCategoryValue(3), 77u);
    EXPECT_EQ(v.categories[3].marked, 1);
}

}  // namespace
}  // namespace korvel::test
