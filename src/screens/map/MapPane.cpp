#include "screens/map/MapPane.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "ui/DialogStack.h"
#include "ui/TickReceiver.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/text/UiFonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace korvel {

namespace {

constexpr float kDimmed = 0.3f;
constexpr int kFixedPointOne = 4096;

int32_t limitMagnitude(int32_t value, int32_t limit) {
    return std::clamp(value, -limit, limit);
}

}  // namespace

MapPane::MapPane(MapView* view, MapPaneMode mode, MapPaneOwner* owner)
    : view_(view), mode_(mode), owner_(owner), picker_(view) {
    scale = view_ != nullptr ? view_->requestedScale() : 0.0f;
    using S = BuiltinShape;
    // The GPS status icon shows the fix quality's picture; the camera-mode
    // button the picture of its mode.
    const std::array<std::array<BuiltinShape, 6>, kButtonCount> shapes = {{
        {S::Plus, S::Plus},
        {S::Minus, S::Minus},
        {S::Target, S::Pointer},
        {S::GpsCrossedOut, S::GpsNoRings, S::GpsOneRing, S::GpsTwoRings, S::GpsThreeRings, S::GpsFourRings},
        {S::Menu, S::Tick},
        {S::PageArrowLeft, S::PageArrowLeft},
        {S::PageArrowRight, S::PageArrowRight},
        {S::CompassNeedle, S::CompassDial, S::ManeuverAhead, S::ManeuverRoundabout, S::Pointer, S::Target},
    }};
    const std::array<int, kButtonCount> corners = {1, 2, 4, 4, 2, 3, 1, 2};
    for (int i = 0; i < kButtonCount; ++i) {
        MapButton& b = buttons_[size_t(i)];
        const size_t pictures = i == kGpsStatusButton || i == kCameraModeButton ? 6 : 2;
        for (size_t k = 0; k < pictures; ++k) {
            b.shapes[k] = &builtinShape(shapes[size_t(i)][k]);
        }
        b.cornerStyle = corners[size_t(i)];
        b.cornerRadius = 5;
        b.setFlag(kFlagVisible, i == kPositionHoldButton || i == kZoomHoldButton || i == kGpsStatusButton);
        addChild(&b);
    }
    setHoldButton(kPositionHoldButton, false, false);
    setHoldButton(kZoomHoldButton, false, false);
    addChild(&infoText_);
    roundSign_.shape = &builtinShape(S::NoticeWorld);
    addChild(&roundSign_);
    flags_.attach(*this, mode_);
    scaleBar_.setFlag(kFlagTouchable, false);
    addChild(&scaleBar_);
    bubble_.setFlag(kFlagVisible, false);
    bubble_.setFlag(kFlagTouchable, false);
    addChild(&bubble_);
    addChild(&targetMarker_);
    addChild(&cursorMarker_);
    battery_.setFlag(kFlagTouchable, false);
    addChild(&battery_);
    cancelDrag();
}

MapPane::~MapPane() {
    if (parent_ != nullptr) {
        parent_->unregisterEvent(this);
    }
}

void MapPane::setParent(UIComponent* parent) {
    UIComponent::setParent(parent);
    if (parent != nullptr) {
        registerEvent(this);
    }
}

void MapPane::resumeDrawing() {
    if (view_ != nullptr) {
        view_->setSuspended(false);
        view_->requestRedraw(true);
    }
}

void MapPane::abortDrawing() {
    if (view_ == nullptr) {
        return;
    }
    view_->setSuspended(true);
    if (!view_->abortAndWait()) {
        view_->host().showRestartMessage(MapHostDialog::kDeadlockMessage);
    }
}

// View state -----------------------------------------------------------------

bool MapPane::setView(int32_t x, int32_t y, float newScale, uint16_t newAngle, bool redraw) {
    if (view_ == nullptr || !view_->setView(x, y, newScale, newAngle, redraw)) {
        return false;
    }
    centerX = x;
    centerY = y;
    scale = newScale;
    angle = newAngle;
    return true;
}

bool MapPane::setElevation(int e) {
    if (!allowed() || view_ == nullptr || !view_->setTilt(uint32_t(std::max(e, 0)))) {
        return false;
    }
    elevation = e;
    return true;
}

void MapPane::setGpsQuality(int quality) {
    if (quality == gpsQuality) {
        return;
    }
    gpsQuality = quality;
    placeCursor();
    MapButton& icon = buttons_[kGpsStatusButton];
    const int picture = std::clamp(quality, 0, int(kGpsStateShapeCount) - 1);
    if (icon.index != picture) {
        icon.index = picture;
        icon.invalidate();
    }
}

void MapPane::setLocked(bool on) {
    if (on == locked) {
        return;
    }
    locked = on;
    placeCursor();
    buttons_[kCameraModeButton].setFlag(kFlagVisible, locked);
    showTiltButtons(touchScreen && mode_ == MapPaneMode::FreeMap);
    invalidate();
}

void MapPane::setArrowKind(int kind) {
    if (kind != arrow_.kind) {
        arrow_.setKind(kind);
        invalidate();
    }
}

void MapPane::setArrowHeading(int degrees) {
    if (double(degrees) != arrow_.heading) {
        arrow_.setHeading(degrees);
        invalidate();
    }
}

void MapPane::shapeArrow(int32_t tilt, float sizeFactor) {
    if (tilt != arrow_.speed || sizeFactor != arrow_.sizeFactor) {
        arrow_.setSpeed(tilt);
        arrow_.setSizeFactor(sizeFactor);
        invalidate();
    }
}

void MapPane::setBatteryLevel(int level) {
    if (level == batteryLevel_) {
        return;
    }
    batteryLevel_ = level;
    battery_.setLevel(level);
}

void MapPane::setImageryMode(bool on) {
    if (on == imageryMode_) {
        return;
    }
    imageryMode_ = on;
    placeCursor();
}

void MapPane::setWorldRasterMode(bool on) {
    if (on == worldRasterMode_) {
        return;
    }
    worldRasterMode_ = on;
    placeCursor();
    showTiltButtons(touchScreen && mode_ == MapPaneMode::FreeMap);
    invalidate();
}

