/*
 * Animates and places the route's flags. showFor records in shown_ which flags the mode wants, and
 * place then makes a strip visible only if its point is also known. Flags that have no strip of
 * their own, such as those at further itinerary points, are drawn by paintRoute straight onto the
 * canvas with the strip's current picture. advance steps the pictures for both kinds, so drawn
 * flags and strips wave together.
 */
#include "screens/map/RouteFlags.h"

#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "ui/UIComponent.h"

#include <string>

namespace korvel {

namespace {

// Indexed by Strip, so the names must keep the order green, race, orange.
constexpr std::array<const char*, RouteFlags::kStripCount> kNames = {"GreenFlag", "RaceFlag", "OrangeFlag"};
constexpr int kPictures = 5;
// Each picture lasts two ticks.
constexpr int kTicksPerPicture = 2;

// One unset coordinate is enough to make the point unknown.
bool known(MapPoint p) {
    return p.x != MapView::kUnset && p.y != MapView::kUnset;
}

}  // namespace

UIPoint RouteFlags::Placement::onPane(MapPoint frame) const {
    // With origin (10, 20), factor 2 and offsetY 5, the frame pixel (30, 15) lands on the pane
    // pixel (70, 40).
    return {origin.x + frame.x * factor, origin.y + (frame.y - offsetY) * factor};
}

// The pictures come from the card's images, which may open after the pane
// is built: a strip without them tries again at the next layout.
void RouteFlags::load() {
    for (int s = 0; s < kStripCount; ++s) {
        ImageStripElement& strip = strips_[size_t(s)];
        // The first picture stands for the whole strip: if it loaded, the strip is kept.
        if (!strip.images.empty() && strip.images.front() != nullptr) continue;
        // The entries of an earlier attempt are given back before the list is rebuilt, so that
        // repeated attempts don't pile up references.
        for (Image* image : strip.images) releaseCachedImage(image);
        strip.images.clear();
        // The pictures run from number 4 down to 0 with two entries each, so a strip has ten
        // entries, starting GreenFlag04, GreenFlag04, GreenFlag03.
        for (int k = kPictures - 1; k >= 0; --k) {
            const std::string name = std::string(kNames[size_t(s)]) + "0" + std::to_string(k);
            for (int t = 0; t < kTicksPerPicture; ++t) strip.images.push_back(loadCachedImage(name, true));
        }
        strip.shown = 0;
    }
}

void RouteFlags::attach(UIComponent& pane, MapPaneMode mode) {
    load();
    for (ImageStripElement& strip : strips_) {
        // The strips start hidden, because they have no position until place has run.
        strip.setFlag(kFlagVisible, false);
        strip.setFlag(kFlagTouchable, false);
    }
    if (mode != MapPaneMode::ItineraryPreview) {
        pane.addChild(&strips_[kGreen]);
        pane.addChild(&strips_[kRace]);
    }
    if (mode == MapPaneMode::LocationPreview) pane.addChild(&strips_[kOrange]);
}

void RouteFlags::hideAll() {
    shown_.fill(false);
    for (ImageStripElement& strip : strips_) strip.setFlag(kFlagVisible, false);
}

void RouteFlags::showFor(MapPaneMode mode, bool itineraryDriven) {
    load();
    hideAll();
    switch (mode) {
        case MapPaneMode::Navigation:
        case MapPaneMode::ExpandedFromNavigation:
        case MapPaneMode::CursorFromNavigation:
            shown_ = {true, true, itineraryDriven};
            break;
        case MapPaneMode::ItineraryPreview:
            shown_ = {true, true, true};
            break;
        case MapPaneMode::LocationPreview:
            shown_ = {false, false, true};
            break;
        case MapPaneMode::CursorFromFreeMap:
            shown_ = {false, false, itineraryDriven};
            break;
        // The plain, free map and expanded free map panes show no flags.
        default:
            break;
    }
    for (int s = 0; s < kStripCount; ++s) strips_[size_t(s)].setFlag(kFlagVisible, shown_[size_t(s)]);
}

Rect RouteFlags::boxAt(UIPoint foot) {
    // A foot at (100, 100) gives a box from (95, 61) to (134, 100), so the picture's bottom row
    // lies level with the foot. standsOn reverses this sum and must change along with it.
    const int left = foot.x + kCentreRight - kSize / 2, top = foot.y - kCentreUp - kSize / 2;
    return {left, top, left + kSize - 1, top + kSize - 1};
}

void RouteFlags::setBoundsAt(ImageStripElement& strip, UIPoint point) const {
    const Rect box = boxAt(point);
    // The size is fixed, so comparing the top left corner is enough to skip a strip that has not
    // moved.
    if (strip.bounds().left != box.left || strip.bounds().top != box.top) {
        strip.setBounds(box);
    }
}

void RouteFlags::place(const MapView::RouteMarks& marks, const Placement& at) {
    const std::array<MapPoint, kStripCount> points = {
        marks.origin, marks.destination,
        marks.points.empty() ? MapPoint{MapView::kUnset, MapView::kUnset} : marks.points.front()};
    for (int s = 0; s < kStripCount; ++s) {
        ImageStripElement& strip = strips_[size_t(s)];
        // shown_ itself is left alone, so a strip comes back by itself once its point is known
        // again.
        const bool on = shown_[size_t(s)] && known(points[size_t(s)]);
        strip.setFlag(kFlagVisible, on);
        if (on) setBoundsAt(strip, at.onPane(points[size_t(s)]));
    }
}

UIPoint RouteFlags::standsOn(Strip s) const {
    const Rect& b = strips_[size_t(s)].bounds();
    return {b.left + kSize / 2 - kCentreRight, b.top + kSize / 2 + kCentreUp};
}

void RouteFlags::drawAt(RasterCanvas& canvas, Strip s, UIPoint point) const {
    const ImageStripElement& strip = strips_[size_t(s)];
    const Image* image = strip.images.empty() ? nullptr : strip.images[size_t(strip.shown)];
    if (image != nullptr) {
        const Rect box = boxAt(point);
        canvas.drawImage(*image, box.left, box.top);
    }
}

int RouteFlags::paintRoute(RasterCanvas& canvas, MapPaneMode mode, const MapView::RouteMarks& marks,
                           const Placement& at) {
    const bool preview = mode == MapPaneMode::ItineraryPreview;
    // In navigation shown_[kOrange] is set only while an itinerary is driven, so a plain route
    // draws nothing here.
    if (!shown_[kOrange] || (mode != MapPaneMode::Navigation && !preview)) return 0;
    int drawn = 0;
    const size_t count = marks.points.size();
    for (size_t i = 0; i < count; ++i) {
        const MapPoint p = marks.points[i];
        // The preview leaves out both ends, which get the race and green flags after the loop.
        if (!known(p) || (preview && (i == 0 || i + 1 == count))) continue;
        drawAt(canvas, kOrange, at.onPane(p));
        ++drawn;
    }
    if (!preview || count == 0) return drawn;
    const MapPoint first = marks.points.front();
    MapPoint last = marks.points.back();
    if (known(last)) {
        // A round trip would hide its start under its end.
        if (count > 1 && last == first) last = {last.x - 5, last.y - 5};
        // The race flag goes first, so the green one lies on top where they overlap. The round
        // trip's shift is in frame pixels: at factor 2 it moves the flag ten pane pixels.
        drawAt(canvas, kRace, at.onPane(last));
        ++drawn;
    }
    if (known(first)) {
        drawAt(canvas, kGreen, at.onPane(first));
        ++drawn;
    }
    return drawn;
}

bool RouteFlags::advance(MapPaneMode mode) {
    const bool all = mode == MapPaneMode::Navigation || mode == MapPaneMode::ItineraryPreview;
    if (!all && mode != MapPaneMode::LocationPreview) return false;
    bool changed = false;
    for (int s = 0; s < kStripCount; ++s) {
        // The location preview waves only the orange flag.
        if (!all && s != kOrange) continue;
        ImageStripElement& strip = strips_[size_t(s)];
        if (strip.images.empty()) continue;
        const Image* before = strip.images[size_t(strip.shown)];
        strip.shown = (strip.shown + 1) % int(strip.images.size());
        // Moving on to the second entry of the same picture changes nothing visible, so it asks
        // for no repaint.
        if (strip.images[size_t(strip.shown)] == before) continue;
        changed = true;
        // A hidden strip is stepped as well, since paintRoute may be drawing its picture; the
        // return value tells the caller about that change.
        if (strip.isVisible()) strip.invalidate();
    }
    return changed;
}

void RouteFlags::markStale() {
    for (ImageStripElement& strip : strips_) strip.stale = true;
}

}  // namespace korvel
