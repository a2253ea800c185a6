/*
 * Draws a landmark model with OpenGL ES into the canvas and moves the camera around it. The
 * constructor finds the model in the renderer's store, layout() measures it into centred vertices,
 * and paint() passes the pixels through render(), which fits the frustum to those vertices for the
 * current turn and tilt. Ticks change these two angles according to motion and ask for a repaint.
 * The model is shared with the renderer, so it is used under LandmarkRenderer::lock() and looked
 * up again before each later use, since the store may no longer hold it.
 */
#include "screens/poi/LandmarkModelView.h"

#include "graphics/3d/Camera3D.h"
#include "graphics/3d/LandmarkModel.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/model/ModelStore.h"
#include "ui/theme/UIScheme.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace korvel {

namespace {

// With the default speed of 1.0, a held arrow moves the camera five degrees per tick, however long
// the tick took.
constexpr Fixed kHeldFactor = 5 * kFixedOne;
constexpr Fixed kMaxTilt = 90 * kFixedOne;
constexpr Fixed kFullTurn = 360 * kFixedOne;

// The renderer's model of the id; null without a GL context, for there is
// nothing to draw it with then.
LandmarkModel* storedModel(int32_t id) {
    // Callers hold LandmarkRenderer::lock(). The id goes on as unsigned, so negative ones stop
    // here.
    if (id < 0 || !LandmarkRenderer::exists()) return nullptr;
    LandmarkRenderer& renderer = LandmarkRenderer::instance();
    if (renderer.modelStore() == nullptr || !renderer.ensureContext()) return nullptr;
    return reinterpret_cast<LandmarkModel*>(renderer.modelStore()->userData(uint32_t(id)));
}

Fixed largerOf(Fixed a, Fixed b) {
    return a > b ? a : b;
}

// The step of a movement: speed x factor, at least one degree.
Fixed stepOf(Fixed speed, Fixed factor) {
    // Two 16.16 numbers multiply to 32 fraction bits, hence the 64-bit product and the shift: 1.0
    // x 5.0 gives 5.0, while 1.0 x 0.5 is raised to 1.0.
    return largerOf(Fixed(std::min<int64_t>((int64_t(speed) * factor) >> 16, INT32_MAX)), kFixedOne);
}

}  // namespace

LandmarkModelView::LandmarkModelView(int32_t modelId) : modelId_(modelId) {
    setFlag(kFlagOpaque, true);
    backgroundColour = UIScheme::current().LndViewerBackgroundColor;
    std::lock_guard lock(LandmarkRenderer::lock());
    model_ = storedModel(modelId);
    if (model_ == nullptr) return;
    // Has to be noted before the detail level is chosen: the destructor clears the model only if a
    // coarser level was already loaded at this point.
    hadLowerLevel_ = model_->isLevelLoaded(1) || model_->isLevelLoaded(2);
    model_->setLevel(kDetailLevel);
    // Loading the level may upload textures: the context is current for it.
    platform::EglContext& context = LandmarkRenderer::instance().context();
    context.makeCurrent();
    const Scene* scene = model_->scene();
    if (scene != nullptr && scene->vertexCount() > 0) {
        vertices_.reserve(scene->vertexCount());
    }
    context.releaseCurrent();
}

LandmarkModelView::~LandmarkModelView() {
    {
        std::lock_guard lock(LandmarkRenderer::lock());
        // The pointer is compared with the store's before it is followed, so a model that was
        // dropped or replaced meanwhile is not touched. The inner block gives the lock back before
        // the ticks are unregistered.
        if (model_ != nullptr && hadLowerLevel_ && storedModel(modelId_) == model_) {
            // Texture names go with the scenes: the context is made current for them.
            LandmarkRenderer::instance().context().makeCurrent();
            model_->clear(true);
            LandmarkRenderer::instance().context().releaseCurrent();
        }
    }
    if (parent_ != nullptr) {
        unregisterEvent(this);
    }
}

// Registration for ticks is tied to having a parent: it ends before the parent is cleared and
// starts once the new one is set. The destructor covers a view that still has its parent.
void LandmarkModelView::setParent(UIComponent* parent) {
    if (parent_ != nullptr && parent == nullptr) {
        unregisterEvent(this);
    }
    UIComponent::setParent(parent);
    if (parent != nullptr) {
        registerEvent(this);
    }
}

