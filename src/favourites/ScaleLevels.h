// The 17 map scale levels at which categories are shown: each has a metric
// and an imperial distance. Categories store level numbers; files carry
// distances or scale denominators, turned back into levels here.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

inline constexpr int kScaleLevelCount = 17;

// The distance of a level in whole metres (truncated); levels outside the
// table give 0.
uint32_t scaleLevelMetres(int level, bool metric);

// The level as the category editor shows it: its number and unit ("500m",
// "2mi"); empty for a level outside the table.
std::string scaleLevelLabel(int level, bool metric);

// The level nearest to value / 100 metres (a scale denominator: 50000 gives
// the 500 m level); a tie gives the lower level, a distance below the first
// level 0, one of the last level or more 16.
int scaleLevelForDenominator(uint32_t value);

}  // namespace korvel
