#include "core/text/DistanceText.h"

#include <gtest/gtest.h>

#include <span>

namespace korvel {
namespace {

struct DistanceCase {
    float metres;
    int decimals;
    int rightToLeft;
    const char* units;
    const char* text;
};

void expectTexts(std::span<const DistanceCase> cases) {
    for (const DistanceCase& c : cases) {
        EXPECT_EQ(formatDistanceByUnits(c.metres, c.decimals, c.rightToLeft, c.units), c.text)
            << c.metres << " m, " << c.decimals << " decimals, form " << c.rightToLeft << ", units \"" << c.units
            << "\"";
    }
}

TEST(DistanceText, MetricBands) {
    const DistanceCase cases[] = {
        {0.0f, 1, 0, "", "  0 m"},
        {42.4f, 1, 0, "", " 42 m"},
        {999.6f, 1, 0, "", "1000 m"},
        {1000.0f, 2, 0, "", "1.00 Km"},
        {1234.0f, 1, 0, "", "1.2 Km"},
        {4999.0f, 1, 0, "", "5.0 Km"},
        {4999.0f, 0, 0, "", "5 Km"},
        {5000.0f, 1, 0, "", "  5 km"},
        {123456.0f, 1, 0, "", "123 km"},
        {1500.0f, -3, 0, "", "2 Km"},  // decimals kept within 0..9
        // Only exactly "mph" selects imperial units.
        {5000.0f, 1, 0, "MPH", "  5 km"},
        {5000.0f, 1, 0, "kmh", "  5 km"},
    };
    expectTexts(cases);
}

TEST(DistanceText, ImperialBands) {
    const DistanceCase cases[] = {
        {100.0f, 2, 0, "mph", "109 yd"},   {1599.0f, 2, 0, "mph", "1749 yd"}, {1600.0f, 2, 0, "mph", "0.99 Mi"},
        {4587.0f, 2, 0, "mph", "2.85 Mi"}, {4588.0f, 2, 0, "mph", "  3 Mi"},
    };
    expectTexts(cases);
}

TEST(DistanceText, RightToLeftForm) {
    const DistanceCase cases[] = {
        {42.0f, 1, 1, "", "m <mrac> 42</mrac>"},
        {1234.0f, 1, 1, "", "Km <mrac>1.2</mrac>"},
        {5000.0f, 1, 1, "", "Km <mrac>  5</mrac>"},
        {100.0f, 1, 1, "mph", "yd <mrac>109</mrac>"},
        {2000.0f, 1, 1, "mph", "Mi <mrac>1.2</mrac>"},
        {9000.0f, 1, 1, "mph", "Mi <mrac>  6</mrac>"},
        {42.0f, 1, 2, "", " 42 m"},  // only the flag value 1 selects the right-to-left form
    };
    expectTexts(cases);
}

}  // namespace
}  // namespace korvel
