// The component that shows the map view's frame inside a screen and turns
// the pen, keys and its on-screen buttons into zooms, rotations, tilts and
// pans of the view. It tells the view where the position cursor sits,
// mirrors the centre, scale, angle and elevation the view last accepted,
// and runs the held action (zoom, rotation, drag, tilt, glide) once per tick.
#pragma once

#include "mapview/MapView.h"
#include "screens/map/BatteryIndicator.h"
#include "screens/map/CircleMarker.h"
#include "screens/map/GpsArrow.h"
#include "screens/map/HighlightPulse.h"
#include "screens/map/InfoTextPane.h"
#include "screens/map/MapButton.h"
#include "screens/map/MapHostDialog.h"
#include "screens/map/MapInfoText.h"
#include "screens/map/MapPicker.h"
#include "screens/map/MapScreenMode.h"
#include "screens/map/RoundSign.h"
#include "screens/map/RouteFlags.h"
#include "screens/map/ScaleBar.h"
#include "ui/TickReceiver.h"
#include "ui/UIComponent.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace korvel {

enum class MapHeldAction {
    None = 0,
    ZoomIn = 1,
    ZoomOut = 2,
    RotateIncrease = 3,
    RotateDecrease = 4,
    Drag = 5,
    TiltUp = 6,
    TiltDown = 7,
    Glide = 8,
};

// What the pane reads of the screen that shows it.
class MapPaneOwner {
public:
    virtual ~MapPaneOwner() = default;
    // The map should follow the position again (the position hold ran out).
    virtual void requestReposition() = 0;
    // A tap on the map at a pane point; the picking answer (-5 or -4).
    virtual int pickAt(UIPoint /*point*/) { return -5; }
    // The box of the route to show whole; false without a route.
    virtual bool routeBox(MapRect& /*box*/) { return false; }
    // The speed (km/h) the map follows the vehicle at.
    virtual float followSpeedKmh() { return 0; }
    // The route's start while the vehicle waits there; false otherwise.
    virtual bool waitingRouteStart(MapPoint& /*start*/) { return false; }
    // The position of a fix good enough to follow; false without one.
    virtual bool followedFix(MapPoint& /*position*/) { return false; }
};

class MapPane : public UIComponent, public MapDrawingPane, public TickReceiver {
public:
    static constexpr int kDragSlack = 15;
    static constexpr int kGlideMs = 3000;
    static constexpr int kHoldTimeoutMs = 5000;
    static constexpr int kOverviewMs = 5000;
    static constexpr int kMarkerHideMs = 3000;
    // Percent of the frame a route overview and a shown rectangle fill.
    static constexpr int kOverviewFill = 50, kRectFill = 70;
    static constexpr int kLockedZoomPaceMs = 300;
    static constexpr float kMinScale = 2.0f, kMaxScale = 450000.0f;
    static constexpr int kMaxElevation = 45, kElevationStep = 5;
    static constexpr int32_t kUnset = 0x7FFFFFFF;

    // Commands of the pane's controls and of the map itself.
    enum Command : int {
        kZoomIn = 8,
        kZoomOut = 9,
        kPositionHold = -2,
        kTap = -5,
        kBubble = -4,
        kGpsStatus = -10,
        kZoomHold = -11,
        kRoundSign = -12,
        kInfoText = -13,
        kCameraMode = -16,
        kTiltDown = -17,
        kTiltUp = -18,
        kCursorMode = -20,
    };

    MapPane(MapView* view, MapPaneMode mode, MapPaneOwner* owner);
    ~MapPane() override;

    // MapDrawingPane.
    void resumeDrawing() override;
    void abortDrawing() override;

    void setParent(UIComponent* parent) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;
    void onTick() override;
    // One tick with the given elapsed time and tick period (milliseconds).
    void advance(int elapsedMs, int periodMs);

    // Pen input; answers the command for the owner (0: none).
    int handlePointerKind(int kind, UIPoint point);
    void handleEvent(int kind, intptr_t code) override;
    void cancelDrag();

