#include "mapdata/MapScaleTable.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

constexpr int32_t kAll = MapScaleTable::kAlwaysDrawn;

TEST(MapScaleTable, FirstAndSecondDefaults) {
    MapScaleTable first;
    EXPECT_EQ(first.version, 1);
    EXPECT_EQ(first.layerThresholds[7], kAll);
    EXPECT_EQ(first.layerThresholds[8], 300);
    EXPECT_EQ(first.layerThresholds[15], 331);
    EXPECT_EQ(first.layerThresholds[21], 0);
    EXPECT_EQ(first.roadThresholds[3], 200);
    EXPECT_EQ(first.roadThresholds[9], kAll);
    EXPECT_EQ(first.roadThresholds2[9], 4000);
    EXPECT_EQ(first.settlementThresholds[2], 65000);
    EXPECT_EQ(first.settlementThresholds[13], 10);
    EXPECT_EQ(first.settlementLabelSizes[13], 5);
    EXPECT_EQ(first.settlementLabelSizes[14], 0);
    EXPECT_EQ(first.roadLabelSizes[9], 6);
    EXPECT_EQ(first.settlementThresholds2[15], 5);
    EXPECT_EQ(first.appearanceValues, (std::array<int32_t, 4>{15, 15, 20, 10}));

    MapScaleTable second;
    second.initSecond();
    EXPECT_EQ(second.layerThresholds[15], 20035);
    EXPECT_EQ(second.roadThresholds[3], 1000);
    EXPECT_EQ(second.settlementThresholds[6], kAll);
    EXPECT_EQ(second.settlementThresholds[13], 1);
    EXPECT_EQ(second.roadThresholds2, (std::array<int32_t, 10>{}));
    EXPECT_EQ(second.settlementLabelSizes, first.settlementLabelSizes);
    EXPECT_EQ(second.roadLabelSizes, first.roadLabelSizes);
    EXPECT_EQ(second.settlementThresholds2, first.settlementThresholds2);
    EXPECT_EQ(second.appearanceValues, first.appearanceValues);
}

TEST(MapScaleTable, DefaultsCarryTheirNames) {
    int found = 0;
    for (const auto& entry : MapScaleTable::sharedDefaults()) {
        if (entry.name == "EToponymyFerry") {
            EXPECT_EQ(entry.array, MapScaleTable::Array::RoadLabelSizes);
            EXPECT_EQ(entry.index, 9);
            ++found;
        }
    }
    for (const auto& entry : MapScaleTable::firstDefaults()) {
        if (entry.name == "EWaterAreaLayer") {
            EXPECT_EQ(entry.index, 15);
            EXPECT_EQ(entry.value, 331);
            ++found;
        }
    }
    EXPECT_EQ(found, 2);
}

TEST(MapScaleTable, SetLabelSizeByName) {
    MapScaleTable table;
    const MapScaleTable original;
    EXPECT_TRUE(table.setLabelSize("ToponymyFerry", 11));
    EXPECT_EQ(table.roadLabelSizes[9], 11);
    EXPECT_TRUE(table.setLabelSize("ToponymyFrc3", 12));
    EXPECT_EQ(table.roadLabelSizes[3], 12);
    EXPECT_TRUE(table.setLabelSize("SettlementDc14", 4));
    EXPECT_EQ(table.settlementLabelSizes[14], 4);
    EXPECT_TRUE(table.setLabelSize("SettlementDc0", 13));
    EXPECT_EQ(table.settlementLabelSizes[0], 13);

    MapScaleTable refused = original;
    for (const char* name : {"ToponymyFrc10", "ToponymyFrcX", "Toponymy", "ToponymyFrc65536", "SettlementDc15",
                             "SettlementDc-1", "SettlementDc", "Settle", "EFrc3", "", "DcFrc3"}) {
        EXPECT_FALSE(refused.setLabelSize(name, 99)) << name;
    }
    // A settlement name without "Dc" is accepted but changes nothing.
    EXPECT_TRUE(refused.setLabelSize("SettlementXx3", 99));
    EXPECT_EQ(refused.settlementLabelSizes, original.settlementLabelSizes);
    EXPECT_EQ(refused.roadLabelSizes, original.roadLabelSizes);
}

}  // namespace
}  // namespace korvel
