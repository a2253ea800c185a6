#include "graphics/3d/Map3DObjects.h"

#include "core/io/File.h"
#include "graphics/3d/LandmarkModel.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/ModelStore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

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
    return LandmarkRenderer::instance().context().init(16, 5, 6, 5, -1);
}

void Map3DObjects::shutdown3DRenderer() {
    std::lock_guard lock(LandmarkRenderer::lock());
    LandmarkRenderer::destroyInstance();
}

void Map3DObjects::clear() {
    std::lock_guard lock(LandmarkRenderer::lock());
    sections_.clear();
    modelScale_ = 1.0f;
    maxHeight_ = 0;
    if (LandmarkRenderer::exists() && LandmarkRenderer::instance().modelStore()) {
        LandmarkRenderer::instance().modelStore()->removeSource(nullptr);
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
    far_ = (flags & kPick) ? -1 : ((flags & kCachedFrame) ? 500000 : kDefaultFar);
}

}  // namespace korvel
