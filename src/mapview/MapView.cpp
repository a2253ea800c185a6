#include "mapview/MapView.h"

#include "core/threading/LockUnless.h"
#include "core/threading/TimerThread.h"
#include "geometry/ScaleRuler.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "render/Clipper.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <type_traits>

namespace korvel {
namespace {

constexpr size_t kDrawingStack = 8192;
constexpr int kDrawingPriority = 4;
constexpr int kAbortSleeps = 10;
constexpr int kFirstAbortSleepMs = 5;
constexpr int kFirstFramePollMs = 20;
constexpr int64_t kImageryHoldOffUs = 3000000;
constexpr int64_t kFreeRotationUs = 10000000;
constexpr uint32_t kManeuverNearMetres = 84;
constexpr uint32_t kHighlightFill = 0x80804010, kHighlightStroke = 0x80008202;
constexpr int kGuideLineWidth = 3;
constexpr float kMinScale = 2.0f, kMaxScale = 450000.0f;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

MapView::MapView(OverlayPainter& painter, MapViewHost& host, TimerThread* timer)
    : MapRenderer(&painter),
      Thread("MapRenderer", kDrawingStack, kDrawingPriority),
      painter_(painter),
      host_(host),
      timer_(timer),
      rasterLayer_(host, painter),
      aerialStore_(host.dataFolder() + "/AerialImagery"),
      aerialLayer_(aerialStore_),
      drawnIconSize_(painter.overlayIconSize) {
    painter_.setRenderer(this);
    rasterLayer_.init();
    const std::string folder = host_.dataFolder();
    if (!folder.empty()) worldRaster_.openArchive(folder + "/WRaster.zbi");
#ifdef KORVEL_WM6
    // This configuration shows aerial photographs when the card has them.
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_directory(aerialStore_.folder(), error)) aerialLayer_.setEnabled(true);
#endif
}

MapView::~MapView() {
    LandmarkRenderer::clearContextReadyHook(this);
    abort.store(true);
    stop();
    cancelSettleTimer();
}

uint32_t MapView::normalisedCountry(uint32_t code) {
    // The seven partial maps of one country share that country's search data.
    if (code >= 247 && code <= 253) return 226;
    return code & 0xFFFF;
}

// Setters -----------------------------------------------------------------

bool MapView::markViewChanged(bool changed) {
    if (!changed) return false;
    viewDirty_.store(true);
    requestRedraw(qualityRequested_.load());
    return true;
}

bool MapView::loadTemplate(const std::string& path) {
    // The scheme is read by the drawing thread: nothing may draw meanwhile.
    if (!abortAndWait()) return false;
    if (!MapRenderer::loadTemplate(path)) return false;
    requestRedraw(qualityRequested_.load());
    return true;
}

bool MapView::load3DObjects() {
    // The drawing thread draws through the set that is replaced.
    if (!abortAndWait()) return false;
    MapRenderer::load3DObjects();
    LandmarkRenderer::setContextReadyHook(this, [this] { landmarksReady(); });
    requestRedraw(qualityRequested_.load());
    return true;
}

// On the thread that made the GL context (or failed to): the frames drawn
// meanwhile went without their landmarks, so one more frame of the same kind is asked for
// (after the running pass, if one runs; a suspended view's resume asks for
// a frame anyway).
void MapView::landmarksReady() {
    if (suspended_.load()) return;
    redrawPending_.store(true);
    int idle = Idle;
    if (state_.compare_exchange_strong(idle, FrameQueued)) start();
}

bool MapView::setFontFolder(std::string_view folder) {
    // The drawing thread draws its labels through the faces that are replaced.
    if (!abortAndWait()) return false;
    painter_.setFontFolder(folder);
    requestRedraw(qualityRequested_.load());
    return true;
}

bool MapView::setCenter(int32_t x, int32_t y) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    if (x < -kWorldMaxX || x > kWorldMaxX || y < -kWorldMaxY || y > kWorldMaxY) return false;
    if (requested_.centre.x == x && requested_.centre.y == y) return false;
    requested_.centre = {x, y};
    return markViewChanged(true);
}

