/*
 * Picks a round distance that fits the element's width at the current scale and draws it as a
 * segmented ruler with two labels. New bounds run the choice in layout, which keeps the distances
 * and label texts. Painting only reads them, turning the round distance into one pixel length that
 * segments and labels share. After scale changes, layout has to run again or the old choice is
 * still drawn.
 */
#include "screens/map/ScaleBar.h"

#include "geometry/ScaleRuler.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvel {

namespace {

constexpr int kUnset = -1;

}  // namespace

bool ScaleBar::metric() {
    // Every setting other than "kph" counts as not metric.
    return toolkitEnvironment().distanceUnits() == "kph";
}

int32_t ScaleBar::width() const {
    return bounds_.right - bounds_.left + 1;
}

int32_t ScaleBar::roundDistanceFor(float atScale) const {
    return int32_t(chooseRuler(width(), atScale, metric()).roundDistance);
}

void ScaleBar::layout() {
    const RulerChoice c = chooseRuler(width(), scale, metric());
    barMax = c.barMax;
    maxDistance = c.maxDistance;
    roundDistance = c.roundDistance;
    char text[64];
    std::snprintf(text, sizeof text, "%d%s", c.value / 2, c.unit);
    halfLabel = text;
    std::snprintf(text, sizeof text, "%d%s", c.value, c.unit);
    fullLabel = text;
}

void ScaleBar::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    BufferedElement::setBounds(left, top, right, bottom);
    // The values 0, -1, 0, -1 reach the base class but start no new choice, so the previous
    // distances and labels stay.
    if (!(left == 0 && top == kUnset && right == 0 && bottom == kUnset)) {
        layout();
    }
}

void ScaleBar::paint(RasterCanvas& canvas) {
    // maxDistance is 0 until a layout has run, and the length below is divided by it.
    if (bounds_.isEmpty() || maxDistance <= 0) {
        return;
    }
    refreshBackground(canvas);
    int length = int(std::floor(double(barMax) / double(maxDistance) * double(roundDistance) + 0.5));
    // An odd length grows by one so that its half is a whole pixel: 61 becomes 62, its half 31.
    length += length % 2;
    paintSegments(canvas, length);
    paintLabels(canvas, length);
}

// The ruler: four quarters of the round distance in alternating dark and
// light, the rest of the room in the translucent pair.
void ScaleBar::paintSegments(RasterCanvas& canvas, int length) {
    const UIScheme& s = UIScheme::current();
    const int q = int(std::floor(length / 4.0 + 0.5));
    const int n = q > 0 ? barMax / q : 0;
    const int left = bounds_.left, bottom = bounds_.bottom;
    canvas.penWidth = 1;
    canvas.setStrokeColor(s.MapRulerBorderColor);
    int x = left, a = 0;
    // With barMax 100 and length 60, q is 15 and n is 6: four boxes in the first colour pair, two
    // in the translucent one, then 10 pixels left over.
    for (int i = 0; a < barMax; ++i) {
        const bool rest = a > length || i >= 4;
        const uint32_t colour = rest ? (i % 2 == 0 ? s.MapRulerColor4 : s.MapRulerColor3)
                                     : (i % 2 == 0 ? s.MapRulerColor2 : s.MapRulerColor1);
        int x1 = left + barMax;
        bool box = true, tick = true;
        if (i < n) {
            a += q;
            x1 = std::min(x + q, left + barMax);
        } else {
            // The leftover ends exactly at barMax; when it is one pixel wide it gets neither box
            // nor tick.
            const int r = barMax - q * n;
            a += r > 0 ? r : barMax;
            box = r > 1;
            tick = x1 - x > 1;
        }
        if (box) {
            canvas.fillMode = RasterCanvas::kNone;
            canvas.strokeMode = RasterCanvas::kSolid;
            canvas.drawRoundRect(x, bottom - 4, x1, bottom, 0, 0, 0, 0, true);
            canvas.fillMode = RasterCanvas::kSolid;
            canvas.setFillColor(colour);
            canvas.fillRect(x + 1, bottom - 3, x1 - 1, bottom - 1);
        }
        if (tick) {
            canvas.drawLine(x, bottom - 8, x, bottom - 4, false);
        }
        x = x1;
    }
}

void ScaleBar::paintLabels(RasterCanvas& canvas, int length) {
    const UIScheme& s = UIScheme::current();
    Font* font = regularFace(&canvas, uiPointsToPixels(&canvas, 5));
    if (font == nullptr) {
        return;
    }
    font->horizontalCentring = 0;
    font->verticalCentring = 0;
    canvas.setFont(font);
    canvas.setStrokeColor(s.MapRulerTextColor);
    canvas.haloPacked = packColor(s.MapRulerTextGlowColor);
    canvas.halo = 1;
    const int left = bounds_.left, baseline = bounds_.bottom - 9;
    const int half = int(std::floor(length / 2.0 + 0.5));
    std::string halfText = halfLabel;
    const int limit = left + length - 7;
    // The half label must end before the full one starts. With left 10 and length 60 it starts at
    // 39 and must end below 63: a 28-pixel "150m" reaches 67 and loses its unit. If the bare
    // number is still too wide, nothing is drawn.
    if (left + half - 1 + font->textWidth(halfText.c_str(), false, true) >= limit) {
        halfText = std::to_string(std::atoi(halfLabel.c_str()));
    }
    if (left + half - 1 + font->textWidth(halfText.c_str(), false, true) < limit) {
        canvas.drawText(halfText.c_str(), left + half - 1, baseline, false);
    }
    // Rounding up to an even length can give barMax + 1; the full label is then left out.
    if (left + length - 1 < left + barMax) {
        canvas.drawText(fullLabel.c_str(), left + length - 1, baseline, false);
    }
    canvas.halo = 0;
}

}  // namespace korvel
