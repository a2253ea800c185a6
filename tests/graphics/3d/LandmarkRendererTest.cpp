/*
 * Draws landmark boxes off screen through OpenGL ES and checks the 16-bit pixels that arrive in an
 * ordinary memory buffer. The fixture initialises the context and binds a 64 × 64 buffer; a
 * drawing case then takes the renderer lock, clears, aims the camera, draws, and calls
 * finishFrame() to copy the result out. Pixels that were not drawn keep the buffer's old value,
 * which is how a box is laid over a map. The renderer is a single shared instance, destroyed after
 * each case so that its state does not carry over.
 */
#include "graphics/3d/Camera3D.h"
#include "graphics/3d/LandmarkModel.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/model/ModelStore.h"
#include "graphics/model/Scene.h"
#include "model/ModelArchiveWriter.h"
#include "support/TempDir.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <tuple>
#include <vector>

namespace korvel {
namespace {

constexpr int kSize = 64;
constexpr uint16_t kMapColour = 0x1234;

// Every case gets a fresh renderer on Mesa's surfaceless display; without
// one the case is skipped with the reason.
class LandmarkRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = &LandmarkRenderer::instance();
        if (!renderer->context().init(16, 5, 6, 5, -1)) {
            LandmarkRenderer::destroyInstance();
            GTEST_SKIP() << "no EGL display with OpenGL ES 1.1 (surfaceless Mesa) on this machine";
        }
        frame.assign(kSize * kSize, kMapColour);
        ASSERT_TRUE(renderer->bindSurface(frame.data(), kSize, kSize));
    }

    // GoogleTest runs this even when SetUp() skips the case, so destroyInstance() must cope with
    // an instance that is already gone.
    void TearDown() override { LandmarkRenderer::destroyInstance(); }

    // Looks down the −z axis at the unit square around the origin.
    void lookAtOrigin() {
        glMatrixMode(GL_PROJECTION);
        // The volume is a box, not a pyramid, so distance does not change size: 4 units across 64
        // pixels are 16 pixels per unit. A box from −1 to 1 therefore spans about pixels 16 to 48
        // both ways.
        renderer->selectProjection(0)->setVolume(-2 * kFixedOne, 2 * kFixedOne, -2 * kFixedOne, 2 * kFixedOne,
                                                 kFixedOne, 100 * kFixedOne);
        renderer->currentProjection()->load();
        glMatrixMode(GL_MODELVIEW);
        camera.setPosition(0, 0, 10 * kFixedOne);
        // GL transforms a light position by the modelview matrix current at the call. Under the
        // identity, (0, 0, 0, 1) is a point light at the eye; set after applyLookAt(), it would
        // sit at the world origin, inside the box.
        glLoadIdentity();
        const Fixed light[4] = {0, 0, 0, kFixedOne};
        glLightxv(GL_LIGHT0, GL_POSITION, light);
        camera.applyLookAt(nullptr);
    }

    uint16_t pixel(int x, int y) const { return frame[std::size_t(y * kSize + x)]; }

    LandmarkRenderer* renderer = nullptr;
    std::vector<uint16_t> frame;
    Camera3D camera;
};

void makeUnitBox(LandmarkModel& box) {
    box.bounds() = Bounds(-kFixedOne, kFixedOne, -kFixedOne, kFixedOne, -kFixedOne, kFixedOne);
}

TEST_F(LandmarkRendererTest, DrawsABoxOverTheMapFrame) {
    // The guard ends with the test body, so the lock is free again when TearDown() destroys the
    // renderer.
    std::lock_guard lock(LandmarkRenderer::lock());
    // Only depth is cleared. Clearing colour would count as drawing every pixel, and white would
    // replace the map around the box.
    glClear(GL_DEPTH_BUFFER_BIT);
    lookAtOrigin();
    LandmarkModel box;
    makeUnitBox(box);
    box.draw(false);
    ASSERT_TRUE(renderer->context().finishFrame());
    // The box covers the middle half of the frame; the map shows around it.
    EXPECT_NE(pixel(32, 32), kMapColour);
    EXPECT_NE(pixel(20, 44), kMapColour);
    EXPECT_EQ(pixel(2, 2), kMapColour);
    EXPECT_EQ(pixel(61, 32), kMapColour);
    // The frustum planes follow the camera.
    EXPECT_TRUE(renderer->isBoxVisible(box.bounds()));
    EXPECT_FALSE(renderer->isBoxVisible(Bounds(5 * kFixedOne, 6 * kFixedOne, 0, kFixedOne, 0, kFixedOne)));
    EXPECT_EQ(renderer->classifyBox(Bounds(0, kFixedOne / 2, 0, kFixedOne / 2, 0, kFixedOne / 2)), 2);
}

// Rows of the area count from the top of the frame, GL's from the bottom.
TEST_F(LandmarkRendererTest, AFrameReadsBackOnlyItsArea) {
    std::lock_guard lock(LandmarkRenderer::lock());
    glClear(GL_COLOR_BUFFER_BIT);  // every pixel drawn, opaque white
    ASSERT_TRUE(renderer->context().finishFrame(platform::PixelArea{10, 4, 29, 13}));
    // Both corners of the area belong to it: (29, 13) is inside, (30, 13) is not. Row 55 mirrors
    // row 8 in 64 rows (63 − 8), so a copy that forgot to flip the rows would show there.
    for (const auto& [x, y, inside] : {std::tuple{10, 4, true},
                                       {29, 13, true},
                                       {20, 8, true},
                                       {9, 4, false},
                                       {30, 13, false},
                                       {20, 3, false},
                                       {20, 14, false},
                                       {20, 55, false}}) {
        EXPECT_EQ(pixel(x, y), inside ? 0xFFFF : kMapColour) << x << ", " << y;
    }
    // The area was read and marked as not drawn; the rest waits for its read.
    std::fill(frame.begin(), frame.end(), kMapColour);
    ASSERT_TRUE(renderer->context().finishFrame());
    EXPECT_EQ(pixel(20, 8), kMapColour);
    EXPECT_EQ(pixel(2, 60), 0xFFFF);
}