bool MapView::setScale(float scale) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    if (!(scale >= kMinScale && scale <= kMaxScale) || scale == requested_.scale) return false;
    requested_.scale = scale;
    return markViewChanged(true);
}

bool MapView::setRotation(uint16_t degrees) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    if (degrees >= 360 || degrees == requested_.rotation) return false;
    requested_.rotation = degrees;
    return markViewChanged(true);
}

bool MapView::setTilt(uint32_t tilt) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    if (tilt > 45 || tilt == requested_.tilt) return false;
    requested_.tilt = tilt;
    return markViewChanged(true);
}

void MapView::setRouteSource(const RouteSource* source, const TrafficView* traffic) {
    {
        // The drawing thread takes it at the start of its next frame. Waiting
        // here for the frame in progress could not end while the caller holds
        // the application lock, under which that frame is handed over.
        std::lock_guard<std::recursive_mutex> lock(viewLock_);
        requestedSource_ = source;
        requestedTraffic_ = traffic;
        viewDirty_.store(true);
    }
    // A source that goes away is never read by the frame in progress.
    if (!source && !abortAndWait()) host_.showRestartMessage("Timeout, restart Korvel");
    requestRedraw(false);
}

bool MapView::setView(int32_t x, int32_t y, float scale, uint16_t rotation, uint32_t tilt, bool force) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    bool changed = false;
    if (x >= -108193848 && x <= 108193848 && y >= -54096923 && y <= 54096923 &&
        (x != requested_.centre.x || y != requested_.centre.y)) {
        requested_.centre = {x, y};
        changed = true;
    }
    if (scale >= kMinScale && scale <= kMaxScale && scale != requested_.scale) {
        requested_.scale = scale;
        changed = true;
    }
    if (rotation < 360 && rotation != requested_.rotation) {
        requested_.rotation = rotation;
        changed = true;
    }
    if (tilt < 46 && tilt != requested_.tilt) {
        requested_.tilt = tilt;
        changed = true;
    }
    if (!changed) return false;
    viewDirty_.store(true);
    requestRedraw(force);
    return true;
}

bool MapView::setView(int32_t x, int32_t y, float scale, uint16_t rotation, bool force) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    return setView(x, y, scale, rotation, requested_.tilt, force);
}

bool MapView::panByPaneOffset(int32_t x, int32_t y, int dx, int dy, bool doubleResolution, bool clamp) {
    if (doubleResolution) {
        dx >>= 1;
        dy >>= 1;
    }
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    // The offset is turned into world units with the last drawn projection.
    const ViewProjection& p = projection();
    if (p.width <= 0) return false;
    const MapPoint from = screenToWorld(p.anchorX, p.anchorY);
    const MapPoint to = screenToWorld(p.anchorX - dx, p.anchorY - dy);
    int32_t cx = x + (to.x - from.x), cy = y + (to.y - from.y);
    if (clamp) {
        const float hx = float(p.width >> 1) * requested_.scale, hy = float(p.height >> 1) * requested_.scale;
        // The world's edges as floats are a unit off at most: close enough for a clamp.
        const float maxX = static_cast<float>(kWorldMaxX), maxY = static_cast<float>(kWorldMaxY);
        cx = static_cast<int32_t>(std::clamp<float>(float(cx), hx - maxX, maxX - hx));
        cy = static_cast<int32_t>(std::clamp<float>(float(cy), hy - maxY, maxY - hy));
    }
    return setCenter(cx, cy);
}

MapPoint MapView::requestedCentre() {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    return requested_.centre;
}

bool MapView::setBuildings(bool shown) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    if (shown == requested_.buildings) return false;
    requested_.buildings = shown;
    return markViewChanged(true);
}

bool MapView::setDensity(int32_t dpi) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    if (dpi <= 0 || dpi == requested_.dpi) return false;
    requested_.dpi = dpi;
    return markViewChanged(true);
}

bool MapView::setNavigating(bool on) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    if (on == requested_.navigating) return false;
    requested_.navigating = on;
    return markViewChanged(true);
}

