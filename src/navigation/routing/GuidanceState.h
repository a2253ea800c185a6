// The state bits guidance reports: read by the route finder, the route
// follower, the screens and the map drawing, which need the bits alone and
// not the guidance that sets them.
#pragma once

#include <cstdint>

namespace korvel {

// Bits of RouteGuidance::stateFlags.
namespace GuidanceState {
inline constexpr uint8_t Simulating = 0x1;
inline constexpr uint8_t WaitingToStart = 0x10;
// Guidance stopped following the route.
inline constexpr uint8_t Stopped = 0x20;
inline constexpr uint8_t Direct = 0x40;
}  // namespace GuidanceState

}  // namespace korvel
