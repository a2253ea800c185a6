/*
 * Shows the state of a GPS fix as a page of gauges: a fix indicator, satellite bars, a compass,
 * coordinates, altitude, speed and a status line. layout divides the space between header and soft
 * keys into blocks, and paint fills them from fix_. Painting also leaves results behind: the
 * formatted coordinates, the digits drawn and the tappable coordinate area, which namedFields and
 * handlePointer use later. onTick toggles blink_ and requests a repaint at intervals, which is how
 * new fix data gets onto the screen.
 */
#include "screens/map/GpsViewDialog.h"

#include "core/text/LanguageTable.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "navigation/positioning/GpsFix.h"
#include "ui/TickReceiver.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvel {

namespace {

// Titled "GPS", with Back and the way to the map on its soft keys.
constexpr DialogDescriptor kDescriptor{54, 79, 80, 68, 84};
// The number of intervals in the gauge; with both ends included, seven lines are drawn.
constexpr int kGaugeLines = 6;
// The unlit bars of the digits: the text colour at this weight over the
// background, faint enough that the lit number reads first.
constexpr uint32_t kUnlitWeight = 48;

bool metricUnits() {
    // Any setting other than "kph" selects feet and miles. It is read on each call, so value and
    // unit follow a changed setting at the next paint.
    return toolkitEnvironment().distanceUnits() == "kph";
}

// The format must take exactly one int; a result beyond 15 characters is cut off.
std::string formatNumber(const char* format, int value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

Rect box(int left, int top, int right, int bottom) {
    return Rect{left, top, right, bottom};
}

}  // namespace

GpsViewDialog::GpsViewDialog(const GpsFix& fix) : BaseDialog(&kDescriptor), fix_(fix) {
    setFlag(kFlagOpaque, true);
    latitude_.setAxis(GeoAngle::Latitude);
    longitude_.setAxis(GeoAngle::Longitude);
    registerEvent(this);
}

GpsViewDialog::~GpsViewDialog() {
    // Pairs with registerEvent in the constructor, so that no registration outlives the dialog.
    unregisterEvent(this);
}

GpsViewDialog* showGpsViewDialog(const GpsFix& fix) {
    return new GpsViewDialog(fix);
}

void GpsViewDialog::onShow() {
    BaseDialog::onShow();
    // Without language tables the header keeps its icon name.
    if (headerBar.title() == LanguageTable::kMissingText) headerBar.setTitle("GPS");
}

float GpsViewDialog::signalLevel(int snr) {
    // A quadratic curve from signal to noise ratio to percent: 20 gives about 57 and 30 about 97.
    // From 31 the result is capped at 100, and 5 gives about 3, which falls under the threshold
    // and becomes 0.
    const double level = ((snr * 0.016) + 3.2144) * snr - 13.31;
    const float value = static_cast<float>(level);
    if (value > 100.0f) return 100.0f;
    if (value < 5.0f) return 0.0f;
    return value;
}

// Returns an empty list when the receiver is off, otherwise exactly kBars entries with the most
// useful satellites first.
std::vector<GpsViewSatellite> GpsViewDialog::displaySatellites(const GpsFix& fix) {
    std::vector<GpsViewSatellite> list;
    if (fix.status & kGpsOff) return list;
    for (const GpsSatellite& s : fix.satellites) {
        if (!s.used && !s.inView) continue;
        list.push_back({s.listed, s.snr, s.used != 0, s.inView != 0});
    }
    // Use in the fix outranks strength: a used satellite at 20 comes before an unused one at 40.
    // The sort is stable, so equal satellites keep their order in the fix and do not swap bars
    // between repaints.
    std::stable_sort(list.begin(), list.end(), [](const GpsViewSatellite& a, const GpsViewSatellite& b) {
        if (a.used != b.used) return a.used;
        if (a.inView != b.inView) return a.inView;
        return a.snr > b.snr;
    });
    if (list.size() > size_t(kBars)) list.resize(kBars);
    // Fills a short list with default entries, which gives the gauge a slot for every bar.
    list.resize(kBars);
    return list;
}

// Scanning takes precedence over the off flag, and that over the fix quality. An unlisted quality
// gives an empty string, for which paint draws no status.
std::string GpsViewDialog::statusLine(const GpsFix& fix) {
    const uint32_t status = fix.status;
    char line[96];
    if (status & kGpsScanning) {
        std::snprintf(line, sizeof line, "%s: %s %s %d %s %d", "Status", "Scanning...", "COM", fix.port, "Baud",
                      fix.baudRate);
        return line;
    }
    const char* word = nullptr;
    if (status & kGpsOff) {
        word = "GPS Off";
    } else {
        switch (fix.quality) {
            case 0:
            case 1:
                word = "No Fix!";
                break;
            case 2:
                word = "Fix 2D";
                break;
            case 3:
                word = "Fix 3D";
                break;
            case 4:
                word = "Fix 3D - Poor GPS reception!";
                break;
            case -1:
                word = "No GPS";
                break;
            default:
                return {};
        }
    }
    std::snprintf(line, sizeof line, "%s: %s", "Status", word);
    return line;
}

std::string GpsViewDialog::altitudeText() const {
    // Without a fix or a known altitude the display shows 0. The value is rounded to whole metres
    // before conversion, and the feet are truncated: 120.6 m becomes 121 and then 396 ft.
    int altitude = 0;
    if (fix_.quality >= 2 && fix_.altitude != GpsFix::kNoAltitude) altitude = static_cast<int>(fix_.altitude + 0.5f);
    return formatNumber("%4d", metricUnits() ? altitude : static_cast<int>(altitude * 3.28));
}

std::string GpsViewDialog::speedText() const {
    int speed = 0;
    if (fix_.quality >= 2 && fix_.speedKmh != -1.0f) speed = static_cast<int>(fix_.speedKmh + 0.5f);
    // Integer conversion at 1.6 km to the mile, rounded down: 80 km/h gives 50 and 90 gives 56.
    return formatNumber("%3d", metricUnits() ? speed : speed * 100 / 160);
}

const char* GpsViewDialog::altitudeUnit() {
    return metricUnits() ? "m" : "ft";
}

const char* GpsViewDialog::speedUnit() {
    return metricUnits() ? "km/h" : "mph";
}

void GpsViewDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // Must come first: the blocks below are measured from the header and bottom bar bounds.
    BaseDialog::layout(rect, canvas);
    // The blocks fill the space between the header and the soft keys.
    const Rect r{rect.left, headerBar.bounds().bottom + 1, rect.right, bottomBar.bounds().top - 1};
    const int width = r.right - r.left + 1;
    const int height = r.bottom - r.top + 1;
    const int tenth = width / 10;
    // The icon is 16 pixels for widths below 250, 24 below 490 and 32 from there on.
    iconSize_ = tenth < 25 ? 16 : tenth < 49 ? 24 : 32;
    fontSize_ = std::max(10, height / 16);
    // Takes the format from the setting again, so a format chosen by tapping lasts until the next
    // layout.
    coordinateFormat_ = coordFormatFromSetting(toolkitEnvironment().coordinateFormat());
    const int top = r.top;
    const int body = height;
    const int mid = r.left + width / 2;
    indicator_ = box(r.left + 6, top + 6, r.left + 6 + iconSize_, top + 6 + iconSize_);
    // The upper row ends at 45 % of the height and the middle row at 80 %; the status line gets
    // the rest. With a height of 200 the gauge ends at top + 90, the coordinates span top + 96 to
    // top + 160, and the status starts at top + 164.
    gauge_ = box(r.left + 6 + iconSize_ + 6, top + 6, mid - 6, top + body * 45 / 100);
    compass_ = box(mid + 6, top + 6, r.right - 6, top + body * 45 / 100);
    coordinates_ = box(r.left + 6, gauge_.bottom + 6, mid - 6, top + body * 80 / 100);
    values_ = box(mid + 6, gauge_.bottom + 6, r.right - 6, top + body * 80 / 100);
    status_ = box(r.left + 6, coordinates_.bottom + 4, r.right - 6, r.bottom - 4);
}

