/*
 * Draws a column with a bar, a light or progress gauge at its top, and the traffic events ahead
 * stacked upward from its bottom. Layout derives all sizes from the component's bounds and loads
 * matching pictures, and painting relies on its results. Route events replace a lock-guarded copy
 * of the event list and set a flag, which the tick turns into a repaint. Each paint works out the
 * rows and the light afresh from that copy and the vehicle's current segment. Progress comes from
 * the update job's calls or from the latest import record, which the tick polls.
 */
#include "screens/map/TrafficLightIcon.h"

#include "core/text/SafeFormat.h"
#include "core/threading/ProgressJob.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/LinearGradient.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "mapdata/RouteSegment.h"
#include "navigation/routing/RouteView.h"
#include "navigation/routing/VehicleOnRoute.h"
#include "navigation/traffic/TrafficEvent.h"
#include "navigation/traffic/TrafficOnRoute.h"
#include "ui/TickReceiver.h"
#include "ui/elements/UiText.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {
namespace {

// Ascending order matters: sizeStep keeps the last step that fits, so 54 gives 48, while 10 fits
// none and stays at 16.
constexpr int kSizeSteps[] = {16, 24, 32, 48, 64, 96, 128};

}  // namespace

TrafficLightIcon::TrafficLightIcon() : RouteListener(RouteEvent::TrafficUpdated) {}

TrafficLightIcon::~TrafficLightIcon() {
    if (route_ != nullptr) route_->removeListener(this);
    if (parent_ != nullptr) parent_->unregisterEvent(this);
    releaseImages();
}

void TrafficLightIcon::attach(RouteView* route) {
    if (route_ != nullptr) route_->removeListener(this);
    route_ = route;
    if (route_ != nullptr) route_->addListener(this);
}

int TrafficLightIcon::sizeStep(int limit) {
    int step = kSizeSteps[0];
    for (int size : kSizeSteps)
        if (size <= limit) step = size;
    return step;
}

int TrafficLightIcon::lightIndex(uint32_t level) {
    // The mapping is not monotonic: level 5 gives amber, while 3, 4 and everything above 5 give
    // red.
    if (level <= 1) return 0;
    if (level == 2 || level == 5) return 1;
    return 2;
}

std::string TrafficLightIcon::timeText(int32_t seconds) {
    // Rounds to the nearest minute, then to the nearest hour: 89 seconds give 01', 90 give 02',
    // 3570 give 60 minutes and so 1h, and 5400 give 2h. Zero and negative times are raised to 01'.
    const int32_t minutes = (seconds + 30) / 60;
    if (minutes < 60) return safeFormat("%02d'", {std::max(minutes, int32_t(1))});
    return safeFormat("%01dh", {(minutes + 30) / 60});
}

void TrafficLightIcon::setParent(UIComponent* parent) {
    UIComponent::setParent(parent);
    registerEvent(this);
}

void TrafficLightIcon::layout(const Rect& rect, RasterCanvas& /*canvas*/) {
    setBounds(rect);
    resetRegions();
    // Bounds are inclusive, hence the + 1. A width of 60 allows 54 for the icons, which become 48,
    // and 30 for the light, which becomes 24; the bar's 6 pixels become 7, with a margin of 26.
    const int width = rect.right - rect.left + 1;
    barHeight_ = rect.bottom - rect.top + 1;
    iconSize_ = sizeStep(width * 90 / 100);
    lightSize_ = sizeStep(width * 50 / 100);
    int bar = width * 10 / 100;
    // An odd width gives the bar a true middle column, which paint uses as cx: pixels 26 to 32
    // centre on 29.
    if (bar % 2 == 0) bar += 1;
    const int margin = (width - bar) >> 1;
    // The bar is exactly `bar` pixels wide and ends on the component's last
    // row (bounds are inclusive).
    shapeRect_ =
        Rect{rect.left + margin, rect.top + lightSize_, rect.left + margin + bar - 1, rect.top + barHeight_ - 1};
    // The picture names contain both sizes, so iconSize_ and lightSize_ must be set before this
    // call.
    loadImages();
    textSize_ = (iconSize_ * 80 / 100) / 2;
    rowGap_ = std::min(barHeight_ * 5 / 100, 10);
    rowPitch_ = textSize_ + iconSize_ + rowGap_;
    lightRadius_ = lightSize_ / 2;
    if (lightRadius_ % 2 == 0) lightRadius_ += 1;
    gaugeRadius_ = lightRadius_ + lightRadius_ * 60 / 100;
}

void TrafficLightIcon::loadImages() {
    // Layout can run again with other sizes, and overwriting the pointers without this would lose
    // the cached images still held.
    releaseImages();
    for (int level = 0; level < kLevels; ++level)
        trafficImages_[size_t(level)] =
            loadCachedImage(safeFormat("favorites/%d/traffic_%d", {iconSize_, level}), true);
    for (int light = 0; light < kLights; ++light)
        lightImages_[size_t(light)] = loadCachedImage(safeFormat("%d/light_%d", {lightSize_, light}), true);
}

