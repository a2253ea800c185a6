// What one step of the navigation session leaves for the screens and the
// voice: the reading it took, where the motion model placed the vehicle,
// the route monitor's guidance record, the map of the route under the
// vehicle, the lane record of the junction ahead and what guidance changed
// on the map screen. Published as a shared immutable value, so a listener may keep it
// past the next step.
#pragma once

#include "navigation/guidance/GuidanceDisplay.h"
#include "navigation/guidance/GuidanceHost.h"
#include "navigation/motion/MatchRecord.h"
#include "navigation/positioning/PositionSample.h"

#include <memory>

namespace korvel {

class MapEntry;
struct RouteSegment;

struct GuidanceSnapshot {
    // The receiver's reading the step took; newReading when the receiver
    // published it since the step before.
    PositionSample fix;
    bool newReading = false;
    // The motion model moved on (with a fix or in a simulated drive) and
    // placed the vehicle there.
    bool moved = false;
    MatchRecord match;
    // The route monitor's state flags (0: no guidance), its guidance record
    // while it guides and the signpost texts of the junction ahead.
    uint8_t guidanceFlags = 0;
    GuidanceInfo guidance;
    LaneTexts lanes;
    // What guidance changed on the map screen since the step before.
    GuidanceDisplay display;
    // The map of the route segment the monitor has the vehicle on; none
    // without one. A route that leads into another map changes it.
    const MapEntry* routeMap = nullptr;
};

class GuidanceListener {
public:
    virtual ~GuidanceListener() = default;
    // Called on the user-interface thread after every step.
    virtual void onGuidance(const std::shared_ptr<const GuidanceSnapshot>& snapshot) = 0;
    // Guidance announces the maneuver that `maneuver` ends, in a step or when
    // the driver asks to hear it again, just before it is spoken; called on
    // the user-interface thread.
    virtual void onAnnouncement(const RouteSegment* /*maneuver*/) {}
};

}  // namespace korvel