// The tilt buttons show where the zoom buttons may, while the user may
// tilt and the view is not the flat world raster.
void MapPane::showTiltButtons(bool zoomShown) {
    const bool tiltShown = zoomShown && allowed() && !worldRasterMode_;
    buttons_[kTiltUpButton].setFlag(kFlagVisible, tiltShown);
    buttons_[kTiltDownButton].setFlag(kFlagVisible, tiltShown);
}

void MapPane::takeViewModeRequests() {
    if (const int request = imageryRequest_.exchange(kNoRequest); request != kNoRequest) {
        setImageryMode(request == kRequestOn);
    }
    if (const int request = worldRasterRequest_.exchange(kNoRequest); request != kNoRequest) {
        setWorldRasterMode(request == kRequestOn);
    }
}

void MapPane::publishViewState(int stepMs) {
    const bool busy = heldAction_ != MapHeldAction::None || dragging;
    viewBusy_.store(busy);
    animationStepMs_.store(busy ? uint32_t(std::max(stepMs, 1)) : 0);
    forceWorldRaster_.store(overviewActive_ || isPositionHeld() || zoomHeld ||
                            buttons_[kZoomHoldButton].hasFlag(kFlagEnabled));
}

// Where the position sits: low in the pane while navigating or following a
// fix (lower still when tilted), in the middle without a fix.
void MapPane::placeCursor() {
    const int width = bounds_.right - bounds_.left + 1;
    const int height = bounds_.bottom - bounds_.top + 1;
    if (width <= 0 || height <= 0) {
        return;
    }
    const int pct = elevation != 0 ? 75 : 30;
    const int adj = height > 449 ? elevation * 2 : elevation;
    const int low = bounds_.bottom - height * pct / 100 + adj;
    int y = low;
    // A found place shown while the car is followed stands in the middle,
    // under the marker, not where the car would be.
    // The world raster is shown centred on the position.
    if ((mode_ != MapPaneMode::Navigation && (gpsQuality < 2 || mode_ == MapPaneMode::ItineraryPreview)) ||
        worldRasterMode_ || placeCentred_) {
        y = bounds_.top + height / 2;
    }
    y -= bounds_.top;
    int x = width / 2;
    if (elevation != 0 && view_ != nullptr) {
        y += view_->frameOffsetY();
    }
    if (stretchMap_) {
        x /= 2;
        y /= 2;
    }
    cursor_ = {x, y};
    if (view_ != nullptr) {
        view_->setScreenAnchor(x, y);
    }
    requestRedraw();
}

void MapPane::requestRedraw() {
    redrawPending = true;
    const DialogStack* stack = dialogStack();
    if (view_ != nullptr && stack != nullptr && stack->top() == root()) {
        view_->requestRedraw(false);
        redrawPending = false;
    }
}

// Layout and painting --------------------------------------------------------

void MapPane::layout(const Rect& rect, RasterCanvas& canvas) {
    const bool widthChanged = rect.right - rect.left != bounds_.right - bounds_.left;
    UIComponent::layout(rect, canvas);
    placeCursor();
    if (centerX == kUnset && view_ != nullptr) {
        int32_t x = storedView.centre.x, y = storedView.centre.y;
        float s = storedView.scale;
        // A first start stores no view: the map's middle then, rather than
        // an empty sea at 0, 0.
        if (!storedView.stored() && startCentre.x != kUnset) {
            x = startCentre.x;
            y = startCentre.y;
            s = s > 0 ? s : kStartScale;
        }
        if (view_->setView(x, y, s, 0, uint32_t(elevation), false)) {
            centerX = x;
            centerY = y;
            scale = s;
            angle = 0;
        }
        // Nothing stored for a view that shows a place already (a preview
        // over the map screen's view): the pane starts where the view is.
        const MapPoint shown = view_->requestedCentre();
        if (centerX == kUnset && !shown.isUnset()) {
            centerX = shown.x;
            centerY = shown.y;
            scale = view_->requestedScale();
        }
    }
    layoutControls(widthChanged);
    layoutMarkers(widthChanged);
    if (view_ != nullptr) {
        view_->setScale(scale);
        const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
        view_->resize(stretchMap_ ? width / 2 : width, stretchMap_ ? height / 2 : height);
    }
}

