// The map renderer made into the drawing service of the map screen: two
// RGB565 frames that a drawing thread paints alternately while the screen
// shows the other, a dispatcher over the request states (frame, callback
// job), redraw requests from the user-interface thread that fold
// into few quick frames, a quality frame 500 ms after the last request, and
// the choice between vector map, raster imagery and world overview raster.
#pragma once

#include "core/threading/Stopwatch.h"
#include "core/threading/Thread.h"
#include "mapview/AerialImageryLayer.h"
#include "mapview/MapViewHost.h"
#include "mapview/OverlayPainter.h"
#include "mapview/RasterLayer.h"
#include "mapview/WorldRaster.h"
#include "render/MapRenderer.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class TimerThread;

class MapView : public MapRenderer, public Thread {
public:
    enum State { Idle = 0, Drawing = 1, CallbackJob = 2, FrameQueued = 3 };
    // Layer masks of the frame pass.
    static constexpr uint32_t kImageryMask = 0x71A, kWorldUnderMapMask = 0xE38, kImageryFirst = 0x100;
    static constexpr int kSettleMs = 500;
    static constexpr int kFirstFrameWaitMs = 2000;
    static constexpr float kWorldModeScale = 20035.9f, kLatchScale = 2000.0f;
    static constexpr int32_t kUnset = 0x7FFFFFFF;

    using Job = std::function<void(const std::atomic<bool>& abort)>;

    // The painter becomes the renderer's canvas; the world raster archive is
    // opened from the host's data folder and the imagery layer initialised.
    MapView(OverlayPainter& painter, MapViewHost& host, TimerThread* timer);
    ~MapView() override;

    // A map's country code as the view's country hooks know it.
    static uint32_t normalisedCountry(uint32_t code);
    uint16_t normaliseCountryCode(uint32_t code) const override { return uint16_t(normalisedCountry(code)); }

    // Setters of the user-interface thread: true when the view changed, and
    // a redraw is then queued.
    bool loadTemplate(const std::string& path);
    bool setCenter(int32_t x, int32_t y);
    bool setScale(float scale);
    bool setRotation(uint16_t degrees);
    bool setTilt(uint32_t tilt);
    // A new 3D layer for the open maps, drawn over every vector-map frame;
    // false when the drawing thread could not be stopped for the change.
    bool load3DObjects();
    // The labels' fonts from folder ("" for the built-in ones); false when
    // the drawing thread could not be stopped for the change.
    bool setFontFolder(std::string_view folder);
    // Where the map reads the route and itinerary it shows from the next
    // frame on, and the traffic and blocked roads on it (none: the route
    // shows unmarked); a null source stops the frame in progress, so that
    // the source and its traffic can go away.
    void setRouteSource(const RouteSource* source, const TrafficView* traffic = nullptr);
    bool setView(int32_t x, int32_t y, float scale, uint16_t rotation, uint32_t tilt, bool force);
    bool setView(int32_t x, int32_t y, float scale, uint16_t rotation, bool force);
    // A drag on the pane; offsets are halved when the pane draws at double resolution.
    bool panByPaneOffset(int32_t x, int32_t y, int dx, int dy, bool doubleResolution, bool clamp);
    void setScreenAnchor(int x, int y);

    // Whether the frames from the next on draw the buildings (the map
    // screen's configuration may leave them out while it has a fix); the
    // drawing thread takes it with the rest of the view asked for.
    bool setBuildings(bool shown);

    // The screen's density in dots per inch, which sizes the labels and
    // icons of the frames from the next on; the drawing thread takes it
    // with the rest of the view asked for.
    bool setDensity(int32_t dpi);
    // While navigating, the roads are drawn on the navigation's width base
    // (the imagery's over imagery) instead of the map's; taken by the next
    // frame.
    bool setNavigating(bool on);
    // The two street names the screen shows beside the map, which the map
    // then does not label; taken by the next frame.
    void setShownStreetNames(const std::string& first, const std::string& second);
    // The map screen's scale bar (its width in pixels and units): the
    // distance it shows at the drawn scale is the zoom level that decides
    // which favourites the frames from the next on draw.
    void setRuler(int32_t width, bool metric);

    // The view last asked for through the setters (read under the view lock).
    bool requestedBuildings();
    MapPoint requestedCentre();
    float requestedScale();
    uint32_t requestedTilt();

