#include "graphics/3d/Map3DObjects.h"

#include "core/io/File.h"
#include "graphics/3d/LandmarkModel.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/MatrixMath.h"
#include "graphics/model/ModelStore.h"

#include <GLES/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace korvel {
namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

std::string zeroTerminated(const uint8_t* p, std::size_t capacity) {
    const auto* text = reinterpret_cast<const char*>(p);
    return std::string(text, strnlen(text, capacity - 1));
}

// A landmark from one 64-byte object record.
std::unique_ptr<LandmarkModel> landmarkFrom(const uint8_t* record) {
    auto model = std::make_unique<LandmarkModel>();
    Fixed words[12];  // position, then the bounds
    for (int i = 0; i < 12; ++i) {
        words[i] = Fixed(le32(record + 4 + 4 * i));
    }
    uint32_t ends[3];
    for (int i = 0; i < 3; ++i) {
        ends[i] = le32(record + 52 + 4 * i);
    }
    // Level ends that do not ascend leave the landmark a plain box.
    model->setLevelEnds(3, ends);
    model->setModelId(le32(record));
    model->setPosition(words);
    model->bounds().set(words + 3);
    return model;
}

// 16.16 of a value in model units, saturated: a landmark far off the frame
// must not wrap round onto it.
Fixed fixedOf(double v) {
    return Fixed(std::clamp(std::lround(v * 65536.0), long(INT32_MIN), long(INT32_MAX)));
}

// Memory the system can still hand out, in bytes: the measure of how many
// model levels one frame may load.
int64_t availableMemory() {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : 0;
}

constexpr int32_t kCachedFar = 500000;
constexpr int kPickHalfWindow = 10;
constexpr Fixed kPickTolerance = 257;
constexpr uint8_t kDetailLevel = 3;
constexpr uint16_t kOpaqueWhite = 0xFFFF;
// Clip w below this: a corner at or behind the eye.
constexpr float kNearestDepth = 1e-6f;
constexpr int kAreaMargin = 2;

// A 565 field widened to 8 bits and taken as a 16.16 fraction of 255.
Fixed fieldFraction(unsigned field, unsigned max) {
    const unsigned byte = (field * 255 + max / 2) / max;
    return Fixed(byte * 65536u / 255u);
}

}  // namespace

Map3DObjects::~Map3DObjects() {
    clear();
}

void Map3DObjects::installModelStore() {
    std::lock_guard lock(LandmarkRenderer::lock());
    LandmarkRenderer& renderer = LandmarkRenderer::instance();
    if (!renderer.modelStore()) {
        auto store = std::make_unique<ModelFileStore>();
        store->setUnloadHook([](uintptr_t word) { delete reinterpret_cast<LandmarkModel*>(word); });
        renderer.setModelStore(std::move(store));
    }
}

bool Map3DObjects::init3DRenderer() {
    installModelStore();
    std::lock_guard lock(LandmarkRenderer::lock());
    return LandmarkRenderer::instance().ensureContext();
}

void Map3DObjects::shutdown3DRenderer() {
    std::lock_guard lock(LandmarkRenderer::lock());
    LandmarkRenderer::destroyInstance();
}

void Map3DObjects::clear() {
    std::lock_guard lock(LandmarkRenderer::lock());
    sections_.clear();
    ownFrame_.clear();
    ownFrame_.shrink_to_fit();
    ownWidth_ = ownHeight_ = 0;
    loadedIds_.clear();
    modelScale_ = 1.0f;
    maxHeight_ = 0;
    if (LandmarkRenderer::exists() && LandmarkRenderer::instance().modelStore()) {
        // The landmarks go with their textures, whose GL names need the
        // context on this thread.
        platform::EglContext& context = LandmarkRenderer::instance().context();
        context.makeCurrent();
        LandmarkRenderer::instance().modelStore()->removeSource(nullptr);
        context.releaseCurrent();
    }
}

