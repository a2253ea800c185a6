#include "platform/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace korvel::platform {
namespace {

EGLDisplay surfacelessDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY) {
            return display;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

uint16_t toRgb565(const uint8_t* rgba) {
    return uint16_t(((rgba[0] & 0xF8) << 8) | ((rgba[1] & 0xFC) << 3) | (rgba[2] >> 3));
}

}  // namespace

void PixelArea::unite(const PixelArea& other) {
    if (other.isEmpty()) {
        return;
    }
    if (isEmpty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

EglContext::~EglContext() {
    release();
}

bool EglContext::init(int bufferSize, int redSize, int greenSize, int blueSize, int alphaSize) {
    if (initialised_) {
        release();
    }
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        return false;
    }
    display_ = display;
    initialised_ = true;
    if (!eglInitialize(display, &major_, &minor_)) {
        initialised_ = false;
        display_ = nullptr;
        return false;
    }
    // The requested sizes are lower bounds: an RGBA8888 pbuffer is accepted
    // and converted on read-back. Alpha records which pixels were drawn. A
    // stencil of 8 bits is the most any configuration offers.
    (void)bufferSize;
    (void)alphaSize;
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES_BIT,
                                 EGL_RED_SIZE,
                                 redSize,
                                 EGL_GREEN_SIZE,
                                 greenSize,
                                 EGL_BLUE_SIZE,
                                 blueSize,
                                 EGL_ALPHA_SIZE,
                                 1,
                                 EGL_DEPTH_SIZE,
                                 16,
                                 EGL_STENCIL_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglBindAPI(EGL_OPENGL_ES_API) || !eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
        release();
        return false;
    }
    config_ = config;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) {
        context_ = nullptr;
        release();
        return false;
    }
    return true;
}

bool EglContext::bindBitmap(uint16_t* pixels, int width, int height) {
    if (!initialised_ || !pixels || width <= 0 || height <= 0) {
        return false;
    }
    if (surface_ && width == width_ && height == height_) {
        pixels_ = pixels;
        makeCurrent();
        clearCoverage();
        return true;
    }
    if (surface_) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(display_, surface_);
        surface_ = nullptr;
    }
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display_, config_, attributes);
    if (surface == EGL_NO_SURFACE) {
        return false;
    }
    surface_ = surface;
    pixels_ = pixels;
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        return false;
    }
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    width_ = width;
    height_ = height;
    clearCoverage();
    return true;
}

bool EglContext::makeCurrent() {
    if (!initialised_) {
        return false;
    }
    // Before the first bind (a model's textures loaded first) the context
    // is current without a surface.
    if (!surface_) {
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    if (eglGetCurrentContext() == context_ && eglGetCurrentSurface(EGL_DRAW) == surface_) {
        return true;
    }
    return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

void EglContext::releaseCurrent() {
    if (initialised_ && context_ && eglGetCurrentContext() == context_) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

// Marks every pixel as not drawn (alpha 0); the caller's own clears and
// drawings write opaque pixels.
void EglContext::clearCoverage() {
    clearCoverage(0, 0, width_, height_);
}

// The caller's clear colour and scissor are kept.
void EglContext::clearCoverage(int x, int y, int width, int height) {
    GLfloat colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor) {
        glDisable(GL_SCISSOR_TEST);
    }
}

bool EglContext::finishFrame() {
    return finishFrame({0, 0, width_ - 1, height_ - 1});
}

bool EglContext::finishFrame(const PixelArea& area) {
    if (!pixels_ || !makeCurrent()) {
        return false;
    }
    const int left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int right = std::min(area.right, width_ - 1), bottom = std::min(area.bottom, height_ - 1);
    if (right < left || bottom < top) {
        return true;
    }
    const int w = right - left + 1, h = bottom - top + 1;
    // GL rows run bottom to top; the buffer's first row is the top one.
    const int glY = height_ - 1 - bottom;
    std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
    // The read waits for the drawing.
    glReadPixels(left, glY, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = rgba.data() + std::size_t(h - 1 - y) * std::size_t(w) * 4;
        uint16_t* dst = pixels_ + std::size_t(top + y) * std::size_t(width_) + std::size_t(left);
        for (int x = 0; x < w; ++x, src += 4) {
            if (src[3] != 0) {
                dst[x] = toRgb565(src);
            }
        }
    }
    clearCoverage(left, glY, w, h);
    return true;
}

void EglContext::release() {
    if (!initialised_) {
        return;
    }
    initialised_ = false;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) {
        eglDestroySurface(display_, surface_);
    }
    if (context_) {
        eglDestroyContext(display_, context_);
    }
    // The display itself stays initialised for the process. Terminating it
    // would unload Mesa's driver, about a sixth of what the driver keeps
    // resident: the LLVM library under it is marked never to be unloaded.
    // Each unload strands some of the driver's own allocations (a leak that
    // the leak checker reports from a module no longer there), and the next
    // init would load the driver again.
    eglReleaseThread();
    display_ = config_ = context_ = surface_ = nullptr;
    major_ = minor_ = 0;
    pixels_ = nullptr;
    width_ = height_ = 0;
}

void EglContext::swap(EglContext& other) noexcept {
    std::swap(initialised_, other.initialised_);
    std::swap(display_, other.display_);
    std::swap(config_, other.config_);
    std::swap(context_, other.context_);
    std::swap(surface_, other.surface_);
    std::swap(major_, other.major_);
    std::swap(minor_, other.minor_);
    std::swap(pixels_, other.pixels_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
}

void EglContext::terminateDisplay() {
    EGLDisplay display = surfacelessDisplay();
    if (display != EGL_NO_DISPLAY) {
        eglTerminate(display);
    }
    eglReleaseThread();
}

}  // namespace korvel::platform
