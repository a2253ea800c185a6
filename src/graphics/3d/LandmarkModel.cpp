/*
 * Picks what stands for a landmark on the frame: the scene of its current level, or a box. Drawing
 * asks for the scene, which is read from its byte range on first use and kept in a slot per level.
 * Level ends must be set before a level is chosen, since the choice is clamped to their count.
 * Level 0 and a failed load both lead to the box.
 */
#include "graphics/3d/LandmarkModel.h"

#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/SceneDrawing.h"
#include "graphics/model/ModelStore.h"

#include <GLES/gl.h>

namespace korvel {
namespace {

constexpr Fixed kGrey = 19660;  // 0.3

// The box as one strip over its eight corners.
constexpr uint16_t kBoxStrip[21] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 1, 2, 2, 4, 0, 6, 6, 5, 7, 3, 1};

}  // namespace

bool LandmarkModel::setLevelEnds(uint8_t count, const uint32_t* ends) {
    clear(false);
    for (uint8_t i = 0; i < count; ++i) {
        // {100, 250} passes; {100, 100} is refused and also drops the end already stored.
        if (ends[i] == 0 || (i > 0 && ends[i] <= ends[i - 1])) {
            ends_.clear();
            return false;
        }
        ends_.push_back(ends[i]);
    }
    return true;
}

void LandmarkModel::setLevel(uint8_t level) {
    // The indexing of ends_ and scenes_ relies on this clamp; 0 selects the box.
    level_ = std::min(level, levelCount());
}

bool LandmarkModel::isLevelLoaded(uint8_t level) const {
    if (level == 0) {
        return true;
    }
    return level <= scenes_.size() && scenes_[level - 1] != nullptr;
}

int LandmarkModel::loadedLevelCount() const {
    int count = 0;
    for (const auto& scene : scenes_) {
        count += scene ? 1 : 0;
    }
    return count;
}

Scene* LandmarkModel::scene() {
    return scene(LandmarkRenderer::exists() ? LandmarkRenderer::instance().modelStore() : nullptr);
}

// The model keeps ownership: clear(), or a later load that drops this level, ends the returned
// scene.
Scene* LandmarkModel::scene(ModelStore* store) {
    if (isLevelLoaded(level_)) {
        return level_ == 0 ? nullptr : scenes_[level_ - 1].get();
    }
    std::unique_ptr<ModelStream> stream = store ? store->openModel(modelId_, false) : nullptr;
    if (!stream) {
        return nullptr;
    }
    // With ends {100, 250}, level 2 starts at 100 and is 150 bytes long.
    const uint32_t start = level_ == 1 ? 0 : ends_[level_ - 2];
    auto scene = std::make_unique<Scene>();
    ModelReader reader(stream.get());
    reader.setMode(ModelReader::Always);
    // The window must be set before the scene is read through it. A failure leaves the loaded
    // levels as they were, and the next call tries again.
    if (!stream->setWindow(start, ends_[level_ - 1] - start) || !scene->setReader(&reader) ||
        !loadSceneTextures(*scene)) {
        return nullptr;
    }
    if (scenes_.empty()) {
        // The new scene is not counted yet, so a single loaded level stays, however far off it is.
        scenes_.resize(ends_.size());
    } else if (loadedLevelCount() > 1) {
        // Keep at most the neighbours of the current level.
        for (std::size_t k = 1; k <= scenes_.size(); ++k) {
            // At level 5 this keeps 4, 5 and 6.
            if (k + 1 < level_ || k > std::size_t(level_) + 1) {
                scenes_[k - 1].reset();
            }
        }
    }
    scenes_[level_ - 1] = std::move(scene);
    return scenes_[level_ - 1].get();
}

void LandmarkModel::draw(bool plain) {
    if (const Scene* s = scene()) {
        drawScene(*s, plain);
        return;
    }
    drawBox(plain);
}

void LandmarkModel::drawBox(bool plain) const {
    const FixedVec3& a = bounds_.min;
    const FixedVec3& b = bounds_.max;
    if (plain) {
        const Fixed corners[24] = {b.x, b.y, b.z, b.x, b.y, a.z, a.x, b.y, b.z, a.x, b.y, a.z,
                                   a.x, a.y, b.z, a.x, a.y, a.z, b.x, a.y, b.z, b.x, a.y, a.z};
        // No normals are supplied here, so their array is off for this call and then back on, as
        // initGlState leaves it.
        glDisableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FIXED, 0, corners);
        // Repeated indices make triangles without area, which carry the strip from the four sides
        // it wraps first to the two z sides.
        glDrawElements(GL_TRIANGLE_STRIP, 21, GL_UNSIGNED_SHORT, kBoxStrip);
        glEnableClientState(GL_NORMAL_ARRAY);
        return;
    }
    const Fixed black[4] = {0, 0, 0, kFixedOne};
    const Fixed grey[4] = {kGrey, kGrey, kGrey, kFixedOne};
    glMaterialxv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialxv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
    glMaterialxv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialx(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    // Each row is a normal and four corners, counter-clockwise seen from outside; back-face
    // culling would hide a face listed the other way.
    const FixedVec3 faces[6][5] = {
        {{0, -kFixedOne, 0}, {a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}},
        {{0, kFixedOne, 0}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}},
        {{-kFixedOne, 0, 0}, {a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}},
        {{kFixedOne, 0, 0}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}, {b.x, a.y, a.z}},
        {{0, 0, -kFixedOne}, {a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}},
        {{0, 0, kFixedOne}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}, {a.x, a.y, b.z}}};
    // 24 vertices, not 8: a corner belongs to three faces and needs a normal for each.
    FixedVec3 vertices[24];
    FixedVec3 normals[24];
    uint16_t indices[36];
    for (int f = 0; f < 6; ++f) {
        for (int v = 0; v < 4; ++v) {
            vertices[4 * f + v] = faces[f][v + 1];
            normals[4 * f + v] = faces[f][0];
        }
        // Face 2 has base 8 and gives the triangles 8, 9, 10 and 8, 10, 11.
        const uint16_t base = uint16_t(4 * f);
        const uint16_t face[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                  base, uint16_t(base + 2), uint16_t(base + 3)};
        std::copy(face, face + 6, indices + 6 * f);
    }
    glVertexPointer(3, GL_FIXED, 0, vertices);
    glNormalPointer(GL_FIXED, 0, normals);
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, indices);
}

std::optional<Bounds> LandmarkModel::drawnBounds() const {
    // Loads nothing, so the answer fits a draw() only once that draw has tried to load the level.
    if (level_ == 0 || !isLevelLoaded(level_)) {
        return bounds_;
    }
    const Scene& scene = *scenes_[level_ - 1];
    std::optional<Bounds> box;
    for (int i = 0; i < scene.children().count(); ++i) {
        for (const FixedVec3& v : scene.children()[i]->vertices()) {
            if (!box) {
                box.emplace();
                // The first vertex seeds both ends, so the box spans vertices alone.
                box->min = box->max = v;
            }
            box->include(v);
        }
    }
    return box;
}

void LandmarkModel::clear(bool keepLevelEnds) {
    // The level returns to 0 even when the ends stay, so setLevel must be called again before a
    // scene can load.
    level_ = 0;
    scenes_.clear();
    if (!keepLevelEnds) {
        ends_.clear();
    }
}

}  // namespace korvel