void GpsViewDialog::handlePointer(int kind, PointerEvent& event) {
    // coordinateArea_ is set by paintCoordinates, so the hit test matches the text as last drawn.
    // A release inside it steps the format 0, 1, 2 and back to 0, and is not passed on to the base
    // class.
    if (kind == kPointerRelease && coordinateArea_.contains({event.x, event.y})) {
        coordinateFormat_ = (coordinateFormat_ + 1) % 3;
        invalidate();
        return;
    }
    BaseDialog::handlePointer(kind, event);
}

void GpsViewDialog::onTick() {
    elapsed_ += static_cast<int>(TickReceiver::kTickPeriod);
    if (elapsed_ < kRedrawMs) return;
    // Restarts from zero, dropping any time beyond kRedrawMs.
    elapsed_ = 0;
    blink_ = !blink_;
    invalidate();
}

// The coordinates and digits are those of the last paint, while altitude, speed and status are
// worked out from fix_ at the time of the call. The digits come in drawing order: satellite count,
// altitude, speed.
std::vector<NamedField> GpsViewDialog::namedFields() const {
    std::vector<NamedField> fields{{"Title", headerBar.title()},
                                   {"Longitude", longitude_.formatStored()},
                                   {"Latitude", latitude_.formatStored()},
                                   {"Altitude", altitudeText() + " " + altitudeUnit()},
                                   {"Speed", speedText() + " " + speedUnit()},
                                   {"Status", statusLine(fix_)}};
    for (const std::string& digits : drawnDigits_) fields.push_back({"Digits", digits});
    return fields;
}