void LandmarkModelView::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    std::lock_guard lock(LandmarkRenderer::lock());
    // Cleared first, so each early return below leaves drawsModel() false and old measurements are
    // not drawn.
    measured_ = false;
    if (model_ == nullptr || storedModel(modelId_) != model_ || rect.bottom <= rect.top || rect.right <= rect.left) {
        return;
    }
    model_->setLevel(kDetailLevel);
    const Scene* scene = model_->isLevelLoaded(kDetailLevel) ? model_->scene() : nullptr;
    if (scene == nullptr) {
        // Without its detail level the model has no measure: only the
        // background is painted.
        return;
    }
    // Width over height in 16.16, with both edges counted: 480 by 600 pixels give 0.8, stored as
    // 52428.
    aspect_ = Fixed(double(rect.right - rect.left + 1) / double(rect.bottom - rect.top + 1) * 65536.0);
    const Bounds& box = model_->bounds();
    const int64_t hx = box.size.x / 2, hy = box.size.y / 2, hz = box.size.z / 2;
    // Half the diagonal of the box, which no vertex inside it can exceed. A box of 6 by 8 by 0 has
    // halves 3, 4 and 0, so the radius is the root of 25, which is 5. The sum is held in 64 bits
    // and capped before it is narrowed.
    radius_ = fixedSqrt(Fixed(std::min<int64_t>((hx * hx + hy * hy + hz * hz) >> 16, INT32_MAX)));
    centre_ = {Fixed((int64_t(box.min.x) + box.max.x) / 2), Fixed((int64_t(box.min.y) + box.max.y) / 2),
               Fixed((int64_t(box.min.z) + box.max.z) / 2)};
    vertices_.clear();
    for (int i = 0; i < scene->children().count(); ++i) {
        for (const FixedVec3& v : scene->children()[i]->vertices()) {
            // Stored relative to the centre, so that largestExtent() needs only a dot product and
            // one bound serves both sides of each axis.
            vertices_.push_back(v - centre_);
        }
    }
    measured_ = true;
}

Fixed LandmarkModelView::largestExtent(const FixedVec3& u) const {
    // A value above zero keeps the frustum from collapsing to no width or height.
    if (vertices_.empty()) return 1;
    int64_t largest = 0;
    for (const FixedVec3& v : vertices_) {
        const int64_t along = (int64_t(v.x) * u.x + int64_t(v.y) * u.y + int64_t(v.z) * u.z) >> 16;
        largest = std::max(largest, std::abs(along));
    }
    return Fixed(std::min<int64_t>(largest, INT32_MAX));
}

// Whichever side is too small for the aspect is widened, so right / top matches the aspect and
// neither extent is cut. For w = 2, h = 1 and an aspect of 0.5, top becomes 2 / 0.5 = 4 and right
// stays 2.
void LandmarkModelView::fitFrustum(Fixed w, Fixed h, Fixed aspect, Fixed& right, Fixed& top) {
    top = largerOf(h, fixedDiv(w, aspect));
    right = largerOf(w, Fixed(std::min<int64_t>((int64_t(aspect) * h) >> 16, INT32_MAX)));
}

// Models stand on the x-y plane with z up, and a reset camera looks straight
// down: pitching it by 90 degrees less the tilt raises it to the tilt's
// elevation, and the turn swings it about the upright axis.
void LandmarkModelView::placeCamera(Camera3D& camera) {
    camera.reset();
    // The camera starts in the middle of the model, and render() backs it away along its line of
    // sight. A tilt of 10 pitches it by 80 degrees; a tilt of 90 leaves it looking straight down.
    camera.setPosition(centre_.x, centre_.y, centre_.z);
    camera.pitch(90 * kFixedOne - tilt);
    camera.rotateWorldZ(-turn);
}

void LandmarkModelView::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    const Rect& b = bounds_;
    const int left = std::max(0, b.left), top = std::max(0, b.top);
    const int right = std::min(canvas.width() - 1, b.right), bottom = std::min(canvas.height() - 1, b.bottom);
    if (!drawsModel() || canvas.pixels() == nullptr || right <= left || bottom <= top) return;
    const int w = right - left + 1, h = bottom - top + 1;
    // GL renders into a buffer of its own size: the view's pixels go
    // there and back, so the model lands over the painted background.
    frame_.resize(std::size_t(w) * std::size_t(h));
    uint16_t* screen = canvas.pixels() + std::size_t(top) * std::size_t(canvas.width()) + std::size_t(left);
    for (int y = 0; y < h; ++y) {
        std::copy_n(screen + std::size_t(y) * std::size_t(canvas.width()), w, frame_.begin() + std::ptrdiff_t(y) * w);
    }
    // After a failed render the canvas is left as it was, with the plain background.
    if (!render(frame_.data(), w, h)) return;
    for (int y = 0; y < h; ++y) {
        std::copy_n(frame_.begin() + std::ptrdiff_t(y) * w, w, screen + std::size_t(y) * std::size_t(canvas.width()));
    }
}

