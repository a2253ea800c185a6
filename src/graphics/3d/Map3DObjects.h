// The map's 3D layer: loads the 3D-object section (0x4000) of each open map
// into the landmark renderer's model store, one landmark per object record,
// and keeps per map file what the map information screen shows.
#pragma once

#include <atomic>

#include "graphics/3d/Camera3D.h"
#include "platform/EglContext.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvel {

class Bounds;
class LandmarkModel;

// One landmark the map view found in its frame: the id of its model, the
// slot of its record in the view's pool (the drawing order) and the colour
// that identifies it when picking (16.16 fractions).
struct Map3DLandmark {
    int32_t id = -1;
    int slot = 0;
    Fixed pickRed = 0, pickGreen = 0, pickBlue = 0;
};

// What the 3D layer reads of the map view that owns it for one frame.
struct Map3DView {
    uint16_t* pixels = nullptr;  // the view's frame (RGB565, rows top down)
    int width = 0, height = 0;
    int32_t centreX = 0, centreY = 0;  // projection centre (world units)
    float scale = 1.0f;                // world units per pixel
    int anchorX = 0, anchorY = 0;      // where the centre lies on the frame
    uint16_t rotation = 0;             // degrees
    uint32_t tilt = 0;                 // degrees; 0 is the flat view
    int32_t depth = 0;                 // the perspective eye depth (negative)
    int32_t shiftX = 0, shiftY = 0;    // pixels the perspective frame is moved by
    float latitudeScale = 1.0f;        // east-west factor of the view
    std::vector<Map3DLandmark> order;  // landmarks to draw
    std::vector<int32_t> frameIds;     // every landmark id met in the frame
};

struct Map3DSectionInfo {
    bool loaded = false;      // the section's models were registered
    bool versionOk = false;   // the header has version 8
    std::string name;         // the set name
    std::string versionText;  // "<version> - <label>", as far as read
    uint32_t objectCount = 0;
};

class Map3DObjects {
public:
    static constexpr uint32_t kSectionId = 0x4000;
    static constexpr uint16_t kMagic = 0xC0CA;
    static constexpr uint32_t kVersion = 8;
    static constexpr uint32_t kHeaderSize = 134;
    static constexpr uint32_t kRecordSize = 64;
    static constexpr int32_t kDefaultFar = 180000;
    // How long the GL context outlives the last frame that drew a landmark:
    // its driver holds tens of megabytes, and a drive may meet no landmark
    // for hours.
    static constexpr std::chrono::milliseconds kContextIdleLimit{10000};

    // Mode flags of one render.
    static constexpr uint8_t kPick = 1;
    static constexpr uint8_t kPickBoxes = 2;
    static constexpr uint8_t kPickModels = 4;
    static constexpr uint8_t kCachedFrame = 8;
    static constexpr uint8_t kRebuildCache = 16;
    static constexpr uint8_t kSelectedOnly = 32;

    // view: the map view whose frames the layer draws over; may be null
    // until set.
    explicit Map3DObjects(const Map3DView* view = nullptr) : view_(view) {}
    ~Map3DObjects();
    Map3DObjects(const Map3DObjects&) = delete;
    Map3DObjects& operator=(const Map3DObjects&) = delete;

    // Start-up and shutdown of the landmark renderer: the model store (whose
    // unload hook frees the landmarks) and the GL context at once. False when
    // no GL context can be made; the store is installed all the same. The
    // program installs the store alone: the context follows with the first
    // frame that draws a landmark.
    static bool init3DRenderer();
    // The store part of the start-up alone (tools without GL).
    static void installModelStore();
    static void shutdown3DRenderer();

    // 1 when the section at sectionOffset of the map file was loaded.
    int loadSection(const std::string& mapPath, uint32_t sectionOffset);
    void clear();

    bool hasSection(const std::string& path) const { return sections_.count(path) != 0; }
    bool isLoaded(const std::string& path) const;
    bool isVersionOk(const std::string& path) const;
    uint32_t objectCount(const std::string& path) const;
    std::string setName(const std::string& path) const;
    std::string versionText(const std::string& path) const;

    void setView(const Map3DView* view) { view_ = view; }
    void setContextIdleLimit(std::chrono::milliseconds limit) { contextIdleLimit_ = limit; }

    // Draws the landmarks of the view's order list over target (the view's
    // pixels when null), flat or in perspective, as the mode asks; the
    // mode is reset afterwards. A raised abort flag stops it between two
    // landmarks: on a busy machine one landmark can take seconds. With an
    // abort flag (the drawing thread) it does not wait for the GL context
    // being made: the frame then has no landmarks (see
    // LandmarkRenderer::setContextReadyHook).
    void renderFrame(uint16_t* target, const std::atomic<bool>* abort = nullptr);
    // The landmark under the pixel, by drawing each in its pick colour; null
    // when none is there.
    const Map3DLandmark* pickLandmark(int x, int y);
    // Binds the GL surface to pixels (the layer's own frame when null).
    bool bindSurface(uint16_t* pixels, int width, int height);

    // The selected landmark (id −1 for none) and its highlight colour.
    void select(const Map3DLandmark& landmark, uint8_t red, uint8_t green, uint8_t blue);
    void setFar(int32_t far);

    // Frames of the map whose landmarks were drawn (not picks): any thread.
    uint64_t landmarkFramesDrawn() const { return landmarkFrames_.load(); }
    // The last frame went without its landmarks while the GL context is
    // being made: a frame with them is still to come. Any thread.
    bool awaitingContext() const { return awaitingContext_.load(); }

    void setMode(uint8_t flags);
    uint8_t mode() const { return mode_; }
    int32_t far() const { return far_; }
    float modelScale() const { return modelScale_; }
    int32_t maxHeight() const { return maxHeight_; }

private:
    const Map3DSectionInfo* find(const std::string& path) const;
    // renderFrame; true when the frame was drawn and read back.
    bool drawFrame(uint16_t* target);
    // Binds and clears the surface for the mode; false when nothing can be
    // drawn this time.
    bool prepareSurface(uint16_t* target);
    void placeCamera();
    void setupProjection();
    void drawLandmarks();
    bool aborted() const { return abort_ != nullptr && abort_->load(); }
    void drawLandmark(const Map3DLandmark& record, LandmarkModel* model, FixedVec3 offset);
    void includeDrawn(const Bounds& box);
    void unloadUnused(bool byRecords);
    void releaseIdleContext();

    const Map3DView* view_ = nullptr;
    Camera3D camera_;
    std::vector<uint16_t> ownFrame_;
    int ownWidth_ = 0, ownHeight_ = 0;
    bool lightOn_ = false;
    Map3DLandmark selection_;
    uint8_t highlight_[3] = {0, 0, 0};
    bool cacheStale_ = true;
    std::vector<int32_t> loadedIds_;
    // The pixels the frame being drawn may have touched.
    platform::PixelArea drawnArea_;
    std::chrono::steady_clock::time_point lastLandmarkFrame_ = std::chrono::steady_clock::now();
    std::chrono::milliseconds contextIdleLimit_ = kContextIdleLimit;

    float modelScale_ = 1.0f;
    int32_t maxHeight_ = 0;
    std::map<std::string, Map3DSectionInfo> sections_;
    uint8_t mode_ = 0;
    const std::atomic<bool>* abort_ = nullptr;  // set while renderFrame draws, under the renderer's lock
    std::atomic<uint64_t> landmarkFrames_{0};
    std::atomic<bool> awaitingContext_{false};
    int32_t far_ = kDefaultFar;
};

}  // namespace korvel