void GpsViewDialog::drawText(RasterCanvas& canvas, const std::string& text, int x, int baseline, uint32_t colour) {
    Font* font = regularFace(&canvas, fontSize_);
    // Without a usable face the text is left out and the rest of the page still draws.
    if (font == nullptr || font->face() == nullptr) return;
    font->setPixelSize(fontSize_);
    // With both centrings off, x is the left end of the text, which the callers count on when they
    // place pieces side by side.
    font->horizontalCentring = 0;
    font->verticalCentring = 0;
    canvas.setFont(font);
    canvas.setStrokeColor(colour);
    canvas.drawText(text.c_str(), x, baseline, false);
}

void GpsViewDialog::paint(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    BaseDialog::paint(canvas);
    // drawDigits appends to this list, so without the clear it would grow with each repaint and
    // namedFields would report old numbers.
    drawnDigits_.clear();
    canvas.setFillColor(scheme.GpsStatusBackgrundColor);
    canvas.fillRect(bounds_.left, headerBar.bounds().bottom + 1, bounds_.right, bottomBar.bounds().top - 1);
    paintFixIndicator(canvas);
    paintGauge(canvas);
    paintCompass(canvas);
    paintCoordinates(canvas);
    paintAltitudeAndSpeed(canvas);
    const std::string status = statusLine(fix_);
    if (!status.empty()) drawText(canvas, status, status_.left, status_.bottom - 4, scheme.GpsStatusForeColor);
}

void GpsViewDialog::paintFixIndicator(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    const int quality = fix_.quality;
    const bool fixed = quality >= 2;
    const uint32_t lit = quality >= 3 ? scheme.GpsBar3DFixColor : scheme.GpsBar2DFixColor;
    // The first bar alternates between two colours whatever the quality, which shows that the page
    // is alive.
    const uint32_t first = fixed ? (blink_ ? scheme.GpsBar3DFixColor : scheme.GpsBar2DFixColor)
                                 : (blink_ ? scheme.GpsBarNoFixColor : scheme.GpsBarNoGpsColor);
    // The second bar lights for a 2D fix alone and the third for quality 3 and above, so a 3D fix
    // leaves the second unlit.
    const uint32_t colours[3] = {first, quality == 2 ? lit : scheme.GpsBarNoGpsColor,
                                 quality >= 3 ? lit : scheme.GpsBarNoGpsColor};
    const int barWidth = std::max(2, (indicator_.right - indicator_.left) / 4);
    // Each bar is a fifth taller than the one before: a 24 pixel indicator gives 14, 16 and 19.
    int height = std::max(3, (indicator_.bottom - indicator_.top) * 10 / 17);
    for (int i = 0; i < 3; ++i) {
        const int left = indicator_.left + i * (barWidth + 1);
        canvas.setFillColor(colours[i]);
        canvas.fillRect(left, indicator_.bottom - height, left + barWidth - 1, indicator_.bottom);
        height = height * 12 / 10;
    }
}

