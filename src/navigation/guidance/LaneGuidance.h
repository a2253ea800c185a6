// The lanes of the road before the next maneuver as the lane displays
// show them: each lane's painted arrows, its direction of travel, the
// marking on its left side and whether it leads along the route, with the
// maneuver as lane-arrow bits (`LaneArrowBit`).
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

struct LaneGuidance {
    struct LaneInfo {
        uint32_t arrows = 0;       // lane-arrow bits; 0 when the lane is unmarked
        uint32_t direction = 0;    // 0 and 1 along the element, 2 and 3 without a direction
        uint32_t leftDivider = 0;  // marking kind on the lane's left side (0 to 15)
        uint32_t laneType = 0;     // 1: a lane that leaves the road
        bool recommended = false;
        // Written by the lane pane: the arrow shown as the one to take and
        // the number of arrows the lane shows.
        uint32_t chosenArrow = 0;
        uint8_t arrowCount = 0;
    };

    static constexpr uint32_t kExitLane = 1;

    std::vector<LaneInfo> lanes;  // in map order
    // 1: the route runs against the element's stored direction, so the
    // lanes show in reverse order.
    uint32_t reversed = 0;
    uint32_t maneuverArrows = 0;
};

}  // namespace korvel