    bool setView(int32_t x, int32_t y, float scale, uint16_t angle, bool redraw);
    // Shows a place away from the position (a maneuver picked in the road
    // book): the view centres on it and the position hold lights, so that
    // the map returns to the position when the hold runs out, as after a drag.
    void showPlace(MapPoint place);
    bool setElevation(int e);
    // Shows a world rectangle (70 % of the frame), north up and flat.
    void fitRect(const MapRect& rect);
    // Shows the whole route for five seconds, then follows again.
    void showRouteOverview();
    void resumeFollow();
    bool overviewActive() const { return overviewActive_; }
    // Lights the hold buttons as a centring on a found place does: the
    // position hold for the given time, the zoom hold for its usual one;
    // the view's centre is the middle of the pane until the hold ends.
    void holdPlace(int positionMs);
    void setMode(MapPaneMode mode) { mode_ = mode; }
    void setGpsQuality(int quality);
    void setLocked(bool on);
    // The view draws imagery or the world raster: the cursor is placed
    // anew when a flag changes, and the tilt buttons hide while the world
    // raster shows (the view keeps it flat).
    void setImageryMode(bool on);
    void setWorldRasterMode(bool on);
    bool imageryMode() const { return imageryMode_; }
    bool worldRasterMode() const { return worldRasterMode_; }
    // The view's drawing thread asks for the modes from any thread; the
    // pane takes them up at its next tick on the user-interface thread.
    void requestImageryMode(bool on) { imageryRequest_.store(on ? kRequestOn : kRequestOff); }
    void requestWorldRasterMode(bool on) { worldRasterRequest_.store(on ? kRequestOn : kRequestOff); }
    // What the drawing thread reads of the pane, published at every tick:
    // the view animates or is dragged; the world raster is wanted even
    // while a route is followed (the user moved or zoomed the map, or the
    // route overview shows); how long the last animation step took (0 at
    // rest).
    bool viewBusy() const { return viewBusy_.load(); }
    bool forceWorldRaster() const { return forceWorldRaster_.load(); }
    uint32_t lastAnimationStepMs() const { return animationStepMs_.load(); }
    void placeCursor();
    void requestRedraw();
    // The power manager's battery level (0 to 4 bars, 5 external power,
    // 6 no information): stored, and shown when the indicator shows another.
    void setBatteryLevel(int level);
    int batteryLevel() const { return batteryLevel_; }
    const BatteryIndicator& batteryIndicator() const { return battery_; }
    // The point under the position cursor, relative to the pane.
    UIPoint cursorPoint() const { return cursor_; }

    // The arrow over the position; kinds below 2 hide it. The pane repaints
    // when its kind or heading changes.
    void setArrowKind(int kind);
    void setArrowHeading(int degrees);
    // The arrow leans with the view's tilt (0 to 45) and is drawn at the
    // size factor; the pane repaints when either changed.
    void shapeArrow(int32_t tilt, float sizeFactor);
    const GpsArrow& arrow() const { return arrow_; }
    const ScaleBar& scaleBar() const { return scaleBar_; }
    const RouteFlags& flags() const { return flags_; }
    // The field pane's top-right corner over the pane ((0, 0): none); the
    // scale bar starts right of it.
    void setTogglerCorner(UIPoint corner) { togglerCorner_ = corner; }

    // Picks the object under a frame pixel and shows its bubble: kTap after
    // showing one, kBubble when the tap hit the object whose bubble shows
    // (the bubble hides then).
    int pickObject(MapPoint frame);
    void hideInfoBubble();
    // Another map was chosen: an object picked on a map is no longer one to
    // open, so its bubble goes with the pick's map.
    void forgetPickedMap();
    // The marked-up text over the top of the map; empty hides it.
    void showInfoText(const std::string& markup) { infoText_.showText(markup); }
    void hideInfoText() { infoText_.hide(); }
    const InfoTextPane& infoText() const { return infoText_; }

    // The round sign: a number in a red ring (-1: its icon instead).
    void setRoundSignText(int value) { roundSign_.setText(value); }
    void setRoundSignVisible(bool on);
    // Shows or hides the sign for the road's country; does nothing while
    // the sign shows for something else.
    void setRoadSignVisible(bool on, std::string_view mark);
    const RoundSign& roundSign() const { return roundSign_; }

