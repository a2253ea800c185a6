// What guidance changed on the map screen since the navigation session's
// last step. The route monitor and its lane listener note it as it happens
// (in a step, or between steps when a route event stops guidance), the
// session hands it on with the step's snapshot and the map screen shows it
// when it hears the snapshot: guidance itself calls no screen. A field
// left unset changed nothing.
#pragma once

#include "geometry/MapPoint.h"
#include "navigation/guidance/GuidanceHost.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace korvel {

struct LaneGuidance;
struct LaneInfo;

// The vehicle a simulation drives (heading in compass degrees).
struct SimulatedVehicle {
    int32_t heading = 0;
    MapPoint position;
};

struct GuidanceDisplay {
    // The guidance record handed on last; namesChanged when one since the
    // last step changed the road names (the status line in direct guidance).
    std::optional<GuidanceInfo> info;
    bool namesChanged = false;
    // The lanes of the junction at the next maneuver for the lane
    // assistant; null once there are none.
    bool lanesChanged = false;
    std::shared_ptr<const LaneInfo> lanes;
    // The lanes to take before the next maneuver for the lane pane; null
    // once there are none.
    bool laneGuidanceChanged = false;
    std::shared_ptr<const LaneGuidance> laneGuidance;
    // The maneuver these lanes lead to was announced: the pane shows them.
    bool lanesAnnounced = false;
    std::optional<SimulatedVehicle> vehicle;
    // A replaced route: the map shows its start.
    std::optional<MapPoint> routeStart;
    // Guidance ended: the map turns north up again.
    bool northUp = false;

    // What the map's view does comes in the order it happened: a later
    // view request takes the place of an earlier one it would undo.
    void moveVehicle(int32_t heading, MapPoint position) {
        vehicle = SimulatedVehicle{heading, position};
        northUp = false;
    }
    void showRouteStart(MapPoint start) {
        routeStart = start;
        vehicle.reset();
        northUp = false;
    }
    void handOn(const GuidanceInfo& record, bool changed) {
        info = record;
        namesChanged = namesChanged || changed;
    }
};

}  // namespace korvel
