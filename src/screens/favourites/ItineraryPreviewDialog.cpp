/*
 * Lays a map pane above an action bar and lends the shared map view the preview's markers until
 * the dialog goes. The public constructors only prepare the point or the rectangle to show; the
 * view is positioned from layout, once the pane has a size. The view's earlier markers are set
 * aside in showMarkers and handed back by restoreView, on removal or at the latest on destruction.
 */
#include "screens/favourites/ItineraryPreviewDialog.h"

#include "favourites/PointItem.h"
#include "geometry/GeoAngle.h"
#include "graphics/canvas/RasterCanvas.h"
#include "mapview/MapView.h"
#include "navigation/itinerary/Itinerary.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cmath>

namespace korvel {
namespace {

int even(int x) {
    return x + (x & 1);
}

}  // namespace

// The pane and the bar are owned here but added as children by address, so the destructor takes
// them off before they are destroyed.
ItineraryPreviewDialog::ItineraryPreviewDialog(DialogStack& stack, MapView* view, bool pointMode)
    : stack_(stack),
      view_(view),
      pointMode_(pointMode),
      pane_(std::make_unique<MapPane>(view, pointMode ? MapPaneMode::LocationPreview : MapPaneMode::ItineraryPreview,
                                      this)),
      bar_(pointMode ? MapScreenMode::LocationPreview : MapScreenMode::ItineraryPreview) {
    mapPane = pane_.get();
    bar_.gradient = &barGradient_;
    bar_.setFlag(kFlagOpaque, true);
    addChild(pane_.get());
    addChild(&bar_);
}

ItineraryPreviewDialog::ItineraryPreviewDialog(const FavouritesContext& context, MapView* view, const PointItem& point,
                                               const std::string& title)
    : ItineraryPreviewDialog(context.stack, view, true) {
    point_ = MapPoint{point.x, point.y};
    showMarkers({point_});
    bar_.setTitleText(title);
    bar_.setDetailText(point.name.empty() ? formatCoordinates(point.x, point.y, context.host.coordinateFormat())
                                          : point.name);
}

ItineraryPreviewDialog::ItineraryPreviewDialog(const FavouritesContext& context, MapView* view,
                                               const Itinerary& itinerary)
    : ItineraryPreviewDialog(context.stack, view, false) {
    std::vector<MapPoint> remaining;
    // A saved itinerary's preview marks what is left of it; the itinerary
    // being driven marks its own waypoints.
    if (itinerary.preview() != nullptr) {
        itinerary.collectRemainingPoints(remaining);
        area_ = itinerary.previewBounds();
    } else {
        itinerary.collectPoints(remaining);
        area_ = itinerary.bounds();
    }
    // A waypoint can lie outside the route's rectangle, so each one widens it; this has to happen
    // before the vector is moved away below.
    for (const MapPoint& p : remaining) area_.include(MapRect{p.x, p.y, p.x, p.y});
    showMarkers(std::move(remaining));
    bar_.setTitleText(itinerary.name());
    bar_.setDetailText(itinerary.preview() != nullptr ? itinerary.routeLengthAndTimeText() : std::string());
    if (view_ != nullptr) {
        keptOverview_ = view_->itineraryOverview;
        view_->itineraryOverview = true;
    }
}

ItineraryPreviewDialog::~ItineraryPreviewDialog() {
    restoreView();
    removeChild(&bar_);
    removeChild(pane_.get());
}

std::vector<NamedField> ItineraryPreviewDialog::namedFields() const {
    return {{"Caption", bar_.caption().text().value_or("")}, {"Markers", std::to_string(markers_.size())}};
}

void ItineraryPreviewDialog::onRemoved() {
    restoreView();
}

void ItineraryPreviewDialog::restoreView() {
    // Both onRemoved and the destructor come here; a second pass would hand the view the already
    // emptied keptMarkers_ and wipe whatever it marks by then.
    if (view_ == nullptr || restored_) return;
    restored_ = true;
    view_->routePoints = std::move(keptMarkers_);
    view_->itineraryOverview = keptOverview_;
    view_->requestRedraw(true);
}

// Called once per dialog: a second call would keep the preview's own markers as the earlier ones.
// Without a view the list is still filled, for markers() and namedFields().
void ItineraryPreviewDialog::showMarkers(std::vector<MapPoint> markers) {
    markers_ = std::move(markers);
    if (view_ == nullptr) return;
    keptMarkers_ = std::move(view_->routePoints);
    view_->routePoints = markers_;
}

void ItineraryPreviewDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    UIDialog::layout(rect, canvas);
    const int height = rect.bottom - rect.top + 1;
    // At least 6 mm and a tenth of the height: at 160 dpi and 455 rows the larger of 38 and 45,
    // made even as 46. Rectangles include their last row, so from top 0 the bar takes rows 409 to
    // 454 and the pane 0 to 408.
    const int bar = even(std::max(int(std::lround(float(canvas.dpi) / 25.4f * 6.0f)), height * 10 / 100));
    const Rect barRect{rect.left, rect.bottom - bar + 1, rect.right, rect.bottom};
    bar_.layout(barRect, canvas);
    const UIScheme& scheme = UIScheme::current();
    barGradient_.set(barRect.left, barRect.top, scheme.NavigationBarBackgroundFromGradColor, barRect.left,
                     barRect.bottom, scheme.NavigationBarBackgroundToGradColor, true);
    pane_->layout({rect.left, rect.top, rect.right, barRect.top - 1}, canvas);
    placeView();
}