    // The marker a tap places, and the world point under it (unset before
    // any tap).
    const CircleMarker& targetMarker() const { return targetMarker_; }
    MapPoint markerWorld() const { return markerWorld_; }
    // The keyboard cursor: the arrow keys move a green marker instead of
    // tilting and turning the map.
    void toggleCursorMode();
    bool cursorMode() const { return cursorMode_; }
    const CircleMarker& cursorMarker() const { return cursorMarker_; }
    bool infoBubbleShown() const { return bubble_.isVisible(); }
    const MapInfoText& infoBubble() const { return bubble_; }
    // The object of the last pick.
    const MapPickedObject& picked() const { return picked_; }
    // The picked landmark pulses in this colour while `highlighting`.
    bool highlighting() const { return highlighting_; }
    HighlightColour highlightColour() const { return pulse_.colour(); }
    MapPicker& picker() { return picker_; }
    // The map's icon size in pixels (the favourites' reach when picking).
    int iconSize = 16;

    bool isZoomHeld() const;
    bool isPositionHeld() const;
    // The screen pixel of a pixel of the view's frame (the pane's corner,
    // the stretched map's doubling and the tilted frame's raised top).
    UIPoint frameToScreen(int x, int y) const;

    MapPaneMode mode() const { return mode_; }
    MapHeldAction heldAction() const { return heldAction_; }
    MapView* view() const { return view_; }
    bool stretchMap() const { return stretchMap_; }
    // The count of the view's frames this pane has taken to show.
    uint64_t framesShown() const { return framesShown_.load(); }
    // Takes the view's newest frame, if it has one this pane has not shown,
    // to copy at the next paint; one that looks the same as the frame shown
    // is taken without a repaint.
    void takeNewFrame();
    // True when the pane has shown every frame before the view's newest: a
    // note of the newest is the only one on its way (any thread).
    bool showedEarlierFrames() const;
    // A frame was shown, the drawing thread is at rest and the pane shows its
    // last frame: what the pane shows is the view asked for, at full quality.
    bool settled() const;
    // The device draws the map at half resolution and doubles every pixel.
    void setStretchMap(bool on) { stretchMap_ = on; }
    const MapButton& button(int i) const { return buttons_[size_t(i)]; }

    // The view state the view last accepted.
    int32_t centerX = kUnset, centerY = kUnset;
    float scale = 0;
    uint16_t angle = 0;
    int32_t elevation = 0;
    uint16_t rotationStep = 5;
    bool locked = false;
    uint32_t cameraMode = 0;
    int32_t gpsQuality = -1;
    bool zoomHeld = false;
    // On Linux the pen is a mouse or a touch screen: the zoom and tilt buttons show.
    bool touchScreen = true;
    bool dragging = false;
    int32_t dragX = 0, dragY = 0;
    int32_t idleMs = 0;
    bool redrawPending = false;
    int32_t scaleBarInset = 0, tiltButtonLimit = 0;
    // The view the screen was left at, taken up at the first layout; the
    // start centre is shown when none was stored.
    StoredMapView storedView;
    MapPoint startCentre{kUnset, kUnset};
    static constexpr float kStartScale = 16.0f;