int Map3DObjects::loadSection(const std::string& mapPath, uint32_t sectionOffset) {
    std::lock_guard lock(LandmarkRenderer::lock());
    Map3DSectionInfo info;
    // Until the store takes it, the file is ours; afterwards the store
    // closes and deletes it, also when registering fails.
    auto file = std::make_unique<File>();
    auto finish = [&](bool loaded) {
        info.loaded = loaded;
        sections_[mapPath] = info;
        return loaded ? 1 : 0;
    };
    uint8_t header[kHeaderSize];
    if (!file->open(mapPath) || file->seekTo(sectionOffset) != int64_t(sectionOffset) || file->read(header, 6) != 6 ||
        le16(header) != kMagic) {
        return finish(false);
    }
    const uint32_t version = le32(header + 2);
    info.versionText = std::to_string(version);
    if (version != kVersion) {
        return finish(false);
    }
    info.versionOk = true;
    if (file->read(header + 6, kHeaderSize - 6) != int64_t(kHeaderSize - 6)) {
        return finish(false);
    }
    info.name = zeroTerminated(header + 6, 80);
    info.versionText += " - " + zeroTerminated(header + 86, 32);
    float scale = 0;
    std::memcpy(&scale, header + 118, 4);
    const uint16_t entryCount = le16(header + 126);
    const uint16_t count = le16(header + 128);
    // A NaN scale is as unusable as one at or below 0.
    if (!(scale > 0) || count == 0) {
        return finish(false);
    }
    modelScale_ = scale;
    info.objectCount = count;
    std::vector<uint8_t> records(std::size_t(count) * kRecordSize);
    const uint64_t modelData = uint64_t(sectionOffset) + le32(header + 130);
    if (file->read(records.data(), records.size()) != int64_t(records.size()) || modelData > UINT32_MAX) {
        return finish(false);
    }
    ModelStore* store = LandmarkRenderer::instance().modelStore();
    if (!store) {
        return finish(false);
    }
    const ModelSource source{file.release(), uint32_t(modelData)};
    if (!store->addSource(&source, entryCount)) {
        return finish(false);
    }
    maxHeight_ = std::max(maxHeight_, int32_t(std::min<uint32_t>(le32(header + 122), INT32_MAX)));
    for (uint16_t i = 0; i < count; ++i) {
        auto model = landmarkFrom(&records[std::size_t(i) * kRecordSize]);
        // An id placed twice (also by another map): the newer record wins.
        delete reinterpret_cast<LandmarkModel*>(store->userData(model->modelId()));
        if (!store->setUserData(model->modelId(), reinterpret_cast<uintptr_t>(model.get()))) {
            store->removeSource(&source);
            return finish(false);
        }
        model.release();
    }
    return finish(true);
}

const Map3DSectionInfo* Map3DObjects::find(const std::string& path) const {
    auto it = sections_.find(path);
    return it == sections_.end() ? nullptr : &it->second;
}

bool Map3DObjects::isLoaded(const std::string& path) const {
    return find(path) && find(path)->loaded;
}
bool Map3DObjects::isVersionOk(const std::string& path) const {
    return find(path) && find(path)->versionOk;
}
uint32_t Map3DObjects::objectCount(const std::string& path) const {
    return find(path) ? find(path)->objectCount : 0;
}
std::string Map3DObjects::setName(const std::string& path) const {
    return find(path) ? find(path)->name : "";
}
std::string Map3DObjects::versionText(const std::string& path) const {
    return find(path) ? find(path)->versionText : "";
}

void Map3DObjects::setMode(uint8_t flags) {
    std::lock_guard lock(LandmarkRenderer::lock());
    mode_ = flags;
    far_ = (flags & kPick) ? -1 : ((flags & kCachedFrame) ? kCachedFar : kDefaultFar);
}

void Map3DObjects::setFar(int32_t far) {
    std::lock_guard lock(LandmarkRenderer::lock());
    far_ = far;
}

void Map3DObjects::select(const Map3DLandmark& landmark, uint8_t red, uint8_t green, uint8_t blue) {
    std::lock_guard lock(LandmarkRenderer::lock());
    selection_ = landmark;
    highlight_[0] = red;
    highlight_[1] = green;
    highlight_[2] = blue;
}

bool Map3DObjects::bindSurface(uint16_t* pixels, int width, int height) {
    std::lock_guard lock(LandmarkRenderer::lock());
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (width != ownWidth_ || height != ownHeight_) {
        ownFrame_.assign(std::size_t(width) * std::size_t(height), 0);
        ownWidth_ = width;
        ownHeight_ = height;
    }
    return LandmarkRenderer::instance().bindSurface(pixels ? pixels : ownFrame_.data(), width, height, abort_);
}