void MapPane::layoutControls(bool /*widthChanged*/) {
    const RasterCanvas* canvas = stackCanvas();
    const float pixelsPerMm = float(canvas != nullptr ? canvas->dpi : 120) / 25.4f;
    const int s = int(pixelsPerMm * 9.0f + 0.5f);
    const Rect& b = bounds_;
    auto place = [&](int index, int left, int top) { buttons_[size_t(index)].setBounds(left, top, left + s, top + s); };
    place(kZoomInButton, b.left, b.top);
    place(kZoomOutButton, b.right - s, b.top);
    const bool zoomShown =
        touchScreen && mode_ != MapPaneMode::Navigation && mode_ != MapPaneMode::ExpandedFromNavigation;
    buttons_[kZoomInButton].setFlag(kFlagVisible, zoomShown);
    buttons_[kZoomOutButton].setFlag(kFlagVisible, zoomShown);
    const int infoBottom = b.top + (b.bottom - b.top + 1) / 2 - 1;
    infoText_.setArea(
        {buttons_[kZoomInButton].bounds().right + 1, b.top, buttons_[kZoomOutButton].bounds().left - 1, infoBottom});
    if (mode_ == MapPaneMode::Plain) {
        scaleBar_.setFlag(kFlagVisible, false);
        flags_.hideAll();
        return;
    }
    // The itinerary's points are known before a frame has projected them:
    // the route that starts a driven itinerary lays the pane out first.
    flags_.showFor(mode_, view_ != nullptr && !view_->routePoints.empty());
    const int height = b.bottom - b.top + 1;
    int g1 = (height - 4 * s - s / 2 - s / 4 + 1) / 2;
    g1 = g1 < 0 ? 2 : g1;
    // The camera-mode button's place stays free while the view is not locked.
    const int cameraTop = b.top + s + g1;
    place(kCameraModeButton, b.right - s, cameraTop);
    buttons_[kCameraModeButton].setFlag(kFlagVisible, locked);
    place(kPositionHoldButton, b.right - s, cameraTop + s + s / 4);
    place(kZoomHoldButton, b.right - s, buttons_[kPositionHoldButton].bounds().bottom + 1);
    int g2 = ((tiltButtonLimit != 0 ? tiltButtonLimit : b.bottom) - 3 * s - b.top + 1) / 2;
    g2 = g2 < 0 ? 2 : g2;
    place(kTiltUpButton, b.left, b.top + s + g2);
    place(kTiltDownButton, b.left, buttons_[kTiltUpButton].bounds().bottom + 1);
    showTiltButtons(zoomShown);
    // The ruler along the bottom, right of the field pane when that stands
    // over the map, short of the GPS status icon's place.
    const int inset = togglerCorner_.x > 0 && togglerCorner_.y <= b.bottom ? togglerCorner_.x : scaleBarInset;
    const int left = std::max<int>(b.left, inset) + s / 4;
    const int room = (b.right - 2 * s) - left;
    // The GPS picture takes a whole button in the corner, so that it shows
    // uncut; on a low screen it shrinks to stay clear of the zoom-hold button.
    const int gps = std::max(1, std::min(s, b.bottom - buttons_[kZoomHoldButton].bounds().bottom - 1));
    buttons_[kGpsStatusButton].setBounds(b.right - gps, b.bottom - gps, b.right, b.bottom);
    // The battery left of the GPS status icon's place.
    const int batteryWidth = std::max(8, s * 4 / 5), batteryHeight = std::max(5, s * 2 / 5);
    const int batteryRight = b.right - gps - s / 8, batteryTop = b.bottom - gps / 2 - batteryHeight / 2;
    battery_.setBounds(batteryRight - batteryWidth + 1, batteryTop, batteryRight, batteryTop + batteryHeight - 1);
    buttons_[kGpsStatusButton].setFlag(kFlagVisible, mode_ != MapPaneMode::Navigation &&
                                                         mode_ != MapPaneMode::ExpandedFromNavigation &&
                                                         mode_ != MapPaneMode::CursorFromFreeMap);
    scaleBar_.setBounds(left, b.bottom - s, left + room * 80 / 100 - 1, b.bottom - 2);
    layoutScaleBar(scale);
    scaleBar_.setFlag(kFlagVisible, mode_ != MapPaneMode::Navigation && mode_ != MapPaneMode::ExpandedFromNavigation);
}

void MapPane::layoutScaleBar(float atScale) {
    lastScaleShown_ = atScale;
    scaleBar_.scale = atScale;
    scaleBar_.layout();
    if (view_ != nullptr) view_->setRuler(scaleBar_.width(), ScaleBar::metric());
}

void MapPane::paint(RasterCanvas& canvas) {
    if (highlightDirty_ && view_ != nullptr) {
        view_->drawHighlightedLandmark();
        highlightDirty_ = false;
    }
    copyFrame(canvas);
    // The new frame covers the controls: they paint again over it.
    for (UIElement* child : children_) {
        child->setFlag(kFlagDirty, true);
    }
    const float drawn = view_ != nullptr ? view_->requestedScale() : scale;
    if (drawn != lastScaleShown_) layoutScaleBar(drawn);
    scaleBar_.stale = true;
    targetMarker_.stale = true;
    cursorMarker_.stale = true;
    paintFlags(canvas);
    UIComponent::paint(canvas);
    // The arrow sits where the view puts the position; while the map is
    // held elsewhere or shows the route's overview, where the shown frame
    // has the car, and not at all when the car is outside it.
    UIPoint at{cursor_.x, cursor_.y};
    if (view_ != nullptr && (isPositionHeld() || overviewActive_)) {
        const MapPoint car = view_->frontFrameCar();
        at = {car.x, car.y};
    }
    if (at.x == MapView::kUnset) {
        return;
    }
    const UIPoint screen = frameToScreen(at.x, at.y);
    arrow_.setPosition(screen.x, screen.y);
    arrow_.paint(canvas);
}

UIPoint MapPane::frameToScreen(int x, int y) const {
    const int factor = stretchMap_ ? 2 : 1;
    return {bounds_.left + x * factor,
            bounds_.top + y * factor - (elevation != 0 && view_ != nullptr ? view_->frameOffsetY() : 0)};
}

// The flags stand on the points the view published with its last frame.
void MapPane::paintFlags(RasterCanvas& canvas) {
    flags_.markStale();
    if (view_ == nullptr) {
        return;
    }
    const MapView::RouteMarks marks = view_->routeMarks();
    const RouteFlags::Placement at{{bounds_.left, bounds_.top}, stretchMap_ ? 2 : 1, view_->frameOffsetY()};
    flags_.place(marks, at);
    routeFlagsDrawn_ = flags_.paintRoute(canvas, mode_, marks, at);
}

// The frame is RGB565 rows of the view's width; with stretchMap every frame
// pixel fills a 2 x 2 block of the pane. A letterboxed frame shows its
// lower rows, where the cursor sits.
void MapPane::copyFrame(RasterCanvas& canvas) {
    uint16_t* target = canvas.pixels();
    if (view_ == nullptr || target == nullptr) {
        return;
    }
    const int left = std::max(bounds_.left, 0), top = std::max(bounds_.top, 0);
    const int right = std::min(bounds_.right + 1, canvas.width()),
              bottom = std::min(bounds_.bottom + 1, canvas.height());
    const int offset = view_->frameOffsetY();
    const bool stretch = stretchMap_;
    view_->withFrontFrame([&](const uint16_t* frame, int frameWidth, int frameHeight) {
        for (int y = top; y < bottom; ++y) {
            const int frameRow = offset + (stretch ? (y - bounds_.top) / 2 : y - bounds_.top);
            if (frameRow < 0 || frameRow >= frameHeight) {
                continue;
            }
            const uint16_t* source = frame + size_t(frameRow) * size_t(frameWidth);
            uint16_t* row = target + size_t(y) * size_t(canvas.width());
            if (!stretch) {
                const int count = std::min(right - left, frameWidth - (left - bounds_.left));
                if (count > 0) {
                    std::memcpy(row + left, source + (left - bounds_.left), size_t(count) * sizeof(uint16_t));
                }
                continue;
            }
            for (int x = left; x < right; ++x) {
                const int column = (x - bounds_.left) / 2;
                if (column < frameWidth) {
                    row[x] = source[column];
                }
            }
        }
    });
}