void MapView::setShownStreetNames(const std::string& first, const std::string& second) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    requested_.shownStreets[0] = first;
    requested_.shownStreets[1] = second;
}

void MapView::setRuler(int32_t width, bool metric) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    requested_.rulerWidth = width;
    requested_.metricRuler = metric;
}

bool MapView::requestedBuildings() {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    return requested_.buildings;
}

float MapView::requestedScale() {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    return requested_.scale;
}

uint32_t MapView::requestedTilt() {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    return requested_.tilt;
}

void MapView::setScreenAnchor(int x, int y) {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    requested_.anchorX = x;
    requested_.anchorY = y;
    viewDirty_.store(true);
}

// Requests ----------------------------------------------------------------

bool MapView::abortAndWait() {
    // Whoever stops the drawing asks for the next frame itself.
    redrawPending_.store(false);
    int s = state_.load();
    if (s == Idle || s == FrameQueued) {
        // Drop a queued request unless the drawing thread has just taken it.
        if (state_.compare_exchange_strong(s, Idle) || s == Idle) return true;
    }
    abort.store(true);
    int delay = kFirstAbortSleepMs;
    for (int i = 0; i < kAbortSleeps; ++i) {
        sleepMs(delay);
        delay *= 2;
        abort.store(true);
        if (state_.load() == Idle) return true;
    }
    return false;
}

void MapView::stopJobs() {
    int s = state_.load();
    if (s == FrameQueued) {
        // A queued frame is only dropped; if the drawing thread has just
        // taken it, that frame picks up the new view by itself. Waiting for
        // it here would stall a caller holding the view lock it needs.
        state_.compare_exchange_strong(s, Idle);
    } else if (s == CallbackJob && !abortAndWait()) {
        host_.showRestartMessage("Timeout, restart Korvel");
    }
}

void MapView::cancelSettleTimer() {
    std::lock_guard<std::mutex> lock(settleMutex_);
    if (settleTimer_ != 0 && timer_) cancelTimers(timer_, settleTimer_);
    settleTimer_ = 0;
}

bool MapView::atRest() {
    std::lock_guard<std::mutex> lock(settleMutex_);
    // A frame that went without its landmarks while the GL context is made
    // is followed by the one with them.
    const Map3DObjects* layer = objects3D();
    return settleTimer_ == 0 && state_.load() == Idle && !redrawPending_.load() && !viewDirty_.load() &&
           !(layer != nullptr && layer->awaitingContext());
}

void MapView::armSettleTimer() {
    cancelSettleTimer();
    if (!timer_) return;
    std::lock_guard<std::mutex> lock(settleMutex_);
    settleTimer_ = timer_->addTimer(kSettleMs, kTimerRepeat, &MapView::settleCallback, this);
    timer_->wake();
}

void MapView::requestRedraw(bool force) {
    if (suspended_.load()) return;
    stopJobs();
    if (force) {
        viewDirty_.store(true);
        abort.store(true);
    }
    armSettleTimer();
    qualityRequested_.store(false);
    redrawPending_.store(true);
    int idle = Idle;
    state_.compare_exchange_strong(idle, FrameQueued);
    start();
}

void MapView::setMaps(std::vector<const MapFile*> maps, const MapFile* baseMap) {
    const bool wasSuspended = suspended_.exchange(true);
    if (!abortAndWait()) host_.showRestartMessage("Timeout, restart Korvel");
    MapRenderer::setMaps(std::move(maps), baseMap);
    suspended_.store(wasSuspended);
}

bool MapView::requestCallbackJob(Job job) {
    {
        std::lock_guard<std::mutex> lock(jobMutex_);
        callbackJob_ = std::move(job);
    }
    int idle = Idle;
    if (!state_.compare_exchange_strong(idle, CallbackJob)) return false;
    start();
    return true;
}

void MapView::settleCallback(uint32_t, void* argument) {
    static_cast<MapView*>(argument)->settle();
}

