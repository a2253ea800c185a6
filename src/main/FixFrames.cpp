/*
 * Latches the map's frame count at the first fix newer than an armed reading; compare-exchange
 * from kNoFix makes later fixes leave it alone.
 */
#include "main/FixFrames.h"

#include "mapview/MapView.h"

namespace korvel {

void FixFrames::arm(const MapView* view, uint32_t reading) {
    // No reading exceeds the maximum, so fixes checked during the rearming are turned away until
    // the last store.
    after_.store(std::numeric_limits<uint32_t>::max());
    view_.store(view);
    frames_.store(kNoFix);
    after_.store(reading);
}

void FixFrames::recordFix(const GpsFix& fix) {
    const PositionSample sample = fix.sample();
    if (!sample.hasFix() || sample.reading <= after_.load()) return;
    const MapView* view = view_.load();
    uint64_t none = kNoFix;
    frames_.compare_exchange_strong(none, view != nullptr ? view->framesDrawn() : 0);
}

std::optional<uint64_t> FixFrames::framesAtFix() const {
    const uint64_t frames = frames_.load();
    if (frames == kNoFix) return std::nullopt;
    return frames;
}

}  // namespace korvel