// Input ----------------------------------------------------------------------

int MapPane::buttonCommand(int index) {
    static constexpr std::array<int, kButtonCount> kCommands = {kZoomIn,   kZoomOut, kPositionHold, kGpsStatus,
                                                                kZoomHold, kTiltUp,  kTiltDown,     kCameraMode};
    return kCommands[size_t(index)];
}

int MapPane::visibleButtonAt(UIPoint point) const {
    for (int i = 0; i < kButtonCount; ++i) {
        const MapButton& b = buttons_[size_t(i)];
        if (b.isVisible() && b.bounds().contains(point)) return i;
    }
    return -1;
}

int MapPane::handlePointerKind(int kind, UIPoint point) {
    if (kind == kPointerPress) {
        stopHeldAction();
        pressedButton_ = -1;
        if (const int i = visibleButtonAt(point); i >= 0) {
            // A dimmed button takes its tap too, and does nothing with it:
            // the map under it is neither picked nor dragged.
            if (!buttons_[size_t(i)].hasFlag(kFlagEnabled)) return 0;
            pressedButton_ = i;
            buttons_[size_t(i)].setPressed(true);
            buttons_[size_t(i)].invalidate();
            const int command = buttonCommand(i);
            return command > 0 || command == kTiltUp || command == kTiltDown ? command : 0;
        }
        if (roundSign_.isVisible() && roundSign_.bounds().contains(point)) {
            roundSignPressed_ = true;
            roundSign_.setPressed(true);
            roundSign_.invalidate();
            return 0;
        }
        pressX_ = point.x;
        pressY_ = point.y;
        dragStartX_ = centerX;
        dragStartY_ = centerY;
        return 0;
    }
    if (kind == kPointerMove) {
        if (pressedButton_ >= 0 && !buttons_[size_t(pressedButton_)].bounds().contains(point)) {
            buttons_[size_t(pressedButton_)].setPressed(false);
            buttons_[size_t(pressedButton_)].invalidate();
            pressedButton_ = -1;
            stopHeldAction();
        }
        if (roundSignPressed_ && !roundSign_.bounds().contains(point)) {
            roundSign_.setPressed(false);
            roundSign_.invalidate();
        }
        if (pressX_ < 0) {
            return 0;
        }
        if (!dragging && std::abs(point.x - pressX_) < kDragSlack && std::abs(point.y - pressY_) < kDragSlack) {
            return 0;
        }
        dragging = true;
        enableHoldButton(kPositionHoldButton);
        dragX = limitMagnitude(point.x - pressX_, bounds_.right - bounds_.left + 2);
        dragY = limitMagnitude(point.y - pressY_, bounds_.bottom - bounds_.top + 2);
        startHeldAction(MapHeldAction::Drag);
        // The map follows the finger at every move, not only at the next tick.
        dragStep();
        return 0;
    }
    if (kind == kPointerRelease) {
        stopHeldAction();
        if (pressedButton_ >= 0) {
            MapButton& b = buttons_[size_t(pressedButton_)];
            const bool stillOn = b.hasFlag(kFlagPressed);
            const int command = buttonCommand(pressedButton_);
            b.setPressed(false);
            b.invalidate();
            pressedButton_ = -1;
            cancelDrag();
            return stillOn && command < 0 && command != kTiltUp && command != kTiltDown ? command : 0;
        }
        if (roundSignPressed_) {
            const bool stillOn = roundSign_.hasFlag(kFlagPressed);
            roundSignPressed_ = false;
            roundSign_.setPressed(false);
            roundSign_.invalidate();
            cancelDrag();
            return stillOn ? kRoundSign : 0;
        }
        // A tap is a release without any drag; a pan, straight or not, picks
        // nothing. A tap on the shown bubble asks for its object. Before the
        // view's first frame there is no map to tap on, nor a drawn
        // projection to turn the tap into a place: such a tap picks nothing.
        int command = 0;
        if (pressX_ >= 0 && !dragging && infoText_.isVisible() && infoText_.bounds().contains(point)) {
            command = kInfoText;
        } else if (pressX_ >= 0 && !dragging && bubble_.isVisible() && bubble_.bounds().contains(point)) {
            hideInfoBubble();
            command = kBubble;
        } else if (pressX_ >= 0 && !dragging && mode_ != MapPaneMode::Plain && view_ != nullptr &&
                   view_->framesDrawn() > 0) {
            placeTargetMarker(point);
            command = owner_ != nullptr ? owner_->pickAt({point.x - bounds_.left, point.y - bounds_.top}) : kTap;
            invalidate();
        }
        cancelDrag();
        return command;
    }
    // Cancel.
    stopHeldAction();
    if (pressedButton_ >= 0) {
        buttons_[size_t(pressedButton_)].setPressed(false);
        pressedButton_ = -1;
    }
    roundSignPressed_ = false;
    roundSign_.setPressed(false);
    cancelDrag();
    return 0;
}

int MapPane::pickObject(MapPoint frame) {
    if (view_ == nullptr) {
        return kTap;
    }
    picker_.pixelScale = stretchMap_ ? 2 : 1;
    picker_.flagsShown = flags_.shows(RouteFlags::kOrange) && mode_ != MapPaneMode::LocationPreview;
    MapPickedObject found = picker_.pick(frame, int32_t(scaleBar_.roundDistance), iconSize);
    if (bubble_.isVisible() && found.sameAs(picked_)) {
        hideInfoBubble();
        return kBubble;
    }
    picked_ = std::move(found);
    showInfoBubble(picked_.anchor);
    if (picked_.kind == MapPickKind::Landmark) {
        startHighlight();
    }
    return kTap;
}

// A picked landmark pulses green. On a map that stands still (free map or
// the itinerary preview without a fix) the 3D layer keeps the next frame, so
// that each pulse draws the landmark again over it.
void MapPane::startHighlight() {
    pulse_.start();
    highlighting_ = true;
    setHighlightColour(pulse_.colour());
    if ((mode_ == MapPaneMode::FreeMap || mode_ == MapPaneMode::ItineraryPreview) && gpsQuality < 2) {
        view_->keepLandmarkFrame();
        requestRedraw();
    }
}