void MapView::settle() {
    if (state_.load() != Idle) return;
    cancelSettleTimer();
    // A suspended view's maps may be closing; its resume asks for a frame.
    if (suspended_.load()) return;
    if (host_.reroutePending()) return;
    int idle = Idle;
    if (!state_.compare_exchange_strong(idle, Drawing)) return;
    qualityRequested_.store(true);
    start();
}

void MapView::resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    int newFrameHeight = height, offset = 0;
    if (static_cast<float>(width) / static_cast<float>(height) > 2.1f) {
        newFrameHeight = static_cast<uint16_t>(std::floor(width * 0.5 + 0.5));
        if (newFrameHeight % 2) ++newFrameHeight;
        offset = newFrameHeight - height;
    }
    if (!firstFrame_.empty() && painter_.width() == width && painter_.height() == newFrameHeight &&
        frameOffsetY_ == offset) {
        return;
    }
    if (!abortAndWait()) {
        host_.showRestartMessage("Deadlock, can't abort drawing thread");
        return;
    }
    {
        std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
        frameHeight_ = newFrameHeight;
        frameOffsetY_ = offset;
        const size_t pixels = size_t(width) * size_t(frameHeight_);
        firstFrame_.assign(pixels, 0);
        secondFrame_.assign(pixels, 0);
        painter_.setPixels(firstFrame_.data());
        frontIsSecond_ = true;
        // The painter covers the whole frame the renderer projects onto: a
        // letterboxed pane shows the frame's lower rows, which it must draw.
        painter_.resize(width, frameHeight_);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(viewLock_);
        viewDirty_.store(true);
    }
    const bool wasSuspended = suspended_.exchange(false);
    requestRedraw(false);
    // The frame ends under the application lock: a caller holding it gets
    // the frame once it lets go, and waiting here would only time out.
    if (host_.applicationLock().heldByCurrentThread()) {
        suspended_.store(wasSuspended);
        return;
    }
    // The wait counts the time that passed, which on a loaded machine is
    // more than the sum of the sleeps.
    bool arrived = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFirstFrameWaitMs);
    for (;;) {
        {
            std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
            arrived = !frontIsSecond_;
        }
        if (arrived || std::chrono::steady_clock::now() >= deadline) break;
        sleepMs(kFirstFramePollMs);
    }
    // A frame still queued or drawn is late, not lost: a loaded machine may
    // take longer than the bound, and the pane shows the frame once it
    // comes (a drawing thread that never ends is caught by the next abort).
    if (!arrived && state_.load() == Idle) host_.showRestartMessage("Deadlock, Map Resize First Draw Fail!");
    suspended_.store(wasSuspended);
}

const uint16_t* MapView::frontFrame() {
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    if (firstFrame_.empty()) return nullptr;
    return frontIsSecond_ ? secondFrame_.data() : firstFrame_.data();
}

void MapView::withFrontFrame(const std::function<void(const uint16_t*, int, int)>& read) {
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    if (firstFrame_.empty()) return;
    read(frontIsSecond_ ? secondFrame_.data() : firstFrame_.data(), painter_.width(), frameHeight_);
}

// Drawing thread ----------------------------------------------------------

void MapView::run() {
    int s = state_.load();
    if ((s == Drawing || s == FrameQueued) && (s == Drawing || state_.compare_exchange_strong(s, Drawing))) {
        abort.store(false);
        framePass();
    } else if (s == CallbackJob) {
        abort.store(false);
        Job job;
        {
            std::lock_guard<std::mutex> lock(jobMutex_);
            job = std::move(callbackJob_);
            callbackJob_ = nullptr;
        }
        if (job) job(abort);
        state_.store(Idle);
    }
}