bool LandmarkModelView::render(uint16_t* pixels, int width, int height) {
    std::lock_guard lock(LandmarkRenderer::lock());
    if (storedModel(modelId_) != model_) return false;
    LandmarkRenderer& renderer = LandmarkRenderer::instance();
    model_->setLevel(kDetailLevel);
    if (!renderer.bindSurface(pixels, width, height)) return false;
    renderer.enableCap(LandmarkRenderer::kCullFace);
    renderer.disableCap(LandmarkRenderer::kColorMaterial);
    renderer.enableCap(LandmarkRenderer::kLighting);
    glShadeModel(GL_SMOOTH);
    // Only depth is cleared: the colour buffer holds the background copied in by paint().
    glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const Fixed eye[4] = {0, 0, 0, kFixedOne};
    // GL transforms a light's position by the modelview matrix of the moment. Set while that is
    // the identity, the light stays at the eye wherever the camera goes.
    glLightxv(GL_LIGHT0, GL_POSITION, eye);

    Camera3D camera;
    placeCamera(camera);
    // The extents depend on the camera's axes, so it must be turned before they are taken, and it
    // can be moved back only after the near distance is known.
    depthExtent_ = largestExtent(camera.direction());
    fitFrustum(largestExtent(camera.side()), largestExtent(camera.up()), aspect_, frustumRight, frustumTop);
    frustumNear = 2 * frustumTop;
    // The camera ends up depthExtent_ + near behind the centre, so the closest vertex lies on the
    // near plane. With near 8, a depth extent of 3 and a radius of 5, the model spans 8 to 14 and
    // far is 18.
    frustumFar = frustumNear + 2 * radius_;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustumx(-frustumRight, frustumRight, -frustumTop, frustumTop, frustumNear, frustumFar);
    glMatrixMode(GL_MODELVIEW);

    camera.moveBackward(depthExtent_ + frustumNear);
    camera.applyLookAt(nullptr);
    model_->draw(false);
    const bool drawn = renderer.context().finishFrame();
    // The map's drawing thread takes the context next.
    renderer.context().releaseCurrent();
    return drawn;
}

void LandmarkModelView::onTick() {
    // The first lap starts the stopwatch and answers 0.
    const int64_t micros = stopwatch_.lap();
    tick(uint32_t(std::clamp<int64_t>(micros / 1000, 0, INT32_MAX)));
}

void LandmarkModelView::tick(uint32_t elapsedMs) {
    // Automatic turning follows the clock, at speed times ten degrees a second: 300 ms give a
    // factor of 3. The one-degree minimum of stepOf() makes ticks under 100 ms faster than that at
    // the default speed.
    const Fixed factor = (motion & kAutomatic) != 0
                             ? Fixed(std::min<int64_t>((int64_t(elapsedMs) << 16) / 100, INT32_MAX))
                             : kHeldFactor;
    switch (motion & 7) {
        case kTurnDown:
            turnDown(factor);
            break;
        case kTurnUp:
            turnUp(factor);
            break;
        case kTiltUp:
            tiltUp(factor);
            break;
        case kTiltDown:
            tiltDown(factor);
            break;
        default:
            // Standing still only gathers time and paints nothing. Once kResumeMs is reached, the
            // last turning direction starts again as automatic motion: kTurnDown gives 1 | 8 = 9.
            idleTime += elapsedMs;
            if (idleTime >= kResumeMs) {
                motion = lastMotion | kAutomatic;
            }
            return;
    }
    idleTime = 0;
    invalidate();
}

void LandmarkModelView::turnDown(Fixed factor) {
    // Whole turns are dropped, so that turning for hours cannot overflow.
    turn = (turn - stepOf(speed, factor)) % kFullTurn;
}

void LandmarkModelView::turnUp(Fixed factor) {
    // The remainder keeps its sign, so turn lies between -360 and 360 degrees, both excluded.
    turn = (turn + stepOf(speed, factor)) % kFullTurn;
}

void LandmarkModelView::tiltUp(Fixed factor) {
    // Tilt is held between 0 and 90 degrees: 88 plus a step of 5 gives 90, and in tiltDown() 3
    // less 5 gives 0.
    tilt = std::min(tilt + stepOf(speed, factor), kMaxTilt);
}

void LandmarkModelView::tiltDown(Fixed factor) {
    const Fixed next = tilt - stepOf(speed, factor);
    tilt = next > 0 ? next : 0;
}

}  // namespace korvel
