// Road forms, as the maps carry them in a link's kind: the converter writes
// them and the turn analysis and guidance tell roundabouts, link roads and
// motorway-class roads apart by them.
#pragma once

#include <cstdint>

namespace korvel {

namespace RoadForm {
inline constexpr uint32_t Roundabout = 1;
inline constexpr uint32_t LinkRoad = 2;
inline constexpr uint32_t Motorway = 3;
}  // namespace RoadForm

}  // namespace korvel