bool Map3DObjects::prepareSurface(uint16_t* target) {
    const int w = view_->width;
    const int h = view_->height;
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * sizeof(uint16_t);
    for (;;) {
        if (mode_ & kPick) {
            cacheStale_ = true;
            if (!bindSurface(nullptr, w, h)) return false;
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            return true;
        }
        if (!(mode_ & kCachedFrame)) {
            // The landmarks go over the map already in the frame.
            cacheStale_ = true;
            if (!bindSurface(target, w, h)) return false;
            glClear(GL_DEPTH_BUFFER_BIT);
            return true;
        }
        if (mode_ & kRebuildCache) {
            if (!bindSurface(nullptr, w, h)) return false;
            std::memcpy(ownFrame_.data(), target, bytes);
            cacheStale_ = false;
            glClear(GL_DEPTH_BUFFER_BIT);
            return true;
        }
        if (!cacheStale_) {
            if (!bindSurface(target, w, h)) return false;
            std::memcpy(target, ownFrame_.data(), bytes);
            glClear(GL_DEPTH_BUFFER_BIT);
            return true;
        }
        // No valid cache: this render only builds it and leaves target alone.
        mode_ = kCachedFrame | kRebuildCache;
        far_ = kCachedFar;
    }
}

void Map3DObjects::placeCamera() {
    const Map3DView& v = *view_;
    const double s = v.scale;
    const double m = modelScale_;
    camera_.reset();
    camera_.roll(-Fixed(v.rotation % 360) * kFixedOne);
    if (v.tilt == 0) {
        const int halfW = v.width / 2;
        const int halfH = v.height / 2;
        camera_.setPosition(0, 0, fixedOf(v.height * s / m));
        // The frame's middle shows what lies beside the anchored centre.
        if (v.anchorX != halfW) camera_.moveRight(fixedOf((halfW - v.anchorX) * s / m));
        if (v.anchorY != halfH) camera_.moveUp(fixedOf((v.anchorY - halfH) * s / m));
        return;
    }
    const double e = v.depth * s * -0.25;
    camera_.setPosition(0, 0, fixedOf(e / m));
    // The eye of the map's perspective view; the map moves its projected
    // frame onto the anchor afterwards, which the projection repeats.
    camera_.pitch(Fixed(v.tilt) * kFixedOne);
    camera_.moveBackward(fixedOf(3 * e / m));
}

void Map3DObjects::setupProjection() {
    const Map3DView& v = *view_;
    const double s = v.scale;
    const double m = modelScale_;
    const double z = fromFixed(camera_.position().z);
    const double top = maxHeight_;
    LandmarkRenderer& renderer = LandmarkRenderer::instance();
    double halfW = 0, halfH = 0, nearPlane = 0, farPlane = 0;
    if (v.tilt == 0) {
        renderer.selectProjection(0);
        halfW = std::floor(v.width * s * 0.5) / m;
        halfH = std::floor(v.height * s * 0.5) / m;
        // Orthographic depth is linear: a generous near plane costs nothing
        // and keeps roofs as tall as the eye height.
        nearPlane = z - 2 * top - 1;
        farPlane = z * 4;
    } else {
        renderer.selectProjection(1);
        if (z <= top) {
            nearPlane = 1.0;
            farPlane = z * 4;
        } else {
            nearPlane = (z - top) * 0.5;
            farPlane = z * 8;
        }
        halfH = nearPlane * 0.5;
        halfW = halfH * v.width / v.height;
    }
    Projection* projection = renderer.currentProjection();
    projection->setVolume(fixedOf(-halfW), fixedOf(halfW), fixedOf(-halfH), fixedOf(halfH), fixedOf(nearPlane),
                          fixedOf(farPlane));
    // The map's shift of its perspective frame, as an off-centre volume (the
    // visibility planes keep the centred one).
    const double dx = v.tilt == 0 ? 0.0 : 2.0 * v.shiftX / v.width;
    const double dy = v.tilt == 0 ? 0.0 : -2.0 * v.shiftY / v.height;
    const Fixed shifted[6] = {fixedOf(-halfW * (1 + dx)), fixedOf(halfW * (1 - dx)), fixedOf(-halfH * (1 + dy)),
                              fixedOf(halfH * (1 - dy)),  fixedOf(nearPlane),        fixedOf(farPlane)};
    glMatrixMode(GL_PROJECTION);
    projection->load(shifted);
    glMatrixMode(GL_MODELVIEW);
}

