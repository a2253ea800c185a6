#include "graphics/3d/LandmarkRenderer.h"

#include "graphics/model/ModelStore.h"

#include <GLES/gl.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>

namespace korvel {
namespace {

std::unique_ptr<LandmarkRenderer> gRenderer;

// The GL token of each capability index, five to a line.
// clang-format off
constexpr GLenum kCapTokens[LandmarkRenderer::kCapCount] = {
    GL_FOG,         GL_LIGHTING,         GL_TEXTURE_2D,     GL_CULL_FACE,          GL_ALPHA_TEST,
    GL_BLEND,       GL_COLOR_LOGIC_OP,   GL_DITHER,         GL_STENCIL_TEST,       GL_DEPTH_TEST,
    GL_LIGHT0,      GL_LIGHT1,           GL_LIGHT2,         GL_LIGHT3,             GL_LIGHT4,
    GL_LIGHT5,      GL_LIGHT6,           GL_LIGHT7,         GL_POINT_SMOOTH,       GL_LINE_SMOOTH,
    GL_SCISSOR_TEST, GL_COLOR_MATERIAL,  GL_NORMALIZE,      GL_RESCALE_NORMAL,     GL_POLYGON_OFFSET_FILL,
    GL_VERTEX_ARRAY, GL_NORMAL_ARRAY,    GL_COLOR_ARRAY,    GL_TEXTURE_COORD_ARRAY, GL_MULTISAMPLE,
    GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_ALPHA_TO_ONE, GL_SAMPLE_COVERAGE};
// clang-format on

constexpr Fixed kTenth = 6553;  // 0.1, truncated
// How often a wait for the context looks at its abort flag.
constexpr int kAbortLookMs = 10;

// The making of a context on a thread of its own. It outlives the renderer
// (a renderer that goes does not wait for it; the next one takes it up),
// and it is never destroyed: the process may end while the thread is still
// inside the driver.
struct Making {
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    bool held = false;
    bool leftBehind = false;
    // The making has ended: `made` is the context, null when none could be made.
    bool finished = false;
    std::unique_ptr<platform::EglContext> made;
    const void* hookOwner = nullptr;
    std::function<void()> hook;
};

Making& making() {
    static Making* const state = new Making();
    return *state;
}

void makeContext() {
    auto made = std::make_unique<platform::EglContext>();
    if (!made->init(16, 5, 6, 5, -1)) made.reset();
    Making& m = making();
    std::unique_lock lock(m.mutex);
    m.changed.wait(lock, [&m] { return !m.held; });
    m.made = std::move(made);
    m.running = false;
    m.finished = true;
    m.changed.notify_all();
    // Under the lock: an owner that has cleared the hook gets no call.
    if (m.hook) m.hook();
}

// The outcome of a finished making, which is then over (under its lock).
std::unique_ptr<platform::EglContext> collect(Making& m) {
    m.finished = false;
    m.leftBehind = false;
    return std::move(m.made);
}

}  // namespace

LandmarkRenderer& LandmarkRenderer::instance() {
    if (!gRenderer) {
        gRenderer.reset(new LandmarkRenderer());
    }
    return *gRenderer;
}

bool LandmarkRenderer::exists() {
    return gRenderer != nullptr;
}

void LandmarkRenderer::destroyInstance() {
    gRenderer.reset();
}

std::recursive_mutex& LandmarkRenderer::lock() {
    static std::recursive_mutex mutex;
    return mutex;
}

LandmarkRenderer::LandmarkRenderer() : current_(&perspective_) {
    for (Projection* p : {static_cast<Projection*>(&perspective_), static_cast<Projection*>(&ortho_)}) {
        p->setVolume(-10 * kFixedOne, 10 * kFixedOne, -10 * kFixedOne, 10 * kFixedOne, kTenth, 10 * kFixedOne);
    }
}

LandmarkRenderer::~LandmarkRenderer() {
    // A context already made goes with the rest; one still being made is
    // left to its thread: the exit does not wait for a context it never used.
    std::unique_ptr<platform::EglContext> made;
    {
        Making& m = making();
        std::lock_guard lock(m.mutex);
        if (m.finished) {
            made = collect(m);
        } else if (m.running) {
            m.leftBehind = true;
        }
    }
    if (made) context_.swap(*made);
    // GL names go while the context still exists.
    if (context_.makeCurrent()) {
        textures_.clear();
        store_.reset();
    }
    context_.release();
}

void LandmarkRenderer::setModelStore(std::unique_ptr<ModelStore> store) {
    store_ = std::move(store);
}

Projection* LandmarkRenderer::selectProjection(int kind) {
    current_ = kind == 1 ? static_cast<Projection*>(&perspective_) : static_cast<Projection*>(&ortho_);
    return current_;
}

bool LandmarkRenderer::ensureContext(const std::atomic<bool>* abort) {
    return takeUpContext(true, abort);
}

bool LandmarkRenderer::contextReady() {
    return takeUpContext(false, nullptr);
}

bool LandmarkRenderer::takeUpContext(bool wait, const std::atomic<bool>* abort) {
    if (context_.isInitialised()) {
        return true;
    }
    if (contextFailed_) {
        return false;
    }
    Making& m = making();
    std::unique_lock lock(m.mutex);
    if (!m.running && !m.finished) {
        m.running = true;
        std::thread(makeContext).detach();
    }
    while (!m.finished) {
        if (!wait || (abort != nullptr && abort->load())) return false;
        m.changed.wait_for(lock, std::chrono::milliseconds(kAbortLookMs));
    }
    const std::unique_ptr<platform::EglContext> made = collect(m);
    lock.unlock();
    if (!made) {
        contextFailed_ = true;
        std::fprintf(stderr, "3d: no OpenGL ES 1.1 display: the map shows no 3D landmarks\n");
        return false;
    }
    context_.swap(*made);
    return true;
}

void LandmarkRenderer::setContextReadyHook(const void* owner, std::function<void()> hook) {
    Making& m = making();
    std::lock_guard lock(m.mutex);
    m.hookOwner = owner;
    m.hook = std::move(hook);
}

void LandmarkRenderer::clearContextReadyHook(const void* owner) {
    Making& m = making();
    std::lock_guard lock(m.mutex);
    if (m.hookOwner != owner) return;
    m.hookOwner = nullptr;
    m.hook = nullptr;
}

bool LandmarkRenderer::contextBeingMade() {
    Making& m = making();
    std::lock_guard lock(m.mutex);
    return m.running;
}

bool LandmarkRenderer::makingLeftBehind() {
    Making& m = making();
    std::lock_guard lock(m.mutex);
    return m.leftBehind;
}

void LandmarkRenderer::holdMaking(bool hold) {
    Making& m = making();
    std::lock_guard lock(m.mutex);
    m.held = hold;
    m.changed.notify_all();
}

bool LandmarkRenderer::releaseContext() {
    if (textures_.count() != 0) {
        return false;
    }
    context_.release();
    // A new context starts with the GL's defaults.
    glStateReady_ = false;
    caps_ = {};
    return true;
}

bool LandmarkRenderer::bindSurface(uint16_t* pixels, int width, int height, const std::atomic<bool>* abort) {
    if (!ensureContext(abort)) {
        return false;
    }
    const bool resized = width != context_.width() || height != context_.height();
    if (!context_.bindBitmap(pixels, width, height)) {
        return false;
    }
    if (resized) {
        setViewport(width, height);
        if (!glStateReady_) {
            initGlState();
            glStateReady_ = true;
        }
    }
    return true;
}

void LandmarkRenderer::initGlState() {
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glLightx(GL_LIGHT0, GL_CONSTANT_ATTENUATION, kFixedOne);
    glLightx(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0);
    glLightx(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
    const Fixed half[4] = {kFixedOne / 2, kFixedOne / 2, kFixedOne / 2, kFixedOne};
    const Fixed white[4] = {kFixedOne, kFixedOne, kFixedOne, kFixedOne};
    glLightxv(GL_LIGHT0, GL_AMBIENT, half);
    glLightxv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightxv(GL_LIGHT0, GL_SPECULAR, half);
    glLightModelxv(GL_LIGHT_MODEL_AMBIENT, half);
    glLightModelx(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glEnable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
    glDisable(GL_ALPHA_TEST);
    glAlphaFuncx(GL_GREATER, kFixedOne / 2);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHT0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glClearColorx(kFixedOne, kFixedOne, kFixedOne, kFixedOne);
    // 0x0C53 is the polygon-smoothing hint, unknown to this GL: its error is ignored.
    for (GLenum hint : {GLenum(GL_FOG_HINT), GLenum(GL_LINE_SMOOTH_HINT), GLenum(GL_PERSPECTIVE_CORRECTION_HINT),
                        GLenum(GL_POINT_SMOOTH_HINT), GLenum(0x0C53)}) {
        glHint(hint, GL_FASTEST);
    }
    glClearDepthx(kFixedOne);
    refreshCapCache();
}

void LandmarkRenderer::setViewport(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    current_->load();
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, width, height);
}

bool LandmarkRenderer::isCapEnabled(int index) const {
    return index >= 0 && index < kCapCount && caps_[std::size_t(index)] != 0;
}

void LandmarkRenderer::enableCap(int index) {
    if (index >= 0 && index < kCapCount && caps_[std::size_t(index)] == 0) {
        caps_[std::size_t(index)] = 1;
        glEnable(kCapTokens[index]);
    }
}

void LandmarkRenderer::disableCap(int index) {
    if (index >= 0 && index < kCapCount && caps_[std::size_t(index)] == 1) {
        caps_[std::size_t(index)] = 0;
        glDisable(kCapTokens[index]);
    }
}

void LandmarkRenderer::refreshCapCache() {
    for (int i = 0; i < kCapCount; ++i) {
        caps_[std::size_t(i)] = glIsEnabled(kCapTokens[i]) == GL_TRUE ? 1 : 0;
    }
}

}  // namespace korvel
