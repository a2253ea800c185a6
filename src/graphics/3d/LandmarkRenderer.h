// The single off-screen 3D renderer: the OpenGL ES context drawing into a
// caller's RGB565 buffer, the two view volumes, a cache of enabled GL
// capabilities, the texture cache and the model store.
#pragma once

#include "graphics/3d/Projection.h"
#include "graphics/3d/Texture.h"
#include "platform/EglContext.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace korvel {

class ModelStore;

class LandmarkRenderer {
public:
    // Capability indices the program switches through the cache.
    static constexpr int kFog = 0;
    static constexpr int kLighting = 1;
    static constexpr int kTexture2D = 2;
    static constexpr int kCullFace = 3;
    static constexpr int kAlphaTest = 4;
    static constexpr int kBlend = 5;
    static constexpr int kColorMaterial = 21;
    static constexpr int kCapCount = 33;

    static LandmarkRenderer& instance();
    static bool exists();
    static void destroyInstance();
    // The 3D lock: guards the renderer, the models and all 3D drawing.
    static std::recursive_mutex& lock();

    ~LandmarkRenderer();
    LandmarkRenderer(const LandmarkRenderer&) = delete;
    LandmarkRenderer& operator=(const LandmarkRenderer&) = delete;

    platform::EglContext& context() { return context_; }
    // Makes the GL context the first time something is drawn in 3D (a
    // start does not wait for it); false on a machine without OpenGL ES,
    // which is tried once and logged. The driver may take seconds to make
    // it on a busy machine, so it is made on a thread of its own: a raised
    // abort flag ends the wait with false (the drawing stops within its
    // bound), and a later call takes the context up once it is made.
    bool ensureContext(const std::atomic<bool>* abort = nullptr);
    // The same without waiting: true once the context is there; otherwise
    // its making is begun (or goes on) and the ready hook tells when it is
    // made, so that a frame can go without landmarks meanwhile.
    bool contextReady();
    // Called on the making thread when a making ended (also when no context
    // could be made: the frames waiting for it are then over). One owner (the
    // map view) at a time; the owner clears it before it goes, after which
    // no call runs.
    static void setContextReadyHook(const void* owner, std::function<void()> hook);
    static void clearContextReadyHook(const void* owner);
    // A context is being made now.
    static bool contextBeingMade();
    // A renderer went while its context was still being made, and none has
    // taken the making up since: the driver is (or was) busy on its thread,
    // so the program's exit neither ends the display nor runs the process's
    // teardown under it, but ends at once.
    static bool makingLeftBehind();
    // Tests: a held making finishes the driver's work but hands nothing
    // over until released.
    static void holdMaking(bool hold);
    // Ends the GL context (made again by the next ensureContext), unless a
    // texture is still loaded: its name lives in the context. The caller
    // has let go of what it loaded.
    bool releaseContext();
    TextureCache& textureCache() { return textures_; }
    ModelStore* modelStore() { return store_.get(); }
    void setModelStore(std::unique_ptr<ModelStore> store);

    Projection* selectProjection(int kind);
    Projection* currentProjection() { return current_; }

    // Binds the buffer for the calling thread (under the 3D lock); after a
    // size change also sets the viewport and, the first time, the GL state.
    bool bindSurface(uint16_t* pixels, int width, int height, const std::atomic<bool>* abort = nullptr);
    void initGlState();
    void setViewport(int width, int height);

    bool isCapEnabled(int index) const;
    void enableCap(int index);
    void disableCap(int index);
    void refreshCapCache();

    int classifyBox(const Bounds& bounds) const { return current_->classifyBox(bounds); }
    bool isBoxVisible(const Bounds& bounds) const { return current_->isBoxVisible(bounds); }

private:
    LandmarkRenderer();

    // Takes up a made context; waits for it (until abort) when asked to.
    bool takeUpContext(bool wait, const std::atomic<bool>* abort);

    platform::EglContext context_;
    TextureCache textures_;
    std::unique_ptr<ModelStore> store_;
    Projection* current_;
    PerspectiveProjection perspective_;
    OrthoProjection ortho_;
    std::array<uint8_t, kCapCount> caps_{};
    bool glStateReady_ = false;
    bool contextFailed_ = false;
};

}  // namespace korvel
