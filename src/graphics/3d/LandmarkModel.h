// One landmark placed on the map: a model id of the model store, a position,
// a bounding box and up to 255 levels of detail loaded lazily from byte
// ranges of the model's entry. Without a loaded level it draws its box.
#pragma once

#include "graphics/model/Bounds.h"
#include "graphics/model/Scene.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class ModelStore;

class LandmarkModel {
public:
    LandmarkModel() = default;
    ~LandmarkModel() { clear(false); }
    LandmarkModel(const LandmarkModel&) = delete;
    LandmarkModel& operator=(const LandmarkModel&) = delete;

    void setModelId(uint32_t id) { modelId_ = id; }
    uint32_t modelId() const { return modelId_; }
    // Level k spans [ends[k−2], ends[k−1]) of the entry (level 1 from 0).
    // Ends that do not ascend are refused: no level is kept.
    bool setLevelEnds(uint8_t count, const uint32_t* ends);
    uint8_t levelCount() const { return uint8_t(ends_.size()); }
    // A level above the count is taken as the highest.
    void setLevel(uint8_t level);
    uint8_t level() const { return level_; }
    bool isLevelLoaded(uint8_t level) const;
    int loadedLevelCount() const;

    // The scene of the current level from the renderer's store, loading it
    // when needed; null for level 0 or when it cannot be read.
    Scene* scene();
    Scene* scene(ModelStore* store);
    void draw(bool plain);
    // The bounding box alone: one plain strip, or a lit grey box.
    void drawBox(bool plain) const;
    // The box of all that draw() puts on the frame now: the loaded level's
    // vertices, or the bounding box drawn in its place; none for a level
    // without vertices.
    std::optional<Bounds> drawnBounds() const;

    Bounds& bounds() { return bounds_; }
    const Bounds& bounds() const { return bounds_; }
    void setPosition(Fixed x, Fixed y, Fixed z) { position_ = {x, y, z}; }
    void setPosition(const Fixed xyz[3]) { position_ = {xyz[0], xyz[1], xyz[2]}; }
    const FixedVec3& position() const { return position_; }
    void clear(bool keepLevelEnds);

private:
    uint8_t level_ = 0;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Bounds bounds_;
    FixedVec3 position_;
    uint32_t modelId_ = 0;
    std::vector<uint32_t> ends_;
};

}  // namespace korvel