void MapView::framePass() {
    if (firstFrame_.empty()) {
        state_.store(Idle);
        return;
    }
    do {
        if (!setupCycle()) continue;
        const MatchRecord vehicle = host_.vehicle();
        vehiclePosition = vehicle.placed() ? vehicle.position : MapPoint{};
        drawElements();
        if (highlightPoint.x != kUnset && !abort.load()) {
            const MapRect& clip = projection().clip;
            if (highlightPoint.x >= clip.minX && highlightPoint.x <= clip.maxX && highlightPoint.y >= clip.minY &&
                highlightPoint.y <= clip.maxY) {
                int32_t x = 0, y = 0;
                worldToScreen(highlightPoint.x, highlightPoint.y, x, y);
                painter_.penWidth = 1;
                painter_.setFillColor(kHighlightFill);
                painter_.setStrokeColor(kHighlightStroke);
                painter_.drawEllipse(x, y, 8, 8, true);
            }
        }
        finishCycle();
    } while (viewDirty_.load() && !abort.load() && !stopRequested());
    state_.store(Idle);
    // A request during the last cycle found the state busy and queued
    // nothing: its frame comes now, not only with the next settle.
    int idle = Idle;
    if (redrawPending_.load() && !stopRequested() && state_.compare_exchange_strong(idle, FrameQueued)) start();
}

bool MapView::setupCycle() {
    std::lock_guard<std::recursive_mutex> lock(viewLock_);
    RequestedView view = requested_;
    // This cycle draws the view as it is requested now, so an abort that a
    // request raised before the view was taken asked for this very frame:
    // kept, it would drop the frame along with the request it just took.
    // A stop that must hold (abortAndWait) raises the flag again until the
    // thread is idle.
    abort.store(false);
    MapRenderer::setRouteSource(requestedSource_, requestedTraffic_);
    buildings = view.buildings ? 1 : 0;
    if (view.dpi > 0) painter_.dpi = view.dpi;
    if (((lodTable(0).flags & LodTable::kDemoFlag) != 0) != view.navigating) lodTable(0).setDemo(view.navigating);
    painter_.setShownStreetNames(view.shownStreets[0], view.shownStreets[1]);
    viewDirty_.store(false);
    redrawPending_.store(false);
    quality = qualityRequested_.load();
    // The vector map unless the imagery or the world raster takes over.
    layerMask = kVectorMapMask;
    imagerySetup(view);
    worldRasterSetup(view);
    MapRenderer::setCenter(view.centre.x, view.centre.y);
    MapRenderer::setScale(view.scale);
    if (view.rotation != rotation()) MapRenderer::setRotation(view.rotation);
    MapRenderer::setTilt(view.tilt);
    MapRenderer::setFrameSize(painter_.width(), frameHeight_);
    MapRenderer::setScreenAnchor(view.anchorX, view.anchorY);
    setupView();
    // The distance the scale bar shows at the projected scale.
    painter_.zoomLevel = int32_t(chooseRuler(view.rulerWidth, scale(), view.metricRuler).roundDistance);
    if (abort.load()) return false;
    if ((layerMask & kImageryFirst) && aerialShown_) {
        aerialLayer_.composeInto(reinterpret_cast<uint8_t*>(painter_.pixels()), painter_.width(), painter_.height());
        painter_.imageryPass = 1;
        painter_.noRoadLabels = 0;
    } else if (layerMask & kImageryFirst) {
        rasterLayer_.setFrame({view.anchorX, view.anchorY, painter_.width(), painter_.height()});
        rasterLayer_.draw();
        painter_.imageryPass = 1;
        painter_.noRoadLabels = rasterLayer_.roadLabels != 1 ? 1 : 0;
    } else {
        painter_.imageryPass = 0;
        painter_.noRoadLabels = 0;
    }
    return !abort.load();
}

bool MapView::imageryOn() const {
    return (const_cast<MapView*>(this)->lodTable(0).flags & LodTable::kImageryFlag) != 0;
}

void MapView::vectorMapOnly() {
    host_.setImageryMode(false);
    lodTable(0).setMode(false);
    painter_.rasterBackdrop = 0;
    layerMask = kVectorMapMask;
}

void MapView::leaveImagery(RequestedView& view, bool fromScaleCheck) {
    rasterLayer_.orientation.mode = 0;
    rasterLayer_.orientation.letter = 'N';
    rasterLayer_.orientation.rotation = ((360 - rasterLayer_.orientation.baseAngle) % 360 + 360) % 360;
    rasterLayer_.orientation.sectorLow = rasterLayer_.orientation.sectorHigh = 0;
    view.tilt = savedTilt_;
    view.rotation = 0;
    if (fromScaleCheck) requested_.rotation = 0;
    if (!host_.routeIdle()) imageryHoldOff_.start();
}