void GpsViewDialog::paintGauge(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    // Room is kept below the bars for one text line, and two font sizes at the left for the
    // satellite count.
    const int gaugeHeight = gauge_.bottom - gauge_.top - fontSize_ - 4;
    const int left = gauge_.left + fontSize_ * 2;
    const int barSlot = std::max(2, (gauge_.right - left) / kBars);
    canvas.setStrokeColor(scheme.GpsStatusForeColor);
    canvas.penWidth = 1;
    for (int i = 0; i <= kGaugeLines; ++i) {
        // Multiplying before dividing keeps rounding errors from adding up: a height of 70 puts
        // the lines at 0, 11, 23, 35, 46, 58 and 70 above the base.
        const int y = gauge_.top + gaugeHeight - gaugeHeight * i / kGaugeLines;
        canvas.drawLine(left, y, left + barSlot * kBars, y, false);
    }
    const uint32_t usedColour = blink_ ? scheme.GpsBar2DFixColor : scheme.GpsBar3DFixColor;
    const uint32_t inViewColour = blink_ ? scheme.GpsBarNoFixColor : scheme.GpsBar2DFixColor;
    usedWithBar_ = 0;
    const std::vector<GpsViewSatellite> satellites = displaySatellites(fix_);
    for (size_t i = 0; i < satellites.size(); ++i) {
        const GpsViewSatellite& s = satellites[i];
        const int height = static_cast<int>(gaugeHeight * signalLevel(s.snr) / 100);
        const int x0 = left + barSlot * int(i) + 1;
        // Leaves two blank columns between bars: with a slot of 12, a bar covers left + 1 to left
        // + 10 and the next starts at left + 13.
        const int x1 = x0 + barSlot - 3;
        const int base = gauge_.top + gaugeHeight;
        canvas.setStrokeColor(s.used ? usedColour : inViewColour);
        // A satellite too weak for a bar gets a flat mark on the base line and is not counted in
        // usedWithBar_.
        if (height < 1 || s.snr < 1) {
            canvas.drawRect(x0, base - 2, x1, base);
            continue;
        }
        canvas.setFillColor(s.used ? usedColour : inViewColour);
        canvas.fillRect(x0, base - height, x1, base);
        if (s.used) ++usedWithBar_;
    }
    const int digitHeight = std::max(8, fontSize_);
    // Drawn after the loop, which has to finish counting first. The number stands on the gauge's
    // base line.
    drawDigits(canvas, gauge_.left, gauge_.top + gaugeHeight - digitHeight, digitHeight,
               formatNumber("%2d", usedWithBar_));
}

void GpsViewDialog::paintCompass(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    const int cx = (compass_.left + compass_.right) / 2;
    const int cy = (compass_.top + compass_.bottom) / 2;
    const int r = std::max(4, std::min(compass_.right - compass_.left, compass_.bottom - compass_.top) / 2 - 2);
    canvas.setStrokeColor(scheme.GpsStatusForeColor);
    canvas.setFillColor(scheme.GpsStatusBackgrundColor);
    canvas.penWidth = 1;
    canvas.drawEllipse(cx, cy, 2 * r, 2 * r, false);
    canvas.drawEllipse(cx, cy, 2 * r, 2 * r, true);
    drawText(canvas, "N", cx - fontSize_ / 3, cy - r + fontSize_, scheme.GpsStatusForeColor);
    // A negative heading counts as unknown, and the dial stays without a needle.
    if (fix_.heading < 0) return;
    const double a = fix_.heading * M_PI / 180.0;
    canvas.penWidth = 3;
    canvas.setStrokeColor(scheme.GpsBar3DFixColor);
    // Sine goes to x and negated cosine to y because screen y grows downwards: heading 0 points up
    // and 90 to the right. The needle ends 4 pixels inside the circle.
    canvas.drawLine(cx, cy, cx + int(std::sin(a) * (r - 4)), cy - int(std::cos(a) * (r - 4)), true);
}

