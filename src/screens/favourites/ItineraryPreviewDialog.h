// A look at the map from the itinerary screens: one waypoint, or the whole
// itinerary with the waypoints still ahead marked by the map pane's flags
// (green at the first, orange between, the race flag at the last). The map
// fills the screen
// above the map screen's action bar, which names what is shown; the right
// soft key or the bar's button closes the preview, and the markers go with it.
#pragma once

#include "geometry/MapPoint.h"
#include "graphics/canvas/LinearGradient.h"
#include "screens/ScreenId.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/map/ActionBarPane.h"
#include "screens/map/MapPane.h"
#include "ui/DialogId.h"
#include "ui/NamedFields.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class Itinerary;
class MapView;
struct PointItem;

class ItineraryPreviewDialog : public MapHostDialog, public MapPaneOwner, public NamedFields {
public:
    static constexpr float kPointScale = 2.7f;
    // The itinerary's rectangle leaves this share of the pane free around it.
    static constexpr float kFitMargin = 1.2f;

    // One waypoint: the bar shows the title and the point's name (its
    // position when it has none).
    ItineraryPreviewDialog(const FavouritesContext& context, MapView* view, const PointItem& point,
                           const std::string& title);
    // The itinerary's route with the waypoints not yet reached.
    ItineraryPreviewDialog(const FavouritesContext& context, MapView* view, const Itinerary& itinerary);
    ~ItineraryPreviewDialog() override;

    const char* getClassName() const override { return "ItineraryPreviewDialog"; }
    int getDialogId() const override { return kItineraryPreviewDialog; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void setActive(bool active) override;
    // Leaving the stack gives the view its markers back.
    void onRemoved() override;
    void requestReposition() override {}

    bool pointMode() const { return pointMode_; }
    const MapPane& pane() const { return *pane_; }
    const ActionBarPane& actionBar() const { return bar_; }
    // The world positions marked on the map.
    const std::vector<MapPoint>& markers() const { return markers_; }
    // The bar's caption (what is previewed, and which point or how far) and
    // how many waypoints the map marks.
    std::vector<NamedField> namedFields() const override;

private:
    ItineraryPreviewDialog(DialogStack& stack, MapView* view, bool pointMode);
    // Hands the markers to the view, keeping what it marked before.
    void showMarkers(std::vector<MapPoint> markers);
    // The pane shows the point, or the whole rectangle.
    void placeView();
    void close();
    void restoreView();

    DialogStack& stack_;
    MapView* view_;
    bool pointMode_;
    std::unique_ptr<MapPane> pane_;
    ActionBarPane bar_;
    // The bar's two colours of the appearance scheme, top to bottom.
    LinearGradient barGradient_;
    std::vector<MapPoint> markers_;
    MapPoint point_;
    MapRect area_;
    // What the view marked and drew before the preview.
    std::vector<MapPoint> keptMarkers_;
    bool keptOverview_ = false;
    bool restored_ = false;
};

}  // namespace korvel
