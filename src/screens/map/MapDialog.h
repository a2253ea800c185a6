// The map and guidance screen: the root of the dialog stack. It owns the map
// drawing chain (overlay painter, map view, map pane), the heads-up field
// pane with its eight fields, the next-street pane, the maneuver sign and
// the action bar, and lays them out for its mode and the screen's
// orientation. Its teardown stores the view and the route's origin.
#pragma once

#include "core/text/DistanceText.h"
#include "graphics/canvas/LinearGradient.h"
#include "mapview/MapView.h"
#include "mapview/OverlayPainter.h"
#include "navigation/guidance/GuidanceHost.h"
#include "navigation/positioning/PositionSample.h"
#include "screens/map/ActionBarPane.h"
#include "screens/map/HudField.h"
#include "screens/map/MapHostDialog.h"
#include "screens/map/MapPane.h"
#include "screens/map/MapScreenMode.h"
#include "screens/map/TogglerSetPane.h"
#include "ui/NamedFields.h"
#include "ui/TickReceiver.h"
#include "ui/elements/OverlayPanel.h"
#include "ui/text/TextLabel.h"

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class MapFile;

// What the screen is built from.
struct MapDialogSetup {
    MapViewHost* host = nullptr;
    std::vector<const MapFile*> maps;
    // The map template to load (a file of the data folder's "templates").
    std::string templatePath;
    std::string fontFolder;
    // The device profile's "StretchMap": the view draws a quarter of the pixels.
    bool stretchMap = false;
    // Where the view starts when no stored view can be shown (a first
    // start): the middle of the first map.
    MapPoint startCentre{MapView::kUnset, MapView::kUnset};
    // The published GPS fix, read on the user-interface thread.
    std::function<PositionSample()> fixSample;
    // Where the route starts, for the teardown; kUnset without a route.
    std::function<MapPoint()> routeOrigin;
};

class MapDialog : public MapHostDialog, public MapPaneOwner, public TickReceiver, public NamedFields {
public:
    static constexpr int kDialogId = 43;
    static constexpr int kFieldCount = 8;
    enum Field {
        kSpeed,
        kHour,
        kAltitude,
        kTravelledDistance,
        kDistanceDestination,
        kTimeDestination,
        kEta,
        kSpeedMax
    };

    // The screen, or null with the reason in error: it cannot work without
    // its map view and a loaded template.
    static std::unique_ptr<MapDialog> create(const MapDialogSetup& setup, std::string& error);
    ~MapDialog() override;

    const char* getClassName() const override { return "MapDialog"; }
    const char* getBaseClassName() const override { return "MapDialog"; }
    int getDialogId() const override { return kDialogId; }
    int getBaseDialogId() const override { return kDialogId; }
    bool isMapScreen() const override { return true; }

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleEvent(int kind, intptr_t id) override;
    void setActive(bool active) override;

    // Follows the published fix: its status, the free-road fields and the
    // map's position.
    void onTick() override;
    // Moves the map (unless the user holds it) and the arrow to a position.
    void onPositionUpdate(int32_t heading, MapPoint position);
    // The shown heads-up fields, bottom slot first.
    std::vector<NamedField> namedFields() const override;

    // MapPaneOwner.
    void requestReposition() override { repositionPending = true; }

    // Mode changes through the transition table; the layout follows.
    void applyEvent(MapScreenEvent event);
    void restoreMode();

    MapScreenMode screenMode() const { return screenMode_; }
    MapPane& pane() { return *pane_; }
    MapView& mapView() { return *view_; }
    TogglerSetPane& togglerSetPane() { return togglers_; }
    HudField& field(Field f) { return fields_[size_t(f)]; }
    ActionBarPane& actionBar() { return actionBar_; }
    OverlayPanel& nextStreetPane() { return nextStreet_; }
    OverlayPanel& maneuverSign() { return maneuverSign_; }
    const Rect& trafficRect() const { return trafficRect_; }
    // The map pane's rectangle after the layout.
    const Rect& mapRect() const { return pane_->bounds(); }

    // The fields shown per mode are stored under the mode's key.
    void saveFieldSet();

    // Guidance display: a record's texts into the shown fields, the next
    // street and the action bar; force rewrites what did not change.
    void updateGuidanceInfo(const GuidanceInfo& info, bool nameChanged, bool force);
    // The clock field, then the arrival time.
    void formatClock();
    // The arrival time; true when its texts changed.
    bool updateEta();
    void showNextStreetName(const GuidanceInfo& info);
    void hideNextStreetPane();
    void onShow() override;
    // Speeds in km/h, or mph unless "DistanceUnits" is "kph".
    static MeasureText formatSpeed(int32_t kmh);
    static std::string speedUnitLabel();
    // Seconds since the epoch; the clock fields read it.
    std::function<int64_t()> clockNow = [] { return int64_t(std::time(nullptr)); };

    bool navigationActive = false;
    bool routeOverviewActive = false;
    bool adventureNavigation = false;
    bool trafficIconEnabled = false;
    bool repositionPending = false;
    int modeIdleTicks = 0;
    // The record the fix fills while no route is followed.
    GuidanceInfo freeRoadInfo;

private:
    explicit MapDialog(const MapDialogSetup& setup);
    bool build(const MapDialogSetup& setup, std::string& error);
    void setupHudFields();
    void applyFieldSet(bool navigation);
    void showStoredFields(const char* key);
    void setScreenMode(MapScreenMode mode);
    MeasureText clockTexts(int64_t secondsFromNow) const;
    bool showClock(HudField& field, const MeasureText& text);

    // Layouts of the modes (W x H, landscape when wider than high).
    int barHeight() const;
    void layoutTraffic();
    void layoutBase();
    void layoutNavigation();
    void layoutSigns();
    void layoutBarOnly();
    void setVisible(UIElement& element, bool on) { element.setFlag(kFlagVisible, on); }

    std::function<MapPoint()> routeOrigin_;
    std::function<PositionSample()> fixSample_;
    PositionSample lastFix_;
    std::unique_ptr<OverlayPainter> painter_;
    std::unique_ptr<MapView> view_;
    std::unique_ptr<MapPane> pane_;
    MapScreenMode screenMode_ = MapScreenMode::FreeMap;
    std::vector<HudField> fields_;
    TogglerSetPane togglers_;
    ActionBarPane actionBar_{MapScreenMode::FreeMap};
    OverlayPanel nextStreet_;
    TextLabel nextStreetLabel_;
    OverlayPanel maneuverSign_;
    LinearGradient barGradient_;
    LinearGradient paneGradient_;
    Rect trafficRect_;
    RasterCanvas* canvas_ = nullptr;
    float unit_ = 4.7f;
};

}  // namespace korvel