void TrafficLightIcon::releaseImages() {
    for (Image*& image : trafficImages_) {
        if (image != nullptr) releaseCachedImage(image);
        image = nullptr;
    }
    for (Image*& image : lightImages_) {
        if (image != nullptr) releaseCachedImage(image);
        image = nullptr;
    }
}

void TrafficLightIcon::raiseLevel(uint32_t level) {
    // Compares light indexes, not levels: level 5 (amber) followed by level 3 (red) must end at
    // red.
    worstLevel_ = std::max(worstLevel_, lightIndex(level));
}

// The traffic rebuilds its list under the route lock and sends this event
// while holding it, so the list and the route it points into stay as they
// are while it is read. The list is copied here: painting never reads a
// list that is being rebuilt or a route that is gone.
void TrafficLightIcon::onRouteEvent(const RouteEventRecord& record) {
    std::vector<Entry> copy;
    if (record.traffic != nullptr) {
        for (const TrafficOnRoute& on : *record.traffic) {
            if (on.event == nullptr || on.segment == nullptr) continue;
            copy.push_back(Entry{on.segment->sequence, on.segment->cumulativeTime, on.event->severity});
        }
    }
    {
        // The copy is built before locking, so a painting thread waits only for the move. The
        // changed flag is set afterwards, so the tick that sees it finds the new list. An event
        // without traffic stores an empty list and so clears the rows.
        std::lock_guard hold(entriesLock_);
        entries_ = std::move(copy);
    }
    // Repainted on the user-interface thread at the next tick.
    entriesChanged_ = true;
}

void TrafficLightIcon::startProgress() {
    progressShown_ = true;
    progressPercent_ = 0;
    jobActive_ = true;
}

void TrafficLightIcon::setProgress(int percent) {
    progressShown_ = true;
    progressPercent_ = std::clamp(percent, 0, 100);
    jobActive_ = true;
}

void TrafficLightIcon::stopProgress() {
    progressShown_ = false;
    progressPercent_ = 0;
    jobActive_ = false;
}

std::shared_ptr<ProgressJob> TrafficLightIcon::importView() {
    import_ = std::make_shared<ProgressJob>();
    return import_;
}

bool TrafficLightIcon::importing() const {
    return import_ && !import_->done;
}

void TrafficLightIcon::onTick() {
    // Reads and clears the flag in one step, so an event that arrives meanwhile sets it again and
    // is not lost.
    if (entriesChanged_.exchange(false)) invalidate();
    // Ticks are added up until they exceed the period; the repaint for changed entries above does
    // not wait for that.
    if (tickElapsed_ <= kCheckPeriodMs) {
        tickElapsed_ += TickReceiver::kTickPeriod;
        return;
    }
    tickElapsed_ = 0;
    const bool importRunning = import_ && !import_->done;
    if (!jobActive_ && !importRunning && progressShown_) {
        progressShown_ = false;
        import_.reset();
        invalidate();
    } else if (jobActive_ || importRunning) {
        progressShown_ = true;
        // A running import overrides the percentage given by setProgress.
        if (importRunning) progressPercent_ = std::clamp(int(import_->progress.load()), 0, 100);
        invalidate();
    }
}

// Painting runs on the user-interface thread, where guidance publishes
// where it has the vehicle; the route is held while its segment is read.
bool TrafficLightIcon::currentPosition(uint32_t& sequence, uint32_t& time) const {
    if (route_ == nullptr) return false;
    const std::shared_ptr<const Route> route = route_->currentRoute();
    const std::shared_ptr<const VehicleOnRoute> guidance = route_->vehicleOnRoute();
    if (route == nullptr || !guidance->following()) return false;
    const RouteSegment* current = guidance->currentSegment;
    if (current == nullptr) return false;
    sequence = current->sequence;
    time = current->cumulativeTime;
    return true;
}

void TrafficLightIcon::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    const UIScheme& scheme = UIScheme::current();
    const Rect& b = bounds_;
    canvas.setAntialias(true);
    canvas.setFillColor(hasFlag(kFlagPressed) ? scheme.TrafficBarPressedColor : scheme.TrafficBarBkColor);
    canvas.fillRect(b.left, b.top, b.right, b.bottom);
    if (hasFlag(kFlagPressed)) {
        canvas.penWidth = 2;
        canvas.setStrokeColor(scheme.TrafficBarPressedBorderColor);
        canvas.drawLine(b.left, b.top, b.left, b.bottom, true);
        canvas.drawLine(b.left, b.top, b.right - 2, b.top, true);
    }
    canvas.penWidth = 1;
    canvas.setStrokeColor(scheme.TrafficBarSeparatorColor);
    canvas.drawLine(b.right - 1, b.top, b.right - 1, b.bottom, true);
    canvas.setFillColor(scheme.TrafficBarShapeColor);
    canvas.fillRect(shapeRect_.left, shapeRect_.top, shapeRect_.right, shapeRect_.bottom);
    const int cx = (shapeRect_.left + shapeRect_.right) >> 1;
    if (progressShown_) {
        paintGauge(canvas, cx);
    } else {
        canvas.drawEllipse(cx + 1, shapeRect_.top, 2 * lightRadius_, 2 * lightRadius_, false);
    }
    // Must come before the light is picked, because it recomputes worstLevel_.
    paintEvents(canvas, cx);
    const Image* light = lightImages_[size_t(worstLevel_)];
    if (!progressShown_ && light != nullptr && light->pixels != nullptr)
        canvas.drawImage(*light, cx - lightSize_ / 2 + 1, shapeRect_.top - lightSize_ / 2);
}