    enum ButtonIndex {
        kZoomInButton,
        kZoomOutButton,
        kPositionHoldButton,
        kGpsStatusButton,
        kZoomHoldButton,
        kTiltUpButton,
        kTiltDownButton,
        kCameraModeButton,
        kButtonCount
    };
    // The camera modes of the locked view; mode 4 gives the user the zoom,
    // tilt and rotation back.
    static constexpr uint32_t kCameraModes = 6, kFreeCameraMode = 4;

private:
    void startHeldAction(MapHeldAction action);
    void stopHeldAction();
    void stepHeldAction(int elapsedMs);
    void zoomStep(bool in, int elapsedMs);
    void dragStep();
    void glideStep(int elapsedMs);
    void enableHoldButton(int index);
    void returnToPosition();
    void setHoldButton(int index, bool enabled, bool held);
    void tickHoldButton(int index, int periodMs, int& idle, int limit, bool held, bool reposition);
    bool allowed() const { return !locked || cameraMode == kFreeCameraMode; }
    void showTiltButtons(bool zoomShown);
    void takeViewModeRequests();
    void publishViewState(int stepMs);
    void nextCameraMode();
    float scaleToShow(const MapRect& box, int fillPercent) const;
    void showBox(const MapRect& box, float boxScale);
    void layoutControls(bool widthChanged);
    // Lays the scale bar out for the scale and hands the view its width and
    // units, which make the drawing's zoom level.
    void layoutScaleBar(float atScale);
    void copyFrame(RasterCanvas& canvas);
    void paintFlags(RasterCanvas& canvas);
    void startHighlight();
    void pulseHighlight(int elapsedMs);
    void setHighlightColour(HighlightColour colour);
    void showInfoBubble(MapPoint frameAnchor);
    static int buttonCommand(int index);
    // The index of the visible button under the point, enabled or dimmed;
    // -1 for none.
    int visibleButtonAt(UIPoint point) const;
    void placeTargetMarker(UIPoint point);
    void followTargetPoint();
    void hideMarkerLater(CircleMarker& marker, int32_t& shownMs, int periodMs);
    void moveCursor(int direction);
    void layoutMarkers(bool widthChanged);

    MapView* view_;
    MapPaneMode mode_;
    MapPaneOwner* owner_;
    bool stretchMap_ = false;
    MapHeldAction heldAction_ = MapHeldAction::None;
    int32_t pressX_ = -1, pressY_ = -1;
    int32_t dragStartX_ = 0, dragStartY_ = 0;
    int pressedButton_ = -1;
    int32_t glideMs_ = 0;
    // The elevation of the free camera mode, kept while another mode runs.
    int32_t savedElevation_ = 0;
    int32_t glideLength_ = 0;
    int32_t glideDirX_ = 0, glideDirY_ = 0;
    int32_t positionIdleMs_ = 0;
    int32_t positionTimeoutMs_ = kHoldTimeoutMs;
    bool overviewActive_ = false;
    int32_t overviewMs_ = 0;
    float heldScale_ = 0;
    int32_t zoomIdleMs_ = kHoldTimeoutMs;
    int32_t lockedZoomMs_ = -1;
    std::atomic<uint64_t> framesShown_{0};
    // The view's count of changed frames when this pane last took one.
    uint64_t changesShown_ = 0;
    Stopwatch tickWatch_;
    UIPoint cursor_{0, 0};
    std::array<MapButton, kButtonCount> buttons_;
    ScaleBar scaleBar_;
    GpsArrow arrow_;
    float lastScaleShown_ = 0;
    InfoTextPane infoText_;
    MapInfoText bubble_;
    MapPicker picker_;
    MapPickedObject picked_;
    HighlightPulse pulse_;
    bool highlighting_ = false, highlightDirty_ = false;
    UIPoint togglerCorner_{0, 0};
    RoundSign roundSign_;
    bool roundSignPressed_ = false;
    CircleMarker targetMarker_;
    CircleMarker cursorMarker_{CircleMarker::kCursorColour};
    RouteFlags flags_;
    int routeFlagsDrawn_ = 0;
    MapPoint markerWorld_{kUnset, kUnset};
    UIPoint markerPoint_{0, 0};
    bool markerPlaced_ = false, markerMoved_ = false;
    int32_t markerSize_ = 0, markerMs_ = 0, cursorMarkerMs_ = 0;
    bool cursorMode_ = false;
    // A found place is shown in the middle while the position is held.
    bool placeCentred_ = false;
    std::array<int32_t, 4> cursorAcceleration_{};
    BatteryIndicator battery_;
    int batteryLevel_ = BatteryIndicator::kNoInformation;
    bool imageryMode_ = false, worldRasterMode_ = false;
    static constexpr int kNoRequest = 0, kRequestOff = 1, kRequestOn = 2;
    std::atomic<int> imageryRequest_{kNoRequest}, worldRasterRequest_{kNoRequest};
    std::atomic<bool> viewBusy_{false}, forceWorldRaster_{false};
    std::atomic<uint32_t> animationStepMs_{0};
};

}  // namespace korvel