void MapPane::setHighlightColour(HighlightColour colour) {
    view_->highlightLandmark(picked_.landmark, uint8_t(colour.red), uint8_t(colour.green), uint8_t(colour.blue));
}

// The pulse runs while the bubble names the landmark on a map that stands
// still; once the bubble shows something else, or none, the layer drops the
// highlight and a new frame shows the landmark in its own colours.
void MapPane::pulseHighlight(int elapsedMs) {
    if (!highlighting_ || view_ == nullptr) {
        return;
    }
    if (!bubble_.isVisible() || picked_.kind != MapPickKind::Landmark) {
        highlighting_ = false;
        view_->highlightLandmark(LandmarkRecord{}, 0, 0, 0);
        requestRedraw();
        return;
    }
    const bool still = mode_ == MapPaneMode::FreeMap || mode_ == MapPaneMode::CursorFromFreeMap ||
                       mode_ == MapPaneMode::ItineraryPreview;
    if (!still || gpsQuality >= 2) {
        return;
    }
    setHighlightColour(pulse_.step(elapsedMs));
    highlightDirty_ = true;
    invalidate();
}

// The bubble points at the object: from the frame pixel to the pane (the
// pane shows the frame from its offset row down, doubled when stretched).
// It may take 60 % of the width (or half the height when more) and half the
// smaller side from the pane's top-left corner.
void MapPane::showInfoBubble(MapPoint frameAnchor) {
    const int s = stretchMap_ ? 2 : 1;
    const int w = bounds_.right - bounds_.left + 1, h = bounds_.bottom - bounds_.top + 1;
    const int width = std::max(w * 60 / 100, h * 50 / 100), height = std::min(w, h) / 2;
    bubble_.title = picked_.title;
    bubble_.body = picked_.text;
    bubble_.setBounds(bounds_.left, bounds_.top, bounds_.left + width - 1, bounds_.top + height - 1);
    bubble_.moveTo({frameAnchor.x * s, (frameAnchor.y - view_->frameOffsetY()) * s});
    bubble_.setFlag(kFlagVisible, true);
    bubble_.show();
    enableHoldButton(kPositionHoldButton);
    invalidate();
}

void MapPane::hideInfoBubble() {
    if (bubble_.isVisible()) {
        bubble_.hide();
    }
    invalidate();
}

void MapPane::forgetPickedMap() {
    if (picked_.map == nullptr) {
        return;
    }
    picked_.map = nullptr;
    hideInfoBubble();
}

void MapPane::cancelDrag() {
    if (dragX != 0 || dragY != 0) {
        invalidate();
    }
    pressX_ = pressY_ = -1;
    dragX = dragY = 0;
    dragging = false;
    heldAction_ = MapHeldAction::None;
    glideMs_ = 0;
}

void MapPane::handleEvent(int kind, intptr_t code) {
    const bool arrow = code >= 2 && code <= 5;
    if (kind == 1) {
        stopHeldAction();
        if (arrow && cursorMode_) {
            cursorAcceleration_.fill(0);
        } else if (code == kCursorMode) {
            toggleCursorMode();
        } else if (code == kZoomHold && buttons_[kZoomHoldButton].isVisible() &&
                   buttons_[kZoomHoldButton].hasFlag(kFlagEnabled)) {
            zoomHeld = !zoomHeld;
            setHoldButton(kZoomHoldButton, zoomHeld, zoomHeld);
        } else if (code == kPositionHold && buttons_[kPositionHoldButton].isVisible() &&
                   buttons_[kPositionHoldButton].hasFlag(kFlagEnabled)) {
            returnToPosition();
        } else if (code == kCameraMode && locked) {
            nextCameraMode();
        } else if (code == -33) {
            startHeldAction(MapHeldAction::Glide);
        }
        return;
    }
    if (kind != 2) {
        return;
    }
    if (cursorMode_ && (arrow || code == kTiltUp || code == kTiltDown)) {
        moveCursor(code == kTiltUp ? 2 : code == kTiltDown ? 3 : int(code));
        return;
    }
    switch (code) {
        case 2:
        case kTiltUp:
            startHeldAction(MapHeldAction::TiltUp);
            break;
        case 3:
        case kTiltDown:
            startHeldAction(MapHeldAction::TiltDown);
            break;
        case 4:
            startHeldAction(MapHeldAction::RotateIncrease);
            break;
        case 5:
            startHeldAction(MapHeldAction::RotateDecrease);
            break;
        case kZoomIn:
        case kZoomOut:
            if (touchScreen) {
                buttons_[kZoomHoldButton].setFlag(kFlagVisible, true);
            }
            startHeldAction(code == kZoomIn ? MapHeldAction::ZoomIn : MapHeldAction::ZoomOut);
            break;
        case -33:
            startHeldAction(MapHeldAction::Glide);
            break;
        default:
            break;
    }
}

// Held actions ---------------------------------------------------------------

void MapPane::startHeldAction(MapHeldAction action) {
    idleMs = 0;
    overviewActive_ = false;
    overviewMs_ = 0;
    glideMs_ = 0;
    if (action != heldAction_) {
        heldAction_ = action;
        stepHeldAction(0);
    }
}

void MapPane::stopHeldAction() {
    heldAction_ = MapHeldAction::None;
    glideMs_ = 0;
}

void MapPane::stepHeldAction(int elapsedMs) {
    switch (heldAction_) {
        case MapHeldAction::None:
            return;
        case MapHeldAction::ZoomIn:
        case MapHeldAction::ZoomOut:
            zoomStep(heldAction_ == MapHeldAction::ZoomIn, elapsedMs);
            break;
        case MapHeldAction::RotateIncrease:
        case MapHeldAction::RotateDecrease:
            if (!locked) {
                const int step = heldAction_ == MapHeldAction::RotateIncrease ? rotationStep : -rotationStep;
                angle = uint16_t((angle + step + 360) % 360);
                if (view_ != nullptr) {
                    view_->setRotation(angle);
                }
                enableHoldButton(kPositionHoldButton);
            }
            break;
        case MapHeldAction::Drag:
            dragStep();
            break;
        case MapHeldAction::TiltUp:
        case MapHeldAction::TiltDown:
            if (allowed() && view_ != nullptr) {
                const int current = int(view_->requestedTilt());
                const int next = heldAction_ == MapHeldAction::TiltUp
                                     ? std::min(current + kElevationStep, kMaxElevation)
                                     : std::max(current - kElevationStep, 0);
                if (setElevation(next)) {
                    placeCursor();
                }
            }
            break;
        case MapHeldAction::Glide:
            glideStep(elapsedMs);
            break;
    }
    idleMs = 0;
}