void TrafficLightIcon::paintGauge(RasterCanvas& canvas, int cx) {
    const UIScheme& scheme = UIScheme::current();
    const int cy = shapeRect_.top;
    const int diameter = 2 * gaugeRadius_;
    // The gauge runs from the bar's bottom to the top of the circle. With the bottom 300 below the
    // top and a radius of 20 that is 321 rows; 95 percent fills 304, of which 281 lie in the bar
    // and 23 in the circle. At 100 percent the circle's share is 40, its full diameter.
    const int gaugeHeight = shapeRect_.bottom - shapeRect_.top + gaugeRadius_ + 1;
    canvas.setFillColor(scheme.TrafficBarShapeColor);
    canvas.drawEllipse(cx + 1, cy, diameter, diameter, false);
    const int filled = gaugeHeight * progressPercent_ / 100;
    const int inBar = std::min(filled, shapeRect_.bottom - shapeRect_.top - gaugeRadius_ + 1);
    canvas.setFillColor(scheme.ProgressBarProgressColor);
    canvas.fillRect(shapeRect_.left, shapeRect_.bottom - inBar, shapeRect_.right, shapeRect_.bottom);
    // The part of the fill that reaches into the circle: a sharp gradient
    // step at the fill level colours the circle from there down.
    const int inCircle = filled - inBar;
    if (inCircle >= diameter) {
        canvas.drawEllipse(cx + 1, cy, diameter, diameter, false);
    } else {
        LinearGradient gradient;
        gradient.set(cx + 1, cy + gaugeRadius_ - inCircle, scheme.TrafficBarShapeColor, cx + 1, cy + gaugeRadius_,
                     scheme.ProgressBarProgressColor, false);
        canvas.gradient = &gradient;
        canvas.fillMode = RasterCanvas::kFillGradient;
        canvas.drawEllipse(cx + 1, cy, diameter, diameter, false);
        // The gradient is a local object, so the canvas must let go of it before the block ends.
        canvas.gradient = nullptr;
        canvas.fillMode = RasterCanvas::kSolid;
    }
    drawCentredText(canvas, safeFormat("%d%%", {progressPercent_}).c_str(), cx + 1, cy, diameter / 4,
                    scheme.TrafficBarTextColor, true);
}

void TrafficLightIcon::paintEvents(RasterCanvas& canvas, int cx) {
    const UIScheme& scheme = UIScheme::current();
    // Reset before the early return below, so a paint without events or without a position shows
    // light 0 and no texts.
    worstLevel_ = 0;
    shownTexts_.clear();
    std::vector<Entry> entries;
    {
        std::lock_guard hold(entriesLock_);
        entries = entries_;
    }
    uint32_t currentSequence = 0, currentTime = 0;
    if (entries.empty() || !currentPosition(currentSequence, currentTime)) return;
    int y = shapeRect_.bottom - rowPitch_;
    for (const Entry& entry : entries) {
        // An event on the current segment counts as reached and gets no row.
        if (entry.sequence <= currentSequence) continue;
        // Levels above the last icon's take the last icon.
        Image* icon = trafficImages_[std::min<size_t>(entry.level, kLevels - 1)];
        if (icon == nullptr) continue;
        if (icon->pixels != nullptr) {
            // The image object keeps this value between paints, so it is written both ways.
            icon->grey = progressShown_ ? 1 : 0;
            canvas.drawImage(*icon, cx - iconSize_ / 2, y);
        }
        // Signed operands let an event time below the current one come out negative, which
        // timeText shows as 01'.
        const std::string text = timeText(int32_t(entry.time) - int32_t(currentTime));
        drawCentredText(canvas, text.c_str(), cx, y + iconSize_ + textSize_ / 2, textSize_, scheme.TrafficBarTextColor,
                        true);
        shownTexts_.push_back(text);
        y -= rowPitch_;
        // With a bar from 24 to 399, a pitch of 77 and a gap of 10, rows start at 322, 245, 168
        // and 91; the next would start at 14, which is under 34, so the loop ends.
        if (y < shapeRect_.top + rowGap_) break;
        raiseLevel(entry.level);
    }
}

}  // namespace korvel