void Map3DObjects::renderFrame(uint16_t* target, const std::atomic<bool>* abort) {
    // The frame's abort flag is set and cleared under the renderer's lock,
    // under which a pick on another thread draws: the pick never reads it.
    std::lock_guard lock(LandmarkRenderer::lock());
    abort_ = abort;
    drawFrame(target);
    abort_ = nullptr;
}

bool Map3DObjects::drawFrame(uint16_t* target) {
    std::lock_guard lock(LandmarkRenderer::lock());
    if (!target && view_) {
        target = view_->pixels;
    }
    bool drawn = false;
    const bool landmarks = view_ && !view_->order.empty();
    // A frame of the drawing thread does not wait for a context being made:
    // it goes without its landmarks, and the context's ready hook asks for
    // the frame that has them.
    const bool contextMissing =
        landmarks && abort_ != nullptr && LandmarkRenderer::exists() && !LandmarkRenderer::instance().contextReady();
    awaitingContext_.store(contextMissing && LandmarkRenderer::contextBeingMade());
    // A frame without landmarks leaves the map as it is: it needs no GL.
    // Picking and the cached frame keep their ways while the context lives.
    const bool needed = !contextMissing && LandmarkRenderer::exists() && view_ &&
                        (landmarks || (mode_ != 0 && LandmarkRenderer::instance().context().isInitialised()));
    if (target && needed && view_->width > 0 && view_->height > 0 && prepareSurface(target)) {
        // Picking clears the whole surface to white; otherwise only the
        // landmarks touch it.
        drawnArea_ =
            (mode_ & kPick) ? platform::PixelArea{0, 0, view_->width - 1, view_->height - 1} : platform::PixelArea{};
        if (landmarks) {
            placeCamera();
            setupProjection();
            glLoadIdentity();
            // Set while the matrix is the identity: the light sits at the eye.
            const Fixed eye[4] = {0, 0, 0, kFixedOne};
            glLightxv(GL_LIGHT0, GL_POSITION, eye);
            camera_.applyLookAt(nullptr);
            lightOn_ = true;
            drawLandmarks();
        }
        drawn = LandmarkRenderer::instance().context().finishFrame(drawnArea_);
        if (drawn && landmarks && !(mode_ & kPick)) landmarkFrames_.fetch_add(1);
    }
    if (view_) {
        unloadUnused(false);
    }
    if (landmarks) {
        lastLandmarkFrame_ = std::chrono::steady_clock::now();
    } else if (mode_ == 0) {
        releaseIdleContext();
    }
    // The drawing thread and the user-interface thread take turns: the
    // context is handed back at the end of every drawing.
    if (LandmarkRenderer::exists()) {
        LandmarkRenderer::instance().context().releaseCurrent();
    }
    mode_ = 0;
    far_ = kDefaultFar;
    return drawn;
}

