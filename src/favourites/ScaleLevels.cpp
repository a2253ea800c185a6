/*
 * Turns map scale levels into metres or labels and finds the level for a scale denominator. Metres
 * and labels come from one table, and the denominator search uses only its metric column, so it
 * relies on those distances rising from row to row.
 */
#include "favourites/ScaleLevels.h"

namespace korvel {

namespace {

struct ScaleLevel {
    uint32_t metric;
    const char* metricUnit;
    uint32_t imperial;
    const char* imperialUnit;
};

constexpr ScaleLevel kLevels[kScaleLevelCount] = {
    {20, "m", 20, "yd"},       {50, "m", 50, "yd"},     {100, "m", 100, "yd"},    {500, "m", 500, "yd"},
    {1, "km", 1000, "yd"},     {2, "km", 1, "mi"},      {5, "km", 2, "mi"},       {10, "km", 5, "mi"},
    {20, "km", 10, "mi"},      {50, "km", 20, "mi"},    {100, "km", 50, "mi"},    {200, "km", 100, "mi"},
    {500, "km", 200, "mi"},    {1000, "km", 500, "mi"}, {2000, "km", 1000, "mi"}, {5000, "km", 2500, "mi"},
    {10000, "km", 5000, "mi"},
};

// The unit is told by its letters: "mi" has an 'i' in second place, where "m" has its terminating
// zero. Fractions are cut, so 1 mi gives 1609.
uint32_t toMetres(uint32_t value, const char* unit) {
    switch (unit[0]) {
        case 'k':
            return value * 1000;
        case 'y':
            return uint32_t(value * 0.9144);
        default:
            break;
    }
    return unit[1] == 'i' ? uint32_t(value * 1609.344) : value;
}

}  // namespace

uint32_t scaleLevelMetres(int level, bool metric) {
    if (level < 0 || level >= kScaleLevelCount) {
        return 0;
    }
    const ScaleLevel& row = kLevels[level];
    return metric ? toMetres(row.metric, row.metricUnit) : toMetres(row.imperial, row.imperialUnit);
}

std::string scaleLevelLabel(int level, bool metric) {
    if (level < 0 || level >= kScaleLevelCount) {
        return {};
    }
    const ScaleLevel& row = kLevels[level];
    return metric ? std::to_string(row.metric) + row.metricUnit : std::to_string(row.imperial) + row.imperialUnit;
}

int scaleLevelForDenominator(uint32_t value) {
    const uint32_t d = value / 100;
    for (int i = 0; i + 1 < kScaleLevelCount; ++i) {
        const uint32_t low = scaleLevelMetres(i, true);
        const uint32_t high = scaleLevelMetres(i + 1, true);
        if (low <= d && d <= high) {
            // Value 30000 gives d = 300, which is 200 from both 100 and 500, so the tie keeps
            // level 2.
            return d - low <= high - d ? i : i + 1;
        }
    }
    // Only distances below 20 m or above 10000 km get here.
    return d >= scaleLevelMetres(kScaleLevelCount - 1, true) ? kScaleLevelCount - 1 : 0;
}

}  // namespace korvel
