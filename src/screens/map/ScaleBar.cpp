#include "screens/map/ScaleBar.h"

#include "graphics/canvas/PixelRules.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace korvel {

namespace {

struct RoundRow {
    int32_t metricValue;
    const char* metricUnit;
    int32_t imperialValue;
    const char* imperialUnit;
};

constexpr std::array<RoundRow, ScaleBar::kRows> kTable = {{
    {20, "m", 20, "yd"},      {50, "m", 50, "yd"},        {100, "m", 100, "yd"},       {200, "m", 200, "yd"},
    {500, "m", 500, "yd"},    {1000, "m", 1000, "yd"},    {2000, "m", 2000, "yd"},     {5000, "m", 5000, "yd"},
    {10, "km", 4, "mi"},      {20, "km", 10, "mi"},       {50, "km", 20, "mi"},        {100, "km", 50, "mi"},
    {200, "km", 100, "mi"},   {500, "km", 200, "mi"},     {1000, "km", 500, "mi"},     {2000, "km", 1000, "mi"},
    {5000, "km", 2000, "mi"}, {20000, "km", 10000, "mi"}, {100000, "km", 50000, "mi"},
}};

constexpr double kMetresPerUnit = 0.1852, kMetresPerYard = 0.9144;
constexpr int kUnset = -1;

bool metric() {
    return toolkitEnvironment().distanceUnits() == "kph";
}

double metres(int32_t value, const char* unit) {
    const std::string_view u = unit;
    if (u == "km") return value * 1000.0;
    if (u == "yd") return value * kMetresPerYard;
    if (u == "mi") return value * 1760.0 * kMetresPerYard;
    return value;
}

double rowMetres(int row, bool inMetric) {
    const RoundRow& r = kTable[size_t(row)];
    return inMetric ? metres(r.metricValue, r.metricUnit) : metres(r.imperialValue, r.imperialUnit);
}

}  // namespace

// From the largest row down, the first round distance the bar's room holds;
// below the smallest row the smallest, so the ruler may outgrow its room,
// and above the largest the largest.
ScaleBar::Choice ScaleBar::choose(float atScale) const {
    const int w = bounds_.right - bounds_.left + 1;
    Choice c{};
    c.barMax = w * 75 / 100;
    c.maxDistance = float(double(c.barMax) * double(atScale) * kMetresPerUnit);
    const bool inMetric = metric();
    int row = kRows - 1;
    while (row > 0 && rowMetres(row, inMetric) > double(c.maxDistance)) --row;
    c.row = row;
    c.roundDistance = float(rowMetres(row, inMetric));
    return c;
}

int32_t ScaleBar::roundDistanceFor(float atScale) const {
    return int32_t(choose(atScale).roundDistance);
}

void ScaleBar::layout() {
    const Choice c = choose(scale);
    barMax = c.barMax;
    maxDistance = c.maxDistance;
    roundDistance = c.roundDistance;
    roundIndex = c.row;
    const RoundRow& r = kTable[size_t(roundIndex)];
    const bool inMetric = metric();
    const int32_t value = inMetric ? r.metricValue : r.imperialValue;
    const char* unit = inMetric ? r.metricUnit : r.imperialUnit;
    char text[64];
    std::snprintf(text, sizeof text, "%d%s", value / 2, unit);
    halfLabel = text;
    std::snprintf(text, sizeof text, "%d%s", value, unit);
    fullLabel = text;
}

void ScaleBar::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    BufferedElement::setBounds(left, top, right, bottom);
    if (!(left == 0 && top == kUnset && right == 0 && bottom == kUnset)) {
        layout();
    }
}

void ScaleBar::paint(RasterCanvas& canvas) {
    if (bounds_.isEmpty() || maxDistance <= 0) {
        return;
    }
    refreshBackground(canvas);
    int length = int(std::floor(double(barMax) / double(maxDistance) * double(roundDistance) + 0.5));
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
    if (left + half - 1 + font->textWidth(halfText.c_str(), false, true) >= limit) {
        halfText = std::to_string(std::atoi(halfLabel.c_str()));
    }
    if (left + half - 1 + font->textWidth(halfText.c_str(), false, true) < limit) {
        canvas.drawText(halfText.c_str(), left + half - 1, baseline, false);
    }
    if (left + length - 1 < left + barMax) {
        canvas.drawText(fullLabel.c_str(), left + length - 1, baseline, false);
    }
    canvas.halo = 0;
}

}  // namespace korvel