void Map3DObjects::drawLandmarks() {
    LandmarkRenderer& renderer = LandmarkRenderer::instance();
    ModelStore* store = renderer.modelStore();
    if (!store) {
        return;
    }
    renderer.enableCap(LandmarkRenderer::kCullFace);
    if (mode_ & kPick) {
        renderer.disableCap(LandmarkRenderer::kColorMaterial);
        renderer.disableCap(LandmarkRenderer::kLighting);
        glShadeModel(GL_FLAT);
        if (mode_ & kPickBoxes) {
            renderer.disableCap(LandmarkRenderer::kCullFace);
        }
    } else {
        renderer.disableCap(LandmarkRenderer::kColorMaterial);
        renderer.enableCap(LandmarkRenderer::kLighting);
        glShadeModel(GL_SMOOTH);
    }

    const Map3DView& v = *view_;
    const double m = modelScale_;
    struct Placed {
        const Map3DLandmark* record;
        LandmarkModel* model;
        FixedVec3 offset;
    };
    std::vector<Placed> placed;
    placed.reserve(v.order.size());
    for (const Map3DLandmark& record : v.order) {
        auto* model = reinterpret_cast<LandmarkModel*>(store->userData(uint32_t(record.id)));
        FixedVec3 offset;
        if (model) {
            offset = {fixedOf((model->position().x - v.centreX / m) * v.latitudeScale),
                      fixedOf(model->position().y - v.centreY / m), 0};
        }
        placed.push_back({&record, model, offset});
    }
    unloadUnused(false);
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.record->slot < b.record->slot; });

    // Each level loaded this frame costs one unit of a budget measured from
    // the free memory: when memory is short, unloaded landmarks wait.
    auto budgetNow = [] { return std::max<int64_t>(0, (availableMemory() - 0x500000) / 0x7D000); };
    int64_t budget = budgetNow();
    const bool boxesOnly = (mode_ & kPick) && (mode_ & kPickBoxes);
    auto needsLoad = [&](LandmarkModel* model) { return !boxesOnly && !model->isLevelLoaded(model->level()); };
    int missing = 0;
    for (const Placed& p : placed) {
        if (aborted()) return;
        if (!p.model) continue;
        p.model->setLevel(kDetailLevel);
        if (needsLoad(p.model)) {
            if (budget == 0) {
                ++missing;
                continue;
            }
            --budget;
        }
        drawLandmark(*p.record, p.model, p.offset);
    }
    if (missing == 0) {
        return;
    }
    // Levels of landmarks gone from the frame make room for the skipped ones.
    unloadUnused(true);
    budget = budgetNow();
    for (const Placed& p : placed) {
        if (aborted()) return;
        if (!p.model || !needsLoad(p.model) || budget == 0) continue;
        --budget;
        drawLandmark(*p.record, p.model, p.offset);
    }
}

void Map3DObjects::drawLandmark(const Map3DLandmark& record, LandmarkModel* model, FixedVec3 offset) {
    if ((mode_ & kSelectedOnly) && record.id != selection_.id) {
        return;
    }
    const bool boxesOnly = (mode_ & kPick) && (mode_ & kPickBoxes);
    if (!boxesOnly && model->level() != 0 && !model->isLevelLoaded(model->level()) && model->scene()) {
        loadedIds_.push_back(record.id);
    }
    LandmarkRenderer& renderer = LandmarkRenderer::instance();
    glPushMatrix();
    glTranslatex(offset.x, offset.y, offset.z);
    if (mode_ & kPick) {
        glColor4x(record.pickRed, record.pickGreen, record.pickBlue, kFixedOne);
        if (boxesOnly) {
            model->drawBox(true);
        } else {
            model->draw(true);
        }
    } else if ((mode_ & kCachedFrame) && record.id == selection_.id) {
        renderer.enableCap(LandmarkRenderer::kColorMaterial);
        glColor4x(Fixed(highlight_[0] * kFixedOne / 255), Fixed(highlight_[1] * kFixedOne / 255),
                  Fixed(highlight_[2] * kFixedOne / 255), kFixedOne);
        model->draw(false);
        renderer.disableCap(LandmarkRenderer::kColorMaterial);
    } else {
        model->draw(false);
    }
    if (!(mode_ & kPick)) {
        if (const std::optional<Bounds> box = model->drawnBounds()) {
            includeDrawn(*box);
        }
    }
    glPopMatrix();
}