    void resize(int width, int height);
    void requestRedraw(bool force);
    bool requestCallbackJob(Job job);
    // Drops a queued frame, or stops a running callback job and waits for it.
    void stopJobs();
    bool abortAndWait();
    // Runs the settle timer's work: a quality frame once nothing runs and
    // the view is not suspended.
    void settle();
    // The drawing thread reads the map list and its cell queries through a
    // whole frame: the list changes only once no frame or job runs.
    void setMaps(std::vector<const MapFile*> maps, const MapFile* baseMap = nullptr);

    // Calls `read` with the front frame under the application lock.
    void withFrontFrame(const std::function<void(const uint16_t* pixels, int width, int height)>& read);
    const uint16_t* frontFrame();

    void run() override;

    void setSuspended(bool on) { suspended_.store(on); }
    bool suspended() const { return suspended_.load(); }
    int state() const { return state_.load(); }
    bool qualityFrame() const { return qualityRequested_.load(); }
    uint32_t settleTimer() const { return settleTimer_; }
    // Nothing is queued or running on the drawing thread and no quality
    // frame (nor the frame with the landmarks that waited for the GL
    // context) is still to come: the last frame drawn shows the view asked for.
    bool atRest();
    int frameOffsetY() const { return frameOffsetY_; }
    int viewFrameHeight() const { return frameHeight_; }
    uint64_t framesDrawn() const { return framesDrawn_.load(); }
    // The frames drawn that differ from the front frame before them, in
    // pixels or in the screen points the pane draws over them: while it
    // stands still, the screen needs no repaint for a new frame.
    uint64_t framesChanged() const { return framesChanged_.load(); }
    std::recursive_mutex& viewLock() { return viewLock_; }
    WorldRaster& worldRaster() { return worldRaster_; }
    RasterLayer& rasterLayer() { return rasterLayer_; }
    OverlayPainter& painter() { return painter_; }
    // What the view asks of the program; its panes ask it too.
    MapViewHost& host() { return host_; }
    bool worldRasterLatched() const { return worldRasterLatched_; }
    static float clampScaleToWorld(int width, int height, float scale);

    // World positions the pane shows, and their screen positions after the
    // last frame (kUnset outside the frame): written and read under the
    // application lock, as are the route points and guide lines below.
    MapPoint cursor{kUnset, kUnset}, routeOrigin{kUnset, kUnset}, routeDestination{kUnset, kUnset};
    MapPoint highlightPoint{kUnset, kUnset};
    int32_t highlightId = -1;
    MapPoint cursorScreen{kUnset, kUnset}, gpsScreen{kUnset, kUnset}, originScreen{kUnset, kUnset},
        destinationScreen{kUnset, kUnset};
    // Route points (one per waypoint) and their projections.
    std::vector<MapPoint> routePoints;
    std::vector<MapPoint> routeScreenPoints;
    // Lines from the vehicle to where guidance leads it, drawn over the map,
    // and the frame pixels of their parts the last frame drew.
    std::vector<std::pair<MapPoint, MapPoint>> guideLines;
    std::vector<std::pair<MapPoint, MapPoint>> guideLinesDrawn;
    // The world position under a pixel of the front frame (read under the
    // application lock, so never from a projection the drawing thread is
    // still setting up for the next frame).
    MapPoint frontFrameToWorld(int32_t x, int32_t y);
    // The frame pixel of a world position in the front frame.
    MapPoint worldToFrontFrame(int32_t x, int32_t y);
    // The icons (traffic signs, speed cameras) the front frame drew, with
    // their frame pixels: the painter's own list is the frame it is drawing.
    std::vector<OverlayPainter::DrawnIcon> frontFrameIcons();
    // The published frame pixels of the route's start and destination and
    // of the route points, taken together under the application lock.
    struct RouteMarks {
        MapPoint origin, destination;
        std::vector<MapPoint> points;
    };
    RouteMarks routeMarks();
    // The frame pixel of the car in the front frame (kUnset outside it).
    MapPoint frontFrameCar();
    // The front frame's scale and the size of its map icons in pixels: what
    // a tap on the frame the user sees measures with, never the frame the
    // drawing thread has begun.
    float frontFrameScale();
    int frontFrameIconSize();
    // The POI marker of the front frame nearest to a frame pixel within
    // radius (taps pick what the user sees, not the frame being drawn).
    std::optional<PoiMarker> frontFrameMarkerNear(int32_t x, int32_t y, int32_t radius);
    // The 3D landmark drawn at a frame pixel of the last frame (the 3D layer
    // draws its landmarks again in their pick colours); none without a 3D
    // layer. Not under the application lock: picking takes the 3D lock.
    std::optional<LandmarkRecord> frontFrameLandmarkAt(int32_t x, int32_t y);
    // The landmark the 3D layer highlights and its colour; a record with id
    // -1 highlights none. Nothing without a 3D layer.
    void highlightLandmark(const LandmarkRecord& record, uint8_t red, uint8_t green, uint8_t blue);
    // The 3D layer keeps a copy of the next frame with its landmarks, over
    // which the highlighted one is drawn again.
    void keepLandmarkFrame();
    // Draws the highlighted landmark in its colour over the front frame (the
    // kept copy first); false without a 3D layer or a frame.
    bool drawHighlightedLandmark();
    // Whether the front frame's scale draws roads of the class (0-9).
    bool frontFrameDrawsRoadClass(int roadClass);
    // The view the front frame shows.
    MapPoint drawnCentre;
    float drawnScale = 0;
    uint16_t drawnRotation = 0;
    // The level of the aerial photographs under the front frame ('1' to
    // '4'), 0 when it has none; the user-interface thread reads it.
    std::atomic<char> drawnAerialLevel{0};
    // The tilt of the front frame and the pixel size it drew the map's
    // icons at; the user-interface thread reads them.
    std::atomic<uint32_t> drawnTilt{0};
    std::atomic<int> drawnIconSize{0};

private:
    struct RequestedView {
        MapPoint centre;
        float scale = 2.0f;
        uint16_t rotation = ViewProjection::kNoRotation;
        uint32_t tilt = 0;
        int anchorX = 0, anchorY = 0;
        bool buildings = true;
        bool navigating = false;
        int32_t dpi = 0;  // 0: the painter keeps its own
        std::string shownStreets[2];
        // Until a map screen lays its ruler out: a metric bar of 134 pixels,
        // whose three quarters (the part a round distance may fill) are 100.
        int32_t rulerWidth = 134;
        bool metricRuler = true;
    };