void ItineraryPreviewDialog::placeView() {
    const Rect& b = pane_->bounds();
    const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    if (w <= 0 || h <= 0) return;
    if (pointMode_) {
        // A point the view refuses leaves the pane where it was, at the
        // preview's scale.
        if (!pane_->setView(point_.x, point_.y, kPointScale, 0, true)) {
            pane_->setView(pane_->centerX, pane_->centerY, kPointScale, 0, true);
        }
        return;
    }
    if (area_.isUnset()) return;
    // World units per pixel that fit the rectangle in the pane; east-west
    // units shrink with the latitude, so fitting them unshrunk errs wide.
    const float across = float(area_.maxX - area_.minX) / float(w);
    const float down = float(area_.maxY - area_.minY) / float(h);
    // The tighter axis decides: 48000 by 20000 units in a 480 by 400 pane need 100 and 50 per
    // pixel, so 120 with the margin, if kMaxScale allows it. A rectangle of a single position
    // gives 0 and is raised to kPointScale.
    const float scale = std::clamp(std::max(across, down) * kFitMargin, kPointScale, MapPane::kMaxScale);
    // Summed in 64 bits, as two large coordinates could overflow 32 before the halving.
    pane_->setView(int32_t((int64_t(area_.minX) + area_.maxX) / 2), int32_t((int64_t(area_.minY) + area_.maxY) / 2),
                   scale, 0, true);
}

void ItineraryPreviewDialog::handleEvent(int kind, intptr_t code) {
    pane_->handleEvent(kind, code);
    if (kind == kEventKindKeyUp && (code == ActionBarPane::kMenuCommand || code == ENKey_Soft2)) {
        close();
    }
}

void ItineraryPreviewDialog::handlePointer(int kind, PointerEvent& event) {
    const UIPoint point{event.x, event.y};
    bar_.handlePointer(kind, event);
    // A drag that began on the map goes on when the pointer crosses the bar; otherwise the bar
    // keeps the event from the pane.
    if (bar_.bounds().contains(point) && !pane_->dragging) {
        pane_->cancelDrag();
        return;
    }
    const int command = pane_->handlePointerKind(kind, point);
    if (command != 0) pane_->handleEvent(kind == kPointerRelease ? kEventKindKeyUp : kEventKindKeyDown, command);
}

void ItineraryPreviewDialog::setActive(bool active) {
    if (active && view_ != nullptr) {
        const Rect& p = pane_->bounds();
        const int w = p.right - p.left + 1, h = p.bottom - p.top + 1;
        // The view takes the pane's size before the base activates it, halved for a stretched map:
        // 480 by 400 becomes 240 by 200. Before the first layout there may be no size to pass on.
        if (w > 0 && h > 0) view_->resize(pane_->stretchMap() ? w / 2 : w, pane_->stretchMap() ? h / 2 : h);
    }
    MapHostDialog::setActive(active);
    if (active && view_ != nullptr) {
        view_->setSuspended(false);
        if (stack_.top() == this) pane_->requestRedraw();
    }
}

void ItineraryPreviewDialog::close() {
    stack_.close(this, false);
}

}  // namespace korvel
