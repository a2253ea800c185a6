// Where guidance had the vehicle on the route after its last change: its
// state, the segment under the vehicle and the segment whose maneuver comes
// next. Guidance publishes a new one on the user-interface thread whenever
// one of these changed; the screens and the map drawing keep the one they
// took, on any thread and without the route lock. The segments are compared with those of the published route and
// read only on the user-interface thread, where the route they belong to
// cannot go away while they are read.
#pragma once

#include <cstdint>
#include <memory>

#include "navigation/routing/GuidanceState.h"

namespace korvel {

struct RouteSegment;

struct VehicleOnRoute {
    uint8_t stateFlags = 0;
    const RouteSegment* currentSegment = nullptr;
    const RouteSegment* maneuverSegment = nullptr;

    // Guidance follows a route or a direct destination and has not stopped.
    bool following() const { return stateFlags != 0 && (stateFlags & GuidanceState::Stopped) == 0; }
    friend bool operator==(const VehicleOnRoute&, const VehicleOnRoute&) = default;
};

// What the screens read while no guidance follows the route: no vehicle on it.
inline std::shared_ptr<const VehicleOnRoute> noVehicleOnRoute() {
    static const std::shared_ptr<const VehicleOnRoute> none = std::make_shared<const VehicleOnRoute>();
    return none;
}

}  // namespace korvel
