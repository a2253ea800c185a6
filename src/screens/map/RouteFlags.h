// The map pane's waving flags: green at the route's start, the race flag at
// its destination and orange at the itinerary's points. Each is a strip of
// cached pictures that the pane's tick steps through.
#pragma once

#include "mapview/MapView.h"
#include "screens/map/MapScreenMode.h"
#include "ui/elements/BusyIndicator.h"

#include <array>

namespace korvel {

class RasterCanvas;
class UIComponent;

class RouteFlags {
public:
    enum Strip { kGreen, kRace, kOrange, kStripCount };
    static constexpr int kSize = 40;
    // The strip's centre stands right of and above its point, so that the
    // pole's foot is on the point.
    static constexpr int kCentreRight = 15, kCentreUp = 19;

    // Where the pane shows the view's frame: a frame pixel (x, y) is the
    // pane pixel (left + x * factor, top + (y - offsetY) * factor).
    struct Placement {
        UIPoint origin;
        int factor = 1;
        int offsetY = 0;
        UIPoint onPane(MapPoint frame) const;
    };

    // Loads the pictures and adds to the pane the strips that stand on their
    // own point in the mode: the green and race strips but in the itinerary
    // preview, which draws them at its first and last points, and the
    // orange strip only in the location preview, where it marks the place.
    void attach(UIComponent& pane, MapPaneMode mode);
    // The strips the mode shows; the orange strip in navigation and the
    // cursor modes only while an itinerary is driven.
    void showFor(MapPaneMode mode, bool itineraryDriven);
    void hideAll();
    // Puts the strips on the route's start and destination and the first
    // itinerary point; a strip whose point is off the frame is hidden.
    void place(const MapView::RouteMarks& marks, const Placement& at);
    // Draws the itinerary's flags on the pane: orange at every point in
    // navigation; in the itinerary preview green at the first point, race
    // at the last and orange between. Returns how many were drawn.
    int paintRoute(RasterCanvas& canvas, MapPaneMode mode, const MapView::RouteMarks& marks, const Placement& at);
    // The next frame of the strips that wave in the mode; true when a
    // picture changed.
    bool advance(MapPaneMode mode);
    // The pane repainted the map under the strips.
    void markStale();

    const ImageStripElement& strip(Strip s) const { return strips_[size_t(s)]; }
    // Whether the mode shows the strip (wherever its points lie).
    bool shows(Strip s) const { return shown_[size_t(s)]; }
    // The pane pixel the strip's pole stands on.
    UIPoint standsOn(Strip s) const;

private:
    void load();
    // The box of a flag's picture whose pole stands on `foot`.
    static Rect boxAt(UIPoint foot);
    void setBoundsAt(ImageStripElement& strip, UIPoint point) const;
    void drawAt(RasterCanvas& canvas, Strip s, UIPoint point) const;

    std::array<ImageStripElement, kStripCount> strips_;
    std::array<bool, kStripCount> shown_{};
};

}  // namespace korvel
