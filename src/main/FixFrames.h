// The map's frame count at the first fix of the recording a script fed
// last, taken on the receiver's thread as it publishes the fix: a script's
// wait-follow counts the map's frames from the fix, however late it asks
// (a map that has settled on a standing car draws no more frames).
#pragma once

#include "navigation/positioning/GpsFix.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>

namespace korvel {

class MapView;

class FixFrames : public GpsFixListener {
public:
    // A recording was fed: its fixes are the readings after `reading`, and
    // `view` (none: no map yet) draws the frames counted.
    void arm(const MapView* view, uint32_t reading);
    void recordFix(const GpsFix& fix) override;
    // The frames the map had drawn when the first fix after the arming was
    // published; none before that.
    std::optional<uint64_t> framesAtFix() const;

private:
    static constexpr uint64_t kNoFix = std::numeric_limits<uint64_t>::max();

    std::atomic<const MapView*> view_{nullptr};
    std::atomic<uint32_t> after_{std::numeric_limits<uint32_t>::max()};
    std::atomic<uint64_t> frames_{kNoFix};
};

}  // namespace korvel