void MapView::imagerySetup(RequestedView& view) {
    aerialShown_ = false;
    if (!host_.hasMapScreen()) return;
    if (imageryHoldOff_.isRunning()) {
        if (imageryHoldOff_.lap() < kImageryHoldOffUs) {
            layerMask = kVectorMapMask;
            return;
        }
        imageryHoldOff_.stop();
    }
    if (view.scale > rasterLayer_.maxScale) {
        if (imageryOn()) leaveImagery(view, true);
        vectorMapOnly();
        return;
    }
    if (rasterLayer_.rotationAllowed && !host_.routeIdle() && host_.distanceToManeuver() <= kManeuverNearMetres) {
        rasterLayer_.automatic = 1;
        freeRotationTimer_.stop();
    }
    if (rasterLayer_.automatic == 1) {
        if (!freeRotationTimer_.isRunning()) {
            freeRotationTimer_.start();
        } else if (freeRotationTimer_.lap() > kFreeRotationUs) {
            freeRotationTimer_.stop();
            rasterLayer_.automatic = 0;
            rasterLayer_.orientation.sectorLow = rasterLayer_.orientation.sectorHigh = 0;
        }
    }
    rasterLayer_.setFrame({view.anchorX, view.anchorY, painter_.width(), painter_.height()});
    const int32_t heading = view.rotation % 360;
    if (rasterLayer_.update(view.centre.x, view.centre.y, view.scale, heading)) {
        if (rasterLayer_.automatic == 0) {
            view.rotation = static_cast<uint16_t>(
                ((rasterLayer_.orientation.rotation - rasterLayer_.convergence) % 360 + 360) % 360);
        }
        enterImagery(view, rasterLayer_.levelScale);
        return;
    }
    if (showAerial(view)) return;
    if (imageryOn()) leaveImagery(view, false);
    vectorMapOnly();
}

void MapView::enterImagery(RequestedView& view, float levelScale) {
    view.scale = levelScale;
    if (!imageryOn()) savedTilt_ = view.tilt;
    view.tilt = 0;
    layerMask = kImageryMask;
    host_.setImageryMode(true);
    lodTable(0).setMode(true);
    painter_.rasterBackdrop = 1;
}

bool MapView::showAerial(RequestedView& view) {
    if ((aerialLayer_.flags() & ImageryTileLayer::kGridEnabled) == 0) return false;
    aerialLayer_.refreshGrid(painter_.width(), painter_.height(), view.anchorX, view.anchorY, kImageryRgb565);
    // The photographs turn with the view by quarter turns, as the raster
    // imagery does; their tiles are true north up (no imagery angle).
    RasterLayer::orientByHeading(aerialLayer_.orientation, host_, view.rotation % 360);
    if (!aerialLayer_.draw(view.centre.x, view.centre.y, view.scale, 0)) return false;
    view.rotation = static_cast<uint16_t>((aerialLayer_.orientation.rotation % 360 + 360) % 360);
    enterImagery(view, aerialLayer_.levelScale);
    aerialShown_ = true;
    return true;
}

float MapView::clampScaleToWorld(int width, int height, float scale) {
    if (float(height) * scale > 108193864.0f) return 108193864.0f / float(height);
    if (float(width) * scale > 216387728.0f) return 216387728.0f / float(width);
    return scale;
}

void MapView::drawWorldRaster(RequestedView& view, uint32_t mask, bool force) {
    view.rotation = 0;
    view.tilt = 0;
    host_.setWorldRasterMode(true);
    layerMask = mask;
    painter_.rasterBackdrop = 1;
    view.scale = clampScaleToWorld(painter_.width(), painter_.height(), view.scale);
    worldRaster_.draw(view.centre.x, view.centre.y, painter_.width(), painter_.height(), view.scale, painter_, force);
    if (worldRaster_.error()) {
        host_.setWorldRasterMode(false);
        worldRaster_.releaseAll();
        // Without the raster the vector map is drawn at every scale.
        layerMask = kVectorMapMask;
        painter_.rasterBackdrop = 0;
    }
}

