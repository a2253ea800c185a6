/*
 * Animates and draws a round marker centred on a map point. Placing it through setBounds restarts
 * the pulse count, onTick advances the pulse and asks for a repaint, and paint scales the ring by
 * the current pulse.
 */
#include "screens/map/CircleMarker.h"

#include "graphics/canvas/RasterCanvas.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr uint32_t kOutline = 0x50000000;
constexpr int kDot = 5;

}  // namespace

CircleMarker::CircleMarker(uint32_t colour) : color(colour) {
    setFlag(kFlagVisible, false);
    setFlag(kFlagTouchable, false);
}

void CircleMarker::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    BufferedElement::setBounds(left, top, right, bottom);
    ringWidth = (right - left + 1) * 10 / 100;
    pulses_ = 0;
}

void CircleMarker::centreOn(UIPoint point, int side) {
    const int left = point.x - side / 2, top = point.y - side / 2;
    setBounds(left, top, left + side - 1, top + side - 1);
}

UIPoint CircleMarker::centre() const {
    return {(bounds_.left + bounds_.right) / 2, (bounds_.top + bounds_.bottom) / 2};
}

void CircleMarker::onTick() {
    // A hidden or unplaced marker does not use up its pulses. Starting from pulse 0, a wrap takes
    // 5 ticks, so the sixth comes at tick 30 and the marker rests at tick 34, when the pulse is
    // back at 100.
    if (bounds_.isEmpty() || !isVisible() || resting()) {
        return;
    }
    if (pulse < 100) {
        pulse += 25;
    } else {
        pulse = 0;
        ++pulses_;
    }
    invalidate();
}

void CircleMarker::paint(RasterCanvas& canvas) {
    if (bounds_.isEmpty()) {
        return;
    }
    refreshBackground(canvas);
    const int width = bounds_.right - bounds_.left + 1;
    const int p = width * pulse / 100;
    const UIPoint c = centre();
    canvas.setAntialias(true);
    canvas.penWidth = std::max(1, p * 25 / 100);
    canvas.setFillColor(color);
    canvas.setStrokeColor(kOutline);
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.drawEllipse(c.x, c.y, kDot, kDot, true);
    // At full pulse a width of 40 gives a pen of 10 and a ring of 20; at pulse 0 just the dot is
    // drawn.
    const int ring = p - 2 * (p * 25 / 100);
    if (ring > 0) {
        canvas.fillMode = RasterCanvas::kNone;
        canvas.drawEllipse(c.x, c.y, ring, ring, true);
        canvas.fillMode = RasterCanvas::kSolid;
    }
}

}  // namespace korvel
