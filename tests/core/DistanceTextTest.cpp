#include "core/text/DistanceText.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(DistanceText, MetricBands) {
    struct {
        float metres;
        int decimals;
        const char* text;
    } cases[] = {
        {0.0f, 1, "  0 m"},       {42.4f, 1, " 42 m"},    {999.6f, 1, "1000 m"}, {1000.0f, 2, "1.00 Km"},
        {1234.0f, 1, "1.2 Km"},   {4999.0f, 1, "5.0 Km"}, {4999.0f, 0, "5 Km"},  {5000.0f, 1, "  5 km"},
        {123456.0f, 1, "123 km"}, {1500.0f, -3, "2 Km"},  // decimals kept within 0..9
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDistanceByUnits(c.metres, c.decimals, 0, ""), c.text) << c.metres;
    }
    // Only exactly "mph" selects imperial units.
    EXPECT_EQ(formatDistanceByUnits(5000.0f, 1, 0, "MPH"), "  5 km");
    EXPECT_EQ(formatDistanceByUnits(5000.0f, 1, 0, "kmh"), "  5 km");
}

TEST(DistanceText, ImperialBands) {
    EXPECT_EQ(formatDistanceByUnits(100.0f, 2, 0, "mph"), "109 yd");
    EXPECT_EQ(formatDistanceByUnits(1599.0f, 2, 0, "mph"), "1749 yd");
    EXPECT_EQ(formatDistanceByUnits(1600.0f, 2, 0, "mph"), "0.99 Mi");
    EXPECT_EQ(formatDistanceByUnits(4587.0f, 2, 0, "mph"), "2.85 Mi");
    EXPECT_EQ(formatDistanceByUnits(4588.0f, 2, 0, "mph"), "  3 Mi");
}

TEST(DistanceText, RightToLeftForm) {
    EXPECT_EQ(formatDistanceByUnits(42.0f, 1, 1, ""), "m <mrac> 42</mrac>");
    EXPECT_EQ(formatDistanceByUnits(1234.0f, 1, 1, ""), "Km <mrac>1.2</mrac>");
    EXPECT_EQ(formatDistanceByUnits(5000.0f, 1, 1, ""), "Km <mrac>  5</mrac>");
    EXPECT_EQ(formatDistanceByUnits(100.0f, 1, 1, "mph"), "yd <mrac>109</mrac>");
    EXPECT_EQ(formatDistanceByUnits(2000.0f, 1, 1, "mph"), "Mi <mrac>1.2</mrac>");
    EXPECT_EQ(formatDistanceByUnits(9000.0f, 1, 1, "mph"), "Mi <mrac>  6</mrac>");
    // Only the flag value 1 selects the right-to-left form.
    EXPECT_EQ(formatDistanceByUnits(42.0f, 1, 2, ""), " 42 m");
}

}  // namespace
}  // namespace korvel