void MapView::worldRasterSetup(RequestedView& view) {
    if (worldRaster_.error()) {
        host_.setWorldRasterMode(false);
        return;
    }
    const bool worldMode = worldRaster_.archiveAvailable() && view.scale >= kWorldModeScale;
    if (!worldMode && !(worldRasterLatched_ && view.scale > kLatchScale)) {
        worldRasterLatched_ = false;
        host_.setWorldRasterMode(false);
        if (!imageryOn()) painter_.rasterBackdrop = 0;
        return;
    }
    if (!host_.forceWorldRaster() && !host_.routeIdle()) {
        worldRasterLatched_ = false;
        return;
    }
    if (host_.lastAnimationStepMs() <= 100) {
        drawWorldRaster(view, 0, false);
        worldRasterLatched_ = true;
        return;
    }
    if (worldMode) {
        drawWorldRaster(view, kWorldUnderMapMask, true);
    } else {
        worldRaster_.releaseAll();
    }
    worldRasterLatched_ = false;
}

MapPoint MapView::project(const MapPoint& p) const {
    const MapRect& clip = projection().clip;
    if (p.x == kUnset || p.x < clip.minX || p.x > clip.maxX || p.y < clip.minY || p.y > clip.maxY)
        return {kUnset, kUnset};
    MapPoint s;
    worldToScreen(p.x, p.y, s.x, s.y);
    return s;
}

void MapView::drawGuideLines() {
    guideLinesDrawn.clear();
    if (guideLines.empty() || !currentScheme()) return;
    painter_.penWidth = kGuideLineWidth;
    painter_.setStrokeColor(currentScheme()->route[0].fill);
    for (const auto& [from, to] : guideLines) {
        MapPoint a = from, b = to;
        if (!clipper().clipSegment(a, b)) continue;
        const MapPoint sa = project(a), sb = project(b);
        if (sa.x == kUnset || sb.x == kUnset) continue;
        painter_.drawWidePatternLine(sa.x, sa.y, sb.x, sb.y);
        guideLinesDrawn.emplace_back(sa, sb);
    }
}

void MapView::finishCycle() {
    // A thread that holds the application lock may be waiting for this frame
    // to stop (abortAndWait): blocking on the lock here would make it wait
    // out its whole timeout.
    if (!lockUnless(host_.applicationLock(), abort)) return;
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock(), std::adopt_lock);
    if (abort.load()) return;
    const std::array<MapPoint, 4> shownMarks{cursorScreen, gpsScreen, originScreen, destinationScreen};
    const std::vector<MapPoint> shownRoute = routeScreenPoints;
    cursorScreen = project(cursor);
    const MatchRecord vehicle = host_.vehicle();
    gpsScreen = project(vehicle.placed() ? vehicle.position : MapPoint{});
    originScreen = project(routeOrigin);
    destinationScreen = project(routeDestination);
    routeScreenPoints.resize(routePoints.size());
    std::transform(routePoints.begin(), routePoints.end(), routeScreenPoints.begin(),
                   [this](const MapPoint& p) { return project(p); });
    drawGuideLines();
    // One buffer holds the frame just drawn, the other the front frame: a
    // frame the same in pixels and in the points the pane draws over them
    // changes nothing on the screen.
    const bool changed =
        framesDrawn_.load() == 0 || firstFrame_ != secondFrame_ ||
        shownMarks != std::array<MapPoint, 4>{cursorScreen, gpsScreen, originScreen, destinationScreen} ||
        shownRoute != routeScreenPoints;
    if (frontIsSecond_) {
        painter_.setPixels(secondFrame_.data());
        frontIsSecond_ = false;
    } else {
        painter_.setPixels(firstFrame_.data());
        frontIsSecond_ = true;
    }
    drawnCentre = center();
    drawnScale = scale();
    drawnRotation = rotation();
    drawnAerialLevel = aerialShown_ ? aerialLayer_.level : 0;
    drawnTilt = tilt();
    drawnIconSize = painter_.overlayIconSize;
    drawnProjection_ = projection();
    drawnIconSize_ = painter_.overlayIconSize;
    drawnMarkers_.assign(markers.begin(), markers.end());
    drawnLandmarks_.assign(landmarks.begin(), landmarks.begin() + landmarkCount);
    drawnIcons_ = painter_.drawnIcons();
    if (changed) framesChanged_.fetch_add(1);
    framesDrawn_.fetch_add(1);
    host_.frameReady();
}