    static void settleCallback(uint32_t id, void* argument);
    void armSettleTimer();
    void cancelSettleTimer();
    void framePass();
    // One cycle's view set-up under the view lock; false when aborted.
    bool setupCycle();
    void imagerySetup(RequestedView& view);
    // The imagery layers take over the view: no tilt, the imagery's scale.
    void enterImagery(RequestedView& view, float levelScale);
    // Aerial photographs, north up, where the raster imagery has none.
    bool showAerial(RequestedView& view);
    void leaveImagery(RequestedView& view, bool fromScaleCheck);
    void vectorMapOnly();
    void worldRasterSetup(RequestedView& view);
    void drawWorldRaster(RequestedView& view, uint32_t mask, bool force);
    void finishCycle();
    MapPoint project(const MapPoint& p) const;
    void drawGuideLines();
    bool imageryOn() const;
    bool markViewChanged(bool changed);
    void landmarksReady();

    OverlayPainter& painter_;
    MapViewHost& host_;
    TimerThread* timer_;
    std::vector<uint16_t> firstFrame_, secondFrame_;
    bool frontIsSecond_ = false;
    int frameHeight_ = 0, frameOffsetY_ = 0;
    std::atomic<int> state_{Idle};
    std::atomic<bool> suspended_{true};
    std::atomic<bool> qualityRequested_{false};
    std::atomic<bool> viewDirty_{true};
    // A redraw asked for since the running pass began its last cycle: that
    // cycle may not show it (a forced request even aborts it), so the pass
    // is followed by one more.
    std::atomic<bool> redrawPending_{false};
    std::atomic<uint64_t> framesDrawn_{0};
    std::atomic<uint64_t> framesChanged_{0};
    uint32_t settleTimer_ = 0;
    std::mutex settleMutex_;
    std::recursive_mutex viewLock_;
    RequestedView requested_;
    const RouteSource* requestedSource_ = nullptr;
    const TrafficView* requestedTraffic_ = nullptr;
    Job callbackJob_;
    std::mutex jobMutex_;
    Stopwatch imageryHoldOff_;
    Stopwatch freeRotationTimer_;
    WorldRaster worldRaster_;
    RasterLayer rasterLayer_;
    TileFolderStore aerialStore_;
    AerialImageryLayer aerialLayer_;
    bool aerialShown_ = false;
    bool worldRasterLatched_ = false;
    uint32_t savedTilt_ = 0;
    ViewProjection drawnProjection_;
    int drawnIconSize_;
    std::vector<PoiMarker> drawnMarkers_;
    std::vector<LandmarkRecord> drawnLandmarks_;
    std::vector<OverlayPainter::DrawnIcon> drawnIcons_;
};

}  // namespace korvel