// Not locked, every tick scales by 0.9 or 1.1 within the limits; the
// landmark camera's locked view zooms in coarser steps at most once per
// 300 ms. Reaching a limit ends the held action.
void MapPane::zoomStep(bool in, int elapsedMs) {
    enableHoldButton(kZoomHoldButton);
    if (!locked) {
        scale = in ? std::max(scale * 0.9f, kMinScale) : std::min(scale * 1.1f, kMaxScale);
    } else {
        const bool due = lockedZoomMs_ < 0 || lockedZoomMs_ + elapsedMs >= kLockedZoomPaceMs;
        lockedZoomMs_ = lockedZoomMs_ < 0 || due ? 0 : lockedZoomMs_ + elapsedMs;
        if (due && view_ != nullptr) {
            const float viewScale = view_->requestedScale();
            scale = in ? std::max(viewScale * 0.6f, kMinScale) : std::min(viewScale * 2.01f, kMaxScale);
        }
    }
    if (view_ != nullptr) {
        view_->setScale(scale);
        const MapPoint centre = view_->requestedCentre();
        centerX = centre.x;
        centerY = centre.y;
    }
    if ((in && scale <= kMinScale) || (!in && scale >= kMaxScale)) {
        heldAction_ = MapHeldAction::None;
    }
}

void MapPane::dragStep() {
    if (view_ == nullptr) {
        return;
    }
    view_->panByPaneOffset(dragStartX_, dragStartY_, dragX, dragY, stretchMap_, true);
    const MapPoint centre = view_->requestedCentre();
    centerX = centre.x;
    centerY = centre.y;
    markerPlaced_ = false;
}

// The kinetic glide: a third of the last drag, slowing linearly to a stop
// over three seconds.
void MapPane::glideStep(int elapsedMs) {
    if (glideMs_ >= kGlideMs) {
        cancelDrag();
        return;
    }
    if (glideMs_ == 0 && elapsedMs == 0) {
        const int dx = dragX / 3, dy = dragY / 3;
        glideLength_ = int32_t(std::lround(std::sqrt(double(dx) * dx + double(dy) * dy)));
        glideDirX_ = glideLength_ != 0 ? dx * kFixedPointOne / glideLength_ : 0;
        glideDirY_ = glideLength_ != 0 ? dy * kFixedPointOne / glideLength_ : 0;
    }
    glideMs_ = std::min(glideMs_ + elapsedMs, kGlideMs);
    const int speed = int(float(glideLength_) * (1.0f - float(glideMs_) / float(kGlideMs)));
    dragX += (glideDirX_ * speed) >> 12;
    dragY += (glideDirY_ * speed) >> 12;
    dragStep();
}

void MapPane::setHoldButton(int index, bool enabled, bool held) {
    MapButton& b = buttons_[size_t(index)];
    b.setFlag(kFlagEnabled, enabled);
    b.opacity = enabled ? 1.0f : kDimmed;
    b.index = held ? 1 : 0;
    b.invalidate();
    // The map follows the car again: the position cursor goes back to its place.
    if (index == kPositionHoldButton && !enabled && placeCentred_) {
        placeCentred_ = false;
        placeCursor();
    }
}

// The lit position button is the way back: one tap ends the hold at once
// and the map follows the position again, as when the hold runs out.
// Holding the map elsewhere for good would leave a driver who took the lit
// button for the way back with a map that never returns.
void MapPane::returnToPosition() {
    // From the route's overview the button goes back to the car at once.
    if (overviewActive_) {
        resumeFollow();
        return;
    }
    setHoldButton(kPositionHoldButton, false, false);
    positionIdleMs_ = 0;
    if (owner_ != nullptr) {
        owner_->requestReposition();
    }
    invalidate();
}

void MapPane::enableHoldButton(int index) {
    if (index == kPositionHoldButton) {
        positionTimeoutMs_ = kHoldTimeoutMs;
    }
    setHoldButton(index, true, index == kPositionHoldButton ? false : zoomHeld);
    (index == kPositionHoldButton ? positionIdleMs_ : zoomIdleMs_) = 0;
}

// Round sign and markers -----------------------------------------------------

void MapPane::setRoundSignVisible(bool on) {
    if (roundSign_.isVisible() != on) {
        roundSign_.setFlag(kFlagVisible, on);
        invalidate();
    }
}

void MapPane::setRoadSignVisible(bool on, std::string_view mark) {
    if (roundSign_.isVisible() && !roundSign_.roadOwned) {
        return;
    }
    roundSign_.roadOwned = on;
    roundSign_.setMark(on ? mark : std::string_view());
    setRoundSignVisible(on);
}

// The round sign at the right, its size that of "200" in a font of 12 % of
// the smaller side; the markers a tenth of the smaller side, the keyboard
// cursor's in the middle, the target marker too until a tap places it.
void MapPane::layoutMarkers(bool widthChanged) {
    const int w = bounds_.right - bounds_.left + 1, h = bounds_.bottom - bounds_.top + 1;
    const int smaller = std::min(w, h);
    roundSign_.fontSize = smaller * 12 / 100;
    Font* font = regularFace(stackCanvas(), roundSign_.fontSize);
    const int r = font != nullptr ? font->textWidth("200", false, true) * 55 / 100 : roundSign_.fontSize;
    // Two radii in from the right; on a small screen, whose buttons are
    // wider than that, further in, clear of the buttons' column.
    const int column = buttons_[kZoomOutButton].bounds().left;
    const int cx = std::min(bounds_.right - 2 * r, column - std::max(2, r / 8) - r), cy = bounds_.top + h / 2;
    roundSign_.setBounds(cx - r, cy - r, cx + r, cy + r);
    markerSize_ = smaller * 10 / 100;
    const UIPoint middle{bounds_.left + w / 2, bounds_.top + h / 2};
    if (widthChanged || targetMarker_.bounds().isEmpty()) {
        targetMarker_.centreOn(middle, markerSize_);
        markerPoint_ = middle;
    }
    cursorMarker_.centreOn(middle, markerSize_);
    targetMarker_.setFlag(kFlagVisible, mode_ != MapPaneMode::Plain && !cursorMode_);
}

