/*
 * Averages a ring of samples through a running sum, without rescanning the ring.
 */
#include "net/SpeedAverage.h"

#include <algorithm>

namespace korvel {

void SpeedAverage::add(uint32_t sample) {
    sum_ += sample;
    if (held_ == samples_.size()) {
        // Once full, next_ marks the oldest sample, about to be overwritten.
        sum_ -= samples_[next_];
    } else {
        ++held_;
    }
    samples_[next_] = sample;
    next_ = static_cast<uint16_t>((next_ + 1) % samples_.size());
    // Divides by the samples held, not the window: 10 then 20 give 15.
    average_ = static_cast<uint32_t>(sum_ / held_);
}

void SpeedAverage::reset() {
    std::fill(samples_.begin(), samples_.end(), 0);
    sum_ = 0;
    average_ = 0;
    next_ = 0;
    held_ = 0;
}

}  // namespace korvel
