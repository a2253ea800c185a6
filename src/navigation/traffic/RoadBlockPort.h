// What the route screens ask of the traffic stage: the published traffic
// and road blocks (read), what the next computation honours, and the
// road-block commands. The traffic stage implements it; the screens never
// hold the stage itself.
#pragma once

#include <cstdint>

#include "navigation/traffic/TrafficView.h"

namespace korvel {

struct RouteSegment;

namespace RoadBlockAction {
inline constexpr int Reset = 0;
inline constexpr int NextAlternative = 1;
inline constexpr int BlockAhead = 2;
inline constexpr int RecomputeWithTraffic = 3;
inline constexpr int ReapplyBlocks = 4;
}  // namespace RoadBlockAction

class RoadBlockPort : public TrafficView {
public:
    // Runs a RoadBlockAction, `distance` metres ahead for BlockAhead; 1 when
    // a computation was started or requested, 0 when declined (one runs).
    virtual int handleRoadBlock(int action, uint32_t distance) = 0;
    // Blocks the links of the route segments from `first` up to `end`.
    virtual void setBlockedRoads(const RouteSegment* first, const RouteSegment* end) = 0;
    // The next computation honours traffic or road blocks.
    virtual bool honoursAny() const = 0;
    // The next computation honours the traffic table as it stands.
    virtual bool honoursTrafficTable() const = 0;
};

}  // namespace korvel