TEST_F(LandmarkRendererTest, PicksABoxByItsColour) {
    std::lock_guard lock(LandmarkRenderer::lock());
    std::vector<uint16_t> own(kSize * kSize, 0);
    ASSERT_TRUE(renderer->bindSurface(own.data(), kSize, kSize));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    lookAtOrigin();
    renderer->disableCap(LandmarkRenderer::kLighting);
    renderer->enableCap(LandmarkRenderer::kColorMaterial);
    // With lighting off, this colour reaches the pixels unshaded. Green 0x8080 / 65536 = 0.502
    // gives 128 of 255; in the 5-6-5 buffer that is 128 / 4 = 32, and with blue at 31 the pixel is
    // 32 × 32 + 31 = 0x041F.
    glColor4x(0, 0x8080, kFixedOne, kFixedOne);
    LandmarkModel box;
    makeUnitBox(box);
    box.draw(true);
    uint8_t rgba[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_NEAR(rgba[1], 128, 1);
    EXPECT_EQ(rgba[2], 255);
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 255);  // opaque white around it
    ASSERT_TRUE(renderer->context().finishFrame());
    EXPECT_EQ(own[std::size_t(1 * kSize + 1)], 0xFFFF);
    EXPECT_EQ(own[std::size_t(32 * kSize + 32)], 0x041F);
    // The map frame bound before was not touched.
    EXPECT_EQ(pixel(32, 32), kMapColour);
}

TEST_F(LandmarkRendererTest, TexturedModelsShareTheirUpload) {
    std::lock_guard lock(LandmarkRenderer::lock());
    // Entry 5: a 5 × 3 raw RGB texture; entries 1 and 2: boxes using it.
    std::string texture("\xFA\xFA\x05\x00\x00\x00\x03\x00\x00\x00\x01", 11);
    // 5 × 3 pixels of 3 bytes make 45. The header above is given its length of 11 because it
    // contains zero bytes, at which a plain C string would end.
    texture.append(45, char(200));
    const int32_t lo[3] = {-kFixedOne, -kFixedOne, -kFixedOne};
    const int32_t hi[3] = {kFixedOne, kFixedOne, kFixedOne};
    const int32_t white[4] = {kFixedOne, kFixedOne, kFixedOne, kFixedOne};
    const std::string model = modelwriter::buildBoxModel(lo, hi, white, 5);
    test::TempDir dir;
    auto* file = new File();
    ASSERT_TRUE(
        file->open(dir.write("archive", modelwriter::buildModelArchive({{1, model}, {2, model}, {5, texture}}))));
    renderer->setModelStore(std::make_unique<ModelFileStore>());
    ModelSource source{file, 0};
    ASSERT_TRUE(renderer->modelStore()->addSource(&source, 3));

    LandmarkModel first;
    LandmarkModel second;
    // There is one detail level, and it ends where the model's data ends. The id and the level
    // ends must be set before setLevel() can bring in the scene.
    const uint32_t end[] = {uint32_t(model.size())};
    for (LandmarkModel* m : {&first, &second}) {
        m->setModelId(m == &first ? 1 : 2);
        ASSERT_TRUE(m->setLevelEnds(1, end));
        m->setLevel(1);
        ASSERT_NE(m->scene(), nullptr);
    }
    EXPECT_EQ(renderer->textureCache().count(), 1u);
    const Texture* shared = first.scene()->materials()[0]->texture();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(second.scene()->materials()[0]->texture(), shared);
    EXPECT_TRUE(glIsTexture(shared->name()));

    glClear(GL_DEPTH_BUFFER_BIT);
    lookAtOrigin();
    first.draw(false);
    ASSERT_TRUE(renderer->context().finishFrame());
    EXPECT_NE(pixel(32, 32), kMapColour);

    // The name is copied out because the shared texture lasts only as long as a model uses it:
    // clearing the first model leaves it alive, clearing the second deletes it.
    const uint32_t name = shared->name();
    first.clear(true);
    EXPECT_TRUE(glIsTexture(name));
    second.clear(true);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(renderer->textureCache().count(), 0u);
}

TEST_F(LandmarkRendererTest, CapabilityCacheSwitchesOnlyOnChange) {
    std::lock_guard lock(LandmarkRenderer::lock());
    EXPECT_TRUE(renderer->isCapEnabled(LandmarkRenderer::kLighting));
    EXPECT_TRUE(renderer->isCapEnabled(LandmarkRenderer::kCullFace));
    EXPECT_FALSE(renderer->isCapEnabled(LandmarkRenderer::kBlend));
    renderer->enableCap(LandmarkRenderer::kBlend);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // A change behind the cache's back is not seen until a refresh.
    glDisable(GL_BLEND);
    // The cache answers from its own record, so code that calls glEnable() or glDisable() directly
    // must refresh it afterwards.
    EXPECT_TRUE(renderer->isCapEnabled(LandmarkRenderer::kBlend));
    renderer->refreshCapCache();
    EXPECT_FALSE(renderer->isCapEnabled(LandmarkRenderer::kBlend));
    // 99 is no known capability and reads as disabled.
    EXPECT_FALSE(renderer->isCapEnabled(99));
}

}  // namespace
}  // namespace korvel
