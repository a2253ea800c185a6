#include "screens/map/HighlightPulse.h"

#include <cstdlib>

namespace korvel {

namespace {

// A channel's move towards its target: a share of the way left that grows
// with the time spent in this direction, rounded away from the start so that
// the colour always moves; never past the target.
int16_t moveTowards(int16_t value, int16_t target, int32_t accumulator, double rounding) {
    const int delta = target - value;
    int step = int(double(accumulator) * delta * 0.0002 + rounding);
    if (std::abs(step) > std::abs(delta)) {
        step = delta;
    }
    return int16_t(value + step);
}

}  // namespace

void HighlightPulse::start() {
    colour_ = kLow;
    accumulator_ = 0;
    falling_ = false;
}

HighlightColour HighlightPulse::step(int elapsedMs) {
    if (colour_ == (falling_ ? kLow : kHigh)) {
        accumulator_ = 0;
        falling_ = !falling_;
    }
    const HighlightColour target = falling_ ? kLow : kHigh;
    const double rounding = falling_ ? -0.5 : 0.5;
    accumulator_ += elapsedMs * 3;
    colour_ = {moveTowards(colour_.red, target.red, accumulator_, rounding),
               moveTowards(colour_.green, target.green, accumulator_, rounding),
               moveTowards(colour_.blue, target.blue, accumulator_, rounding)};
    return colour_;
}

}  // namespace korvel
