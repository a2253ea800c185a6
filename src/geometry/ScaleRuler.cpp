/*
 * Chooses the round distance a scale bar can show. chooseRuler limits the bar to three quarters of
 * the width, converts that to metres with the scale, and searches the table from its longest row
 * down for the first distance that fits.
 */
#include "geometry/ScaleRuler.h"

#include "geometry/WorldUnits.h"

#include <array>
#include <string_view>

namespace korvel {

namespace {

struct RoundRow {
    int32_t metricValue;
    const char* metricUnit;
    int32_t imperialValue;
    const char* imperialUnit;
};

// Rows must grow in both the metric and the imperial column, since the search stops at the first
// fit from the end. The unit texts also steer metres(), which takes a unit it does not know as
// metres.
constexpr std::array<RoundRow, 19> kTable = {{
    {20, "m", 20, "yd"},      {50, "m", 50, "yd"},        {100, "m", 100, "yd"},       {200, "m", 200, "yd"},
    {500, "m", 500, "yd"},    {1000, "m", 1000, "yd"},    {2000, "m", 2000, "yd"},     {5000, "m", 5000, "yd"},
    {10, "km", 4, "mi"},      {20, "km", 10, "mi"},       {50, "km", 20, "mi"},        {100, "km", 50, "mi"},
    {200, "km", 100, "mi"},   {500, "km", 200, "mi"},     {1000, "km", 500, "mi"},     {2000, "km", 1000, "mi"},
    {5000, "km", 2000, "mi"}, {20000, "km", 10000, "mi"}, {100000, "km", 50000, "mi"},
}};

constexpr double kMetresPerYard = 0.9144;

double metres(int32_t value, std::string_view unit) {
    if (unit == "km") return value * 1000.0;
    if (unit == "yd") return value * kMetresPerYard;
    if (unit == "mi") return value * 1760.0 * kMetresPerYard;
    return value;
}

}  // namespace

RulerChoice chooseRuler(int32_t width, float scale, bool metric) {
    RulerChoice c;
    c.barMax = width * 75 / 100;
    c.maxDistance = float(double(c.barMax) * double(scale) * kMetresPerUnit);
    size_t row = kTable.size() - 1;
    double rowMetres = 0;
    for (;; --row) {
        const RoundRow& r = kTable[row];
        c.value = metric ? r.metricValue : r.imperialValue;
        c.unit = metric ? r.metricUnit : r.imperialUnit;
        rowMetres = metres(c.value, c.unit);
        // Row 0 is accepted even when it is too long, which also stops the unsigned index from
        // passing below 0. For 700 metres the metric choice is 500 m; the imperial one is 500 yd
        // (457.2 m), as 1000 yd is 914.4 m.
        if (row == 0 || rowMetres <= double(c.maxDistance)) break;
    }
    c.roundDistance = float(rowMetres);
    return c;
}

}  // namespace korvel
