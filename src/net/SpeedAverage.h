// Moving average of the last samples (transfer speed in bytes per second).
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

class SpeedAverage {
public:
    explicit SpeedAverage(uint16_t window) : samples_(window, 0) {}
    void add(uint32_t sample);
    void reset();
    uint32_t average() const { return average_; }

private:
    std::vector<uint32_t> samples_;
    uint64_t sum_ = 0;
    uint32_t average_ = 0;
    uint16_t next_ = 0;
    uint16_t held_ = 0;
};

}  // namespace korvel