// The corners of the box through the current matrices bound what the
// landmark drew: the perspective image of a box wholly before the eye lies
// inside the image of its corners. A box reaching behind the eye may cover
// any pixel.
void Map3DObjects::includeDrawn(const Bounds& box) {
    const int w = view_->width, h = view_->height;
    const platform::PixelArea whole{0, 0, w - 1, h - 1};
    float modelview[16], projection[16], both[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    multiplyMatrices(projection, modelview, both);
    float minX = float(w), minY = float(h), maxX = 0, maxY = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const float in[4] = {float(fromFixed((corner & 1) ? box.max.x : box.min.x)),
                             float(fromFixed((corner & 2) ? box.max.y : box.min.y)),
                             float(fromFixed((corner & 4) ? box.max.z : box.min.z)), 1.0f};
        float clip[4];
        multiplyMatrixVector(both, in, clip);
        if (!(clip[3] > kNearestDepth) || !std::isfinite(clip[0] / clip[3]) || !std::isfinite(clip[1] / clip[3])) {
            drawnArea_ = whole;
            return;
        }
        // Frame pixels: x to the right, rows from the top.
        const float x = std::clamp((clip[0] / clip[3] + 1.0f) * 0.5f * float(w), -1.0f, float(w));
        const float y = std::clamp((1.0f - clip[1] / clip[3]) * 0.5f * float(h), -1.0f, float(h));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // A margin for the rounding of the GL's fixed-point vertices.
    drawnArea_.unite({int(std::floor(minX)) - kAreaMargin, int(std::floor(minY)) - kAreaMargin,
                      int(std::ceil(maxX)) + kAreaMargin, int(std::ceil(maxY)) + kAreaMargin});
}

void Map3DObjects::unloadUnused(bool byRecords) {
    ModelStore* store = LandmarkRenderer::exists() ? LandmarkRenderer::instance().modelStore() : nullptr;
    for (std::size_t i = loadedIds_.size(); i-- > 0;) {
        const int32_t id = loadedIds_[i];
        const bool present =
            byRecords ? std::any_of(view_->order.begin(), view_->order.end(),
                                    [id](const Map3DLandmark& r) { return r.id == id; })
                      : std::find(view_->frameIds.begin(), view_->frameIds.end(), id) != view_->frameIds.end();
        if (present) continue;
        if (auto* model = store ? reinterpret_cast<LandmarkModel*>(store->userData(uint32_t(id))) : nullptr) {
            model->clear(true);
        }
        loadedIds_.erase(loadedIds_.begin() + std::ptrdiff_t(i));
    }
}

// Past the idle limit the landmarks' levels go with the context; a texture
// that another user of the renderer holds keeps the context alive.
void Map3DObjects::releaseIdleContext() {
    if (!LandmarkRenderer::exists() || !LandmarkRenderer::instance().context().isInitialised() ||
        std::chrono::steady_clock::now() - lastLandmarkFrame_ < contextIdleLimit_) {
        return;
    }
    LandmarkRenderer& renderer = LandmarkRenderer::instance();
    ModelStore* store = renderer.modelStore();
    renderer.context().makeCurrent();
    for (const int32_t id : loadedIds_) {
        if (auto* model = store ? reinterpret_cast<LandmarkModel*>(store->userData(uint32_t(id))) : nullptr) {
            model->clear(true);
        }
    }
    loadedIds_.clear();
    renderer.releaseContext();
}

const Map3DLandmark* Map3DObjects::pickLandmark(int x, int y) {
    int w = 0, h = 0;
    {
        std::lock_guard lock(LandmarkRenderer::lock());
        if (!view_ || view_->order.empty()) {
            return nullptr;
        }
        w = view_->width;
        h = view_->height;
    }
    constexpr int side = 2 * kPickHalfWindow;
    auto windowStart = [](int p, int size) {
        int start = std::max(0, p - kPickHalfWindow);
        if (p + kPickHalfWindow > size) start = std::max(0, size - side);
        return start;
    };
    const int x0 = windowStart(x, w);
    const int y0 = windowStart(y, h);
    const Map3DLandmark* found = nullptr;
    for (uint8_t pass : {uint8_t(kPick | kPickBoxes), uint8_t(kPick | kPickModels)}) {
        std::lock_guard lock(LandmarkRenderer::lock());
        setMode(pass);
        if (!drawFrame(nullptr) || ownWidth_ != w || ownHeight_ != h) {
            return nullptr;
        }
        // The first pixel of the window not cleared to white (the last one
        // when all are).
        uint16_t pixel = kOpaqueWhite;
        for (int row = y0; row < std::min(h, y0 + side) && pixel == kOpaqueWhite; ++row) {
            for (int col = x0; col < std::min(w, x0 + side) && pixel == kOpaqueWhite; ++col) {
                pixel = ownFrame_[std::size_t(row) * std::size_t(w) + std::size_t(col)];
            }
        }
        if (pixel == kOpaqueWhite) {
            return nullptr;
        }
        const Fixed red = fieldFraction(pixel >> 11, 31);
        const Fixed green = fieldFraction((pixel >> 5) & 63, 63);
        const Fixed blue = fieldFraction(pixel & 31, 31);
        auto near = [](Fixed a, Fixed b) { return std::abs(a - b) <= kPickTolerance; };
        found = nullptr;
        for (const Map3DLandmark& record : view_->order) {
            if (near(record.pickRed, red) && near(record.pickGreen, green) && near(record.pickBlue, blue)) {
                found = &record;
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
    }
    return found;
}

}  // namespace korvel
