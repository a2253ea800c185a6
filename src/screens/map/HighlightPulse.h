// The colour a picked 3D landmark pulses in: from dark green up to a pale
// green and back, each way slow at the start, faster as the time in it
// grows, and settling exactly on its end colour before it turns.
#pragma once

#include <cstdint>

namespace korvel {

struct HighlightColour {
    int16_t red = 0, green = 0, blue = 0;
    bool operator==(const HighlightColour&) const = default;
};

class HighlightPulse {
public:
    static constexpr HighlightColour kLow{0, 150, 0}, kHigh{100, 255, 100};

    // Back to the dark green, rising.
    void start();
    // The colour elapsedMs later.
    HighlightColour step(int elapsedMs);

    HighlightColour colour() const { return colour_; }
    bool falling() const { return falling_; }

private:
    HighlightColour colour_ = kLow;
    int32_t accumulator_ = 0;
    bool falling_ = false;
};

}  // namespace korvel