std::vector<OverlayPainter::DrawnIcon> MapView::frontFrameIcons() {
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    return drawnIcons_;
}

MapPoint MapView::frontFrameToWorld(int32_t x, int32_t y) {
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    return drawnProjection_.screenToWorld(x, y);
}

MapPoint MapView::worldToFrontFrame(int32_t x, int32_t y) {
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    int32_t px = 0, py = 0;
    drawnProjection_.worldToScreen(x, y, px, py);
    return {px, py};
}

MapView::RouteMarks MapView::routeMarks() {
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    return {originScreen, destinationScreen, routeScreenPoints};
}

MapPoint MapView::frontFrameCar() {
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    return gpsScreen;
}

float MapView::frontFrameScale() {
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    return drawnScale;
}

int MapView::frontFrameIconSize() {
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    return drawnIconSize_;
}

bool MapView::frontFrameDrawsRoadClass(int roadClass) {
    if (roadClass < 0 || roadClass >= int(std::extent_v<decltype(LodTable::roadClasses)>)) return false;
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    const uint32_t current = static_cast<uint32_t>(std::floor(drawnScale + 0.5f));
    return lodTable(0).roadClasses[roadClass].contains(current);
}

std::optional<LandmarkRecord> MapView::frontFrameLandmarkAt(int32_t x, int32_t y) {
    Map3DObjects* layer = objects3D();
    const Map3DLandmark* picked = layer != nullptr ? layer->pickLandmark(x, y) : nullptr;
    if (picked == nullptr) return std::nullopt;
    const int32_t id = picked->id;
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    for (const LandmarkRecord& record : drawnLandmarks_) {
        if (record.id == id) return record;
    }
    return std::nullopt;
}

void MapView::highlightLandmark(const LandmarkRecord& record, uint8_t red, uint8_t green, uint8_t blue) {
    if (Map3DObjects* layer = objects3D(); layer != nullptr) {
        layer->select({record.id, 0, record.pickRed, record.pickGreen, record.pickBlue}, red, green, blue);
    }
}

void MapView::keepLandmarkFrame() {
    if (Map3DObjects* layer = objects3D(); layer != nullptr) {
        layer->setMode(Map3DObjects::kCachedFrame | Map3DObjects::kRebuildCache);
    }
}

// The highlight is drawn far out, so that a landmark near the frame's
// horizon keeps its colour.
bool MapView::drawHighlightedLandmark() {
    constexpr int32_t kHighlightFar = 500000;
    Map3DObjects* layer = objects3D();
    if (layer == nullptr) return false;
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    if (firstFrame_.empty()) return false;
    std::lock_guard<std::recursive_mutex> hold(LandmarkRenderer::lock());
    layer->setMode(Map3DObjects::kCachedFrame | Map3DObjects::kSelectedOnly);
    layer->setFar(kHighlightFar);
    layer->renderFrame(frontIsSecond_ ? secondFrame_.data() : firstFrame_.data());
    return true;
}

std::optional<PoiMarker> MapView::frontFrameMarkerNear(int32_t x, int32_t y, int32_t radius) {
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    const PoiMarker* first = drawnMarkers_.data();
    const PoiMarker* nearest = nearestMarkerIn(first, first + drawnMarkers_.size(), x, y, radius);
    return nearest != nullptr ? std::optional<PoiMarker>(*nearest) : std::nullopt;
}

}  // namespace korvel
