// The lane record the voice reads: the signpost texts of the junction
// ahead, taken from its lane sets the route uses. They come from the lanes
// alone, so what is said never depends on how a screen lays the signs out.
#pragma once

#include "navigation/guidance/GuidanceHost.h"

#include <cstdint>

namespace korvel {

struct LaneInfo;

// "North", "East", "South" or "West" for a sign record's compass value
// (1-4); null for none.
const char* compassWord(uint8_t compass);

// The road text of the first exit number, the first destination text and
// the first compass direction of the signs on the route's lane sets. The
// compass and sign are set (perhaps empty) once a sign of the route's sets
// carries a road number or a name; all unset without lanes.
LaneTexts signpostTexts(const LaneInfo* lanes);

}  // namespace korvel
