/*
 * Draws a receiver state picture on the left and a staircase of bars on the right. setBounds
 * splits the area, bars turns the public fields into a count, colours and modes, and paint draws
 * from that result. The fields are read at paint time, so changing one needs no call here other
 * than a repaint.
 */
#include "screens/map/GpsSignalElement.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/ShapeElement.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

void GpsSignalElement::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    const int width = right - left + 1, height = bottom - top + 1;
    const int middle = (left + right) / 2;
    pictureRect_ = Rect{left, top + height * 30 / 100, middle, bottom};
    barArea_ = Rect{middle + 1, top, right, bottom - std::min(width, height) * 5 / 100};
}

GpsSignalElement::Bars GpsSignalElement::bars() const {
    const UIScheme& scheme = UIScheme::current();
    Bars bars;
    switch (fixQuality) {
        case 0:
        case 1:
            bars.fill = bars.outline = scheme.GpsBarNoFixColor;
            bars.filled = bars.outlined = true;
            // One bar per 50 of signal level: 120 lights two.
            bars.lit = signalLevel * kBars / 250;
            break;
        case 2:
        case 3:
            bars.fill = bars.outline = fixQuality == 2 ? scheme.GpsBar2DFixColor : scheme.GpsBar3DFixColor;
            bars.filled = true;
            bars.lit = signalLevel * kBars / 250;
            // With a fix but a level below 50, the satellite count decides instead, and the clamp
            // below limits it to five.
            if (bars.lit == 0) bars.lit = satellites + 1;
            break;
        default:
            bars.outline = scheme.GpsBarNoGpsColor;
            bars.outlined = true;
            return bars;
    }
    // A known dilution overrides the count from the signal. In tenths, 12 gives (50 - 12) / 10 = 3
    // bars, 25 gives 2 and 60 is raised to 1; from 21 upwards the count is at most 2 and the low
    // accuracy colour applies.
    if (dilution > 0 && fixQuality >= 2) {
        bars.lit = std::max((50 - dilution) / 10, 1);
        if (bars.lit <= 2) bars.fill = bars.outline = scheme.GpsLowAccuracyColor;
    }
    bars.lit = std::clamp(bars.lit, 0, kBars);
    return bars;
}

void GpsSignalElement::paint(RasterCanvas& canvas) {
    const Rect& a = barArea_;
    // The 17 covers the gaps: 3 before each bar and 2 spare. An area from 0 to 67 gives bars 10
    // wide, starting at 3, 16, 29, 42 and 55.
    const int w = (a.right - a.left - 17) / kBars;
    const int h = (a.bottom - a.top - 5) / kBars;
    const Bars lit = bars();
    bool outlined = lit.outlined;
    canvas.penWidth = 1;
    canvas.setStrokeColor(lit.outline);
    canvas.setFillColor(lit.fill);
    for (int i = 0; i < kBars && w > 0; ++i) {
        const int left = a.left + 3 + i * (w + 3);
        const int top = a.bottom - (i + 1) * h;
        const bool filled = i < lit.lit && lit.filled;
        // Unlit bars stay invisible in the fix colours until a lit bar has
        // switched the outline on.
        outlined = outlined || filled;
        if (!filled && !outlined) continue;
        canvas.fillMode = filled ? RasterCanvas::kSolid : RasterCanvas::kNone;
        canvas.drawRect(left, top, left + w - 1, a.bottom);
    }
    canvas.fillMode = RasterCanvas::kSolid;
    // The index is added to the first state shape, which relies on the state shapes following
    // GpsCrossedOut consecutively in the enum. The clamp keeps the sum inside that group.
    const int index = std::clamp(pictureIndex, 0, kGpsStateShapeCount - 1);
    const Rect& p = pictureRect_;
    drawShapeIn(canvas, builtinShape(BuiltinShape(int(BuiltinShape::GpsCrossedOut) + index)), p.left, p.top, p.right,
                p.bottom);
}

}  // namespace korvel