// A tap puts the target marker under the pen and keeps the world point
// there (the place the shown frame has at that pixel), which it follows.
void MapPane::placeTargetMarker(UIPoint point) {
    const int s = stretchMap_ ? 2 : 1;
    if (view_ != nullptr) {
        markerWorld_ =
            view_->frontFrameToWorld((point.x - bounds_.left) / s, view_->frameOffsetY() + (point.y - bounds_.top) / s);
    }
    targetMarker_.centreOn(point, markerSize_);
    markerPoint_ = point;
    markerPlaced_ = true;
    markerMs_ = 0;
    targetMarker_.setFlag(kFlagVisible, !cursorMode_);
}

// The marker stays on its world point while the map moves under it, except
// in the cursor modes, where it marks a place on the screen.
void MapPane::followTargetPoint() {
    if (view_ == nullptr || markerWorld_.x == kUnset) {
        return;
    }
    const int s = stretchMap_ ? 2 : 1;
    const MapPoint frame = view_->worldToFrontFrame(markerWorld_.x, markerWorld_.y);
    const UIPoint point{bounds_.left + frame.x * s, bounds_.top + (frame.y - view_->frameOffsetY()) * s};
    const bool cursorModes = mode_ == MapPaneMode::CursorFromFreeMap || mode_ == MapPaneMode::CursorFromNavigation;
    if (markerMoved_ || (point != markerPoint_ && !cursorModes)) {
        targetMarker_.centreOn(point, markerSize_);
        markerPoint_ = point;
        markerMs_ = 0;
        markerMoved_ = false;
        invalidate();
    }
}

void MapPane::hideMarkerLater(CircleMarker& marker, int32_t& shownMs, int periodMs) {
    if (!marker.isVisible()) {
        shownMs = 0;
        return;
    }
    shownMs += periodMs;
    if (shownMs >= kMarkerHideMs) {
        marker.setFlag(kFlagVisible, false);
        shownMs = 0;
        invalidate();
    }
}

void MapPane::toggleCursorMode() {
    cursorMode_ = !cursorMode_;
    targetMarker_.setFlag(kFlagVisible, !cursorMode_);
    cursorMarker_.setFlag(kFlagVisible, cursorMode_);
    if (cursorMode_) {
        const int w = bounds_.right - bounds_.left + 1, h = bounds_.bottom - bounds_.top + 1;
        cursorMarker_.centreOn({bounds_.left + w / 2, bounds_.top + h / 2}, markerSize_);
        cursorMarkerMs_ = 0;
    }
    invalidate();
}

// An arrow key moves the green marker by half a step that grows while the
// key is held; at the pane's edge the map scrolls by the whole step instead.
void MapPane::moveCursor(int direction) {
    const bool horizontal = direction == 4 || direction == 5;
    const int sign = direction == 2 || direction == 4 ? -1 : 1;
    int32_t& counter = cursorAcceleration_[size_t(direction - 2)];
    const int side = horizontal ? bounds_.right - bounds_.left + 1 : bounds_.bottom - bounds_.top + 1;
    int step = side / 4 * counter / 25;
    step = step < 3 ? 2 : step;
    counter = std::min(counter + 1, 25);
    const Rect& old = cursorMarker_.bounds();
    const int dx = horizontal ? sign * step / 2 : 0, dy = horizontal ? 0 : sign * step / 2;
    const Rect moved{old.left + dx, old.top + dy, old.right + dx, old.bottom + dy};
    const bool atEdge =
        (direction == 4 && moved.left <= bounds_.left) || (direction == 2 && moved.top <= bounds_.top) ||
        (direction == 5 && moved.right >= bounds_.right) || (direction == 3 && moved.bottom >= bounds_.bottom);
    if (atEdge) {
        enableHoldButton(kPositionHoldButton);
        if (view_ != nullptr) {
            const MapPoint centre = view_->requestedCentre();
            view_->panByPaneOffset(centre.x, centre.y, horizontal ? -sign * step : 0, horizontal ? 0 : -sign * step,
                                   stretchMap_, true);
            const MapPoint now = view_->requestedCentre();
            centerX = now.x;
            centerY = now.y;
        }
    } else {
        targetMarker_.setFlag(kFlagVisible, false);
        cursorMarker_.setBounds(moved);
        cursorMarker_.setFlag(kFlagVisible, true);
        cursorMarkerMs_ = 0;
    }
    invalidate();
}

// Route overview and following ---------------------------------------------

// World units per pixel at which the box fills the given percent of the
// frame in both directions.
float MapPane::scaleToShow(const MapRect& box, int fillPercent) const {
    if (view_ == nullptr) {
        return scale;
    }
    const uint32_t frameWidth = uint32_t(std::max(view_->frameWidth(), 1)) * uint32_t(fillPercent) / 100;
    const uint32_t frameHeight = uint32_t(std::max(view_->viewFrameHeight(), 1)) * uint32_t(fillPercent) / 100;
    const uint32_t width = uint32_t(int64_t(box.maxX) - box.minX), height = uint32_t(int64_t(box.maxY) - box.minY);
    const uint32_t units = std::max(width / std::max(frameWidth, 1u), height / std::max(frameHeight, 1u));
    return std::clamp(float(units), kMinScale, kMaxScale);
}

// North up and flat over the box's middle.
void MapPane::showBox(const MapRect& box, float boxScale) {
    if (allowed() && view_ != nullptr && view_->setTilt(0)) {
        elevation = 0;
    }
    placeCursor();
    const int32_t x = int32_t((int64_t(box.minX) + box.maxX) / 2), y = int32_t((int64_t(box.minY) + box.maxY) / 2);
    setView(x, y, boxScale, 0, true);
}

void MapPane::fitRect(const MapRect& rect) {
    if (rect.isUnset()) {
        return;
    }
    showBox(rect, scaleToShow(rect, kRectFill));
}

