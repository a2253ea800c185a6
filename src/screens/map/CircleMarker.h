// A pulsing marker over the map: a small dot with a translucent ring that
// grows in four steps and starts again. The target marker shows where the
// pen last tapped; the keyboard cursor marker (green) where the arrow keys
// point. After a few pulses from its placement the marker rests with its
// widest ring: a map left alone is not repainted for it.
#pragma once

#include "ui/TickReceiver.h"
#include "ui/elements/BufferedElement.h"

#include <cstdint>

namespace korvel {

class CircleMarker : public BufferedElement, public TickReceiver {
public:
    static constexpr uint32_t kTargetColour = 0xFFFF0000, kCursorColour = 0xFF00FF00;

    explicit CircleMarker(uint32_t colour = kTargetColour);

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;
    // Whole pulses after a placement before the marker rests.
    static constexpr int kPulses = 6;

    // One pulse step: 0, 25, 50, 75, 100, then 0 again; nothing once resting.
    void onTick() override;
    bool resting() const { return pulses_ >= kPulses && pulse == 100; }
    // Centres a square marker of the given side on a point.
    void centreOn(UIPoint point, int side);
    UIPoint centre() const;

    uint32_t color;
    int32_t pulse = 0;
    int32_t ringWidth = 0;

private:
    // Pulses since the marker was last placed.
    int pulses_ = 0;
};

}  // namespace korvel