void GpsViewDialog::paintCoordinates(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    const bool hasPosition = fix_.latitude != kUnsetCoordinate && fix_.longitude != kUnsetCoordinate;
    // If either coordinate is unset, both are shown as 0. The angles keep these values after
    // painting, for namedFields.
    longitude_.setAll(GeoAngle::Longitude, hasPosition ? fix_.longitude : 0, coordinateFormat_);
    latitude_.setAll(GeoAngle::Latitude, hasPosition ? fix_.latitude : 0, coordinateFormat_);
    const int line = fontSize_ + 4;
    int baseline = coordinates_.top + line;
    int right = coordinates_.left;
    const struct {
        GeoAngle& angle;
        const char* first;
        const char* second;
    } rows[] = {{longitude_, "W", "E"}, {latitude_, "N", "S"}};
    // The first character of the stored text is dropped, as the row draws its own hemisphere
    // letters. The text must not be empty, since substr(1) throws on an empty string.
    for (const auto& row : rows) {
        // The text with its degree sign; the hemisphere letters follow it.
        const std::string value = row.angle.formatStored().substr(1);
        drawText(canvas, value, coordinates_.left, baseline, scheme.GpsStatusForeColor);
        Font* font = regularFace(&canvas, fontSize_);
        int x = coordinates_.left + (font != nullptr ? font->textWidth(value.c_str(), false, false) : 0) + 6;
        // The active hemisphere stands out: E and N for 0 and above.
        const bool secondActive =
            row.angle.axis() == GeoAngle::Longitude ? row.angle.degrees() >= 0 : row.angle.degrees() < 0;
        const std::string parts[] = {row.first, "/", row.second};
        for (int i = 0; i < 3; ++i) {
            const bool active = (i == 0 && !secondActive) || (i == 2 && secondActive);
            drawText(canvas, parts[i], x, baseline, active ? scheme.GpsBar3DFixColor : scheme.GpsStatusForeColor);
            x += (font != nullptr ? font->textWidth(parts[i].c_str(), false, false) : 0) + 2;
        }
        right = std::max(right, x);
        baseline += line;
    }
    // The loop leaves baseline one line too low, so a line is taken off and 4 pixels are added
    // below the text. With a font size of 12 and the top at 96, the baselines are 112 and 128 and
    // the area ends at 132. Its right edge follows the wider row.
    coordinateArea_ = box(coordinates_.left, coordinates_.top, right, baseline - line + 4);
}

void GpsViewDialog::paintAltitudeAndSpeed(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    const struct {
        std::string value;
        const char* unit;
    } rows[] = {{altitudeText(), altitudeUnit()}, {speedText(), speedUnit()}};
    // Two rows share the block; the digits fill a row above its rule line.
    const int rowHeight = (values_.bottom - values_.top) / 2;
    // The 12 pixels held back leave room for the offset above the digits and the rule below. In a
    // row of 30 the digits are at most 18 high, from 4 to 22, with the rule at 26.
    const int digitHeight = std::max(8, std::min(rowHeight - 12, fontSize_ * 3));
    int top = values_.top + 4;
    canvas.penWidth = 1;
    for (const auto& row : rows) {
        const int width = drawDigits(canvas, values_.left, top, digitHeight, row.value);
        drawText(canvas, row.unit, values_.left + width + 4, top + digitHeight, scheme.GpsStatusForeColor);
        canvas.setStrokeColor(scheme.GpsStatusForeColor);
        canvas.drawLine(values_.left, top + digitHeight + 4, values_.right, top + digitHeight + 4, false);
        top += rowHeight;
    }
}

// Draws the text as segment digits, records it for namedFields and returns its width, so that the
// caller can set a unit right after it.
int GpsViewDialog::drawDigits(RasterCanvas& canvas, int x, int y, int height, const std::string& text) {
    const uint32_t colour = packColor(UIScheme::current().GpsStatusForeColor);
    // The shared digits_ object is set up anew for each call, because the gauge and the value rows
    // use different heights. A height of 36 gives digits 19 wide and strokes 3 thick.
    digits_.canvas = &canvas;
    digits_.digitHeight = height;
    digits_.digitWidth = std::max(5, height * 11 / 20);
    digits_.thickness = std::max(2, digits_.digitWidth / 6);
    digits_.onColour = colour & 0xFFFFu;
    // The packed colour is cut to its low 16 bits, which leaves the top byte free for the weight
    // of the unlit bars.
    digits_.offColour = (kUnlitWeight << 24) | (colour & 0xFFFFu);
    digits_.drawUnlit = true;
    digits_.draw(x, y, "%s", {text});
    drawnDigits_.push_back(text);
    return digits_.measure("%s", {text}).width;
}

}  // namespace korvel