void MapPane::showRouteOverview() {
    MapRect box;
    if (overviewActive_ || owner_ == nullptr || !owner_->routeBox(box) || box.isUnset()) {
        return;
    }
    hideInfoBubble();
    heldScale_ = isZoomHeld() && scale > 0 ? scale : 0;
    overviewActive_ = true;
    enableHoldButton(kPositionHoldButton);
    enableHoldButton(kZoomHoldButton);
    showBox(box, scaleToShow(box, kOverviewFill));
    requestRedraw();
    overviewMs_ = 0;
}

// Back from the overview to the vehicle, at the scale its speed asks for
// (or the one the user held), on the route start while guidance waits
// there, else on the fix. The view keeps its tilt: our perspective frame
// puts the car near the top of the screen, where the user would see mostly
// the road behind.
void MapPane::resumeFollow() {
    if (!overviewActive_) {
        return;
    }
    overviewActive_ = false;
    const float speedScale = std::max((owner_ != nullptr ? owner_->followSpeedKmh() : 0.0f) * 5.0f * 0.02f, 4.0f);
    const float followScale = isZoomHeld() && heldScale_ != 0 ? heldScale_ : speedScale;
    setHoldButton(kPositionHoldButton, false, false);
    if (owner_ != nullptr) {
        owner_->requestReposition();
    }
    invalidate();
    MapPoint at;
    if (owner_ != nullptr && owner_->waitingRouteStart(at)) {
        setView(at.x, at.y, speedScale, angle, true);
    } else if (owner_ != nullptr && owner_->followedFix(at)) {
        setView(at.x, at.y, followScale, angle, true);
    } else {
        scale = followScale;
        if (view_ != nullptr) {
            view_->setScale(scale);
        }
    }
    placeCursor();
}

// The locked view's camera: while navigating it steps between the free mode
// and the first, elsewhere through all six. The free mode's elevation is
// kept for its return; the others look from straight above.
void MapPane::nextCameraMode() {
    MapButton& b = buttons_[kCameraModeButton];
    if (cameraMode == kFreeCameraMode) {
        savedElevation_ = elevation;
    }
    if (mode_ == MapPaneMode::Navigation) {
        cameraMode = cameraMode == kFreeCameraMode ? 0 : kFreeCameraMode;
    } else {
        cameraMode = (cameraMode + 1) % kCameraModes;
    }
    b.index = int(cameraMode);
    b.invalidate();
    setElevation(cameraMode == kFreeCameraMode ? savedElevation_ : 0);
    placeCursor();
    requestRedraw();
}

void MapPane::holdPlace(int positionMs) {
    placeCentred_ = true;
    placeCursor();
    enableHoldButton(kPositionHoldButton);
    enableHoldButton(kZoomHoldButton);
    positionTimeoutMs_ = positionMs;
}

void MapPane::showPlace(MapPoint place) {
    if (setView(place.x, place.y, scale, angle, true)) {
        enableHoldButton(kPositionHoldButton);
    }
}

bool MapPane::isZoomHeld() const {
    return zoomHeld || buttons_[kZoomHoldButton].hasFlag(kFlagEnabled) || idleMs < kHoldTimeoutMs;
}

bool MapPane::isPositionHeld() const {
    return buttons_[kPositionHoldButton].hasFlag(kFlagEnabled) || dragging;
}

// Tick -----------------------------------------------------------------------

void MapPane::onTick() {
    const int64_t lapMs = tickWatch_.lap() / 1000;
    advance(int(lapMs), int(TickReceiver::kTickPeriod));
}

void MapPane::takeNewFrame() {
    if (view_ == nullptr) {
        return;
    }
    // Changes are counted before the frame: a frame seen drawn has its change seen.
    const uint64_t drawn = view_->framesDrawn();
    const uint64_t changed = view_->framesChanged();
    if (drawn == framesShown_.load()) {
        return;
    }
    framesShown_.store(drawn);
    if (changed != changesShown_) {
        changesShown_ = changed;
        invalidate();
    }
}

bool MapPane::showedEarlierFrames() const {
    return view_ != nullptr && framesShown_.load() + 1 >= view_->framesDrawn();
}

bool MapPane::settled() const {
    return view_ == nullptr ||
           (framesShown_.load() > 0 && view_->atRest() && framesShown_.load() == view_->framesDrawn());
}

void MapPane::advance(int elapsedMs, int periodMs) {
    takeViewModeRequests();
    if (heldAction_ != MapHeldAction::None) {
        stepHeldAction(elapsedMs);
    }
    publishViewState(elapsedMs);
    takeNewFrame();
    if (overviewActive_) {
        overviewMs_ += periodMs;
        if (overviewMs_ >= kOverviewMs) {
            resumeFollow();
        }
    }
    if (idleMs < kHoldTimeoutMs) {
        idleMs += periodMs;
    }
    tickHoldButton(kPositionHoldButton, periodMs, positionIdleMs_, positionTimeoutMs_, false, true);
    tickHoldButton(kZoomHoldButton, periodMs, zoomIdleMs_, kHoldTimeoutMs, zoomHeld, false);
    // Flags drawn straight on the map wave with a repaint of the pane.
    if (flags_.advance(mode_) && routeFlagsDrawn_ > 0) {
        invalidate();
    }
    pulseHighlight(elapsedMs);
    followTargetPoint();
    targetMarker_.onTick();
    cursorMarker_.onTick();
    if (mode_ == MapPaneMode::Navigation || gpsQuality > 1) {
        hideMarkerLater(targetMarker_, markerMs_, periodMs);
        hideMarkerLater(cursorMarker_, cursorMarkerMs_, periodMs);
    }
}

// A lit hold button goes dark after five seconds unless held; the position
// hold then lets the map follow the position again.
void MapPane::tickHoldButton(int index, int periodMs, int& idle, int limit, bool held, bool reposition) {
    MapButton& b = buttons_[size_t(index)];
    if (!b.isVisible()) {
        return;
    }
    if (idle < limit) {
        idle += periodMs;
        return;
    }
    if (b.hasFlag(kFlagEnabled) && !held) {
        setHoldButton(index, false, false);
        idle = 0;
        if (reposition && owner_ != nullptr) {
            owner_->requestReposition();
        }
        invalidate();
    }
}

}  // namespace korvel
