/*
 * Checks the 3D landmark layer from map bytes to pixels: sections built in memory are written
 * behind other data, loaded at their offset and examined through the layer and the model store
 * behind the renderer singleton. The drawing tests render into a small 16-bit frame through a view
 * the layer holds by pointer, so a change to the view counts from the next frame on. Renderer and
 * store are global state, so each test starts them first and shuts them down at its end. Tests
 * that draw need a GL context and are skipped where none can be made.
 */
#include "graphics/3d/LandmarkModel.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/Map3DObjects.h"
#include "graphics/model/ModelStore.h"
#include "model/ModelArchiveWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace korvel {
namespace {

const int32_t kMin[3] = {0, 0, 0};
const int32_t kMax[3] = {kFixedOne, 3 * kFixedOne, kFixedOne};
const int32_t kRed[4] = {kFixedOne, 0, 0, kFixedOne};

// A well-formed section with two boxes, ids 11 and 12, which the damage cases below alter in one
// place each. Level 1 covers the whole model; the ends of levels 2 and 3 lie one and two bytes
// behind it just to keep the ends ascending, so level 1 is the one a test can load.
modelwriter::ObjectSection church() {
    modelwriter::ObjectSection s;
    s.name = "Landmarks";
    s.label = "Vaduz";
    s.modelScale = 2.0f;
    s.maxHeight = 40;
    const std::string model = modelwriter::buildBoxModel(kMin, kMax, kRed);
    s.models = {{11, model}, {12, model}};
    for (uint32_t id : {11u, 12u}) {
        modelwriter::ObjectRecord r;
        r.id = id;
        r.position[0] = int32_t(id) * kFixedOne;
        // The nine bounds values are minimum, size and maximum, three each, so 4 is the size along
        // y and 7 the upper y. Both are 3 units because the box starts at 0.
        r.bounds[4] = 3 * kFixedOne;
        r.bounds[7] = 3 * kFixedOne;
        r.levelEnds[0] = uint32_t(model.size());
        r.levelEnds[1] = r.levelEnds[0] + 1;
        r.levelEnds[2] = r.levelEnds[0] + 2;
        s.objects.push_back(r);
    }
    return s;
}

// Starts and stops the renderer around each test. The result of the start is not looked at,
// because the section tests draw nothing; what they need is an installed model store, which
// store() dereferences without a check.
class Map3DObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { Map3DObjects::init3DRenderer(); }
    void TearDown() override { Map3DObjects::shutdown3DRenderer(); }

    // The section behind 5 bytes of other map data.
    std::string mapWith(const std::string& section) { return dir.write("map.map", "head." + section); }

    ModelStore& store() { return *LandmarkRenderer::instance().modelStore(); }

    test::TempDir dir;
};

TEST_F(Map3DObjectsTest, LoadsTheLandmarksOfASection) {
    Map3DObjects layer;
    const std::string path = mapWith(modelwriter::buildObjectSection(church()));
    ASSERT_EQ(layer.loadSection(path, 5), 1);
    EXPECT_TRUE(layer.isLoaded(path));
    EXPECT_TRUE(layer.isVersionOk(path));
    EXPECT_EQ(layer.setName(path), "Landmarks");
    EXPECT_EQ(layer.versionText(path), "8 - Vaduz");
    EXPECT_EQ(layer.objectCount(path), 2u);
    EXPECT_FLOAT_EQ(layer.modelScale(), 2.0f);
    EXPECT_EQ(layer.maxHeight(), 40);

    // The word the store keeps for a model id is the address of the layer's landmark. An id
    // without one gives 0, which becomes the null pointer tested next.
    auto* model = reinterpret_cast<LandmarkModel*>(store().userData(12));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->position().x, 12 * kFixedOne);
    EXPECT_EQ(model->bounds().max.y, 3 * kFixedOne);
    // Level 1 runs from 0 to levelEnds[0], the entire box, so the bounds of the loaded scene
    // repeat the height of 3 units given in the record.
    model->setLevel(1);
    ASSERT_NE(model->scene(), nullptr);
    EXPECT_EQ(model->scene()->bounds().max.y, 3 * kFixedOne);

    // Loading the same map again replaces its entry; clearing frees it all.
    ASSERT_EQ(layer.loadSection(path, 5), 1);
    layer.clear();
    EXPECT_FALSE(layer.hasSection(path));
    // A first registration left behind by the reload would keep these counts above 0.
    EXPECT_EQ(store().entryCount(), 0u);
    EXPECT_EQ(store().sourceCount(), 0u);
}

// Each case has to fail as a whole: loadSection returns 0, the entry stays so that its version can
// still be asked for, and the store keeps no model and no source. The version text shows how far
// the header was understood: nothing with a wrong magic, the bare number, or number and label.
TEST_F(Map3DObjectsTest, DamagedSectionsLeaveAnEntryWithoutModels) {
    struct Case {
        const char* what;
        std::string bytes;
        bool versionOk;
        const char* versionText;
    };
    auto withVersion = church();
    withVersion.version = 7;
    auto zeroScale = church();
    zeroScale.modelScale = 0.0f;
    auto nanScale = church();
    // NaN compares false with everything, so a plain test for a scale of 0 or less would let it
    // through; it needs a case of its own.
    nanScale.modelScale = std::nanf("");
    auto noObjects = church();
    noObjects.objects.clear();
    auto unknownId = church();
    // Record 11 is intact and the archive still holds 11 and 12, so an empty store afterwards
    // shows that one unmatched id rejects the whole section.
    unknownId.objects[1].id = 99;
    const std::string good = modelwriter::buildObjectSection(church());
    std::string badMagic = good;
    badMagic[0] = 'x';
    // The cuts follow the layout: a header of 134 bytes, two records of 64, then the model
    // directory. 100 bytes end inside the header, before the label can be used; 150 end 16 bytes
    // into the first record; 134 + 128 + 10 = 272 end 10 bytes into the directory.
    const Case cases[] = {{"version 7", modelwriter::buildObjectSection(withVersion), false, "7"},
                          {"scale 0", modelwriter::buildObjectSection(zeroScale), true, "8 - Vaduz"},
                          {"scale NaN", modelwriter::buildObjectSection(nanScale), true, "8 - Vaduz"},
                          {"no objects", modelwriter::buildObjectSection(noObjects), true, "8 - Vaduz"},
                          {"id not in the archive", modelwriter::buildObjectSection(unknownId), true, "8 - Vaduz"},
                          {"magic", badMagic, false, ""},
                          {"short header", good.substr(0, 100), true, "8"},
                          {"short records", good.substr(0, 150), true, "8 - Vaduz"},
                          {"short directory", good.substr(0, 134 + 128 + 10), true, "8 - Vaduz"}};
    for (const Case& c : cases) {
        // Each case writes to the same path, so a fresh layer keeps the entry of one case from
        // answering for the next.
        Map3DObjects layer;
        const std::string path = mapWith(c.bytes);
        EXPECT_EQ(layer.loadSection(path, 5), 0) << c.what;
        EXPECT_TRUE(layer.hasSection(path)) << c.what;
        EXPECT_FALSE(layer.isLoaded(path)) << c.what;
        EXPECT_EQ(layer.isVersionOk(path), c.versionOk) << c.what;
        EXPECT_EQ(layer.versionText(path), c.versionText) << c.what;
        EXPECT_EQ(store().entryCount(), 0u) << c.what;
        EXPECT_EQ(store().sourceCount(), 0u) << c.what;
    }
    Map3DObjects layer;
    EXPECT_EQ(layer.loadSection(dir.file("missing.map"), 0), 0);
    EXPECT_FALSE(layer.isLoaded("never loaded"));
    EXPECT_EQ(layer.objectCount("never loaded"), 0u);
}

TEST_F(Map3DObjectsTest, ModeSetsTheFarDistance) {
    Map3DObjects layer;
    // Both modes with bit 1 set give -1, also 1 + 8, although it shares bit 8 with the mode that
    // gives 500000.
    const std::pair<uint8_t, int32_t> cases[] = {{0, 180000}, {1 + 2, -1}, {8 + 32, 500000}, {1 + 8, -1}};
    for (const auto& [mode, far] : cases) {
        layer.setMode(mode);
        EXPECT_EQ(layer.mode(), mode);
        EXPECT_EQ(layer.far(), far);
    }
}

// One landmark of id 7 standing at model position (100, 200): a 10 × 10
// box 10 units tall around it, each of its three levels the same model.
class Map3DFrameTest : public Map3DObjectsTest {
protected:
    static constexpr int kSize = 64;
    // In 5-6-5 bits this is red 2, green 17, blue 20, which neither the lit red of the box nor the
    // green of a selection can be mistaken for.
    static constexpr uint16_t kMapColour = 0x1234;

    // Replaces the base SetUp rather than extending it, so it starts the renderer itself.
    // googletest runs TearDown even after a skip, so shutting down twice in a row has to work.
    void SetUp() override {
        if (!Map3DObjects::init3DRenderer()) {
            Map3DObjects::shutdown3DRenderer();
            GTEST_SKIP() << "no EGL display with OpenGL ES 1.1 (surfaceless Mesa) on this machine";
        }
        const int32_t min[3] = {-5 * kFixedOne, -5 * kFixedOne, 0};
        const int32_t max[3] = {5 * kFixedOne, 5 * kFixedOne, 10 * kFixedOne};
        const std::string model = modelwriter::buildBoxModel(min, max, kRed);
        modelwriter::ObjectSection s;
        s.name = "Landmarks";
        s.maxHeight = 10;
        // Three copies back to back, ending at 1, 2 and 3 times the model size, give the same
        // picture whichever level is chosen.
        s.models = {{7, model + model + model}};
        modelwriter::ObjectRecord r;
        r.id = 7;
        r.position[0] = 100;
        r.position[1] = 200;
        const Fixed bounds[9] = {min[0],         min[1], min[2], 10 * kFixedOne, 10 * kFixedOne,
                                 10 * kFixedOne, max[0], max[1], max[2]};
        std::copy(bounds, bounds + 9, r.bounds);
        for (uint32_t k = 0; k < 3; ++k) r.levelEnds[k] = uint32_t(model.size()) * (k + 1);
        s.objects = {r};
        ASSERT_EQ(layer.loadSection(mapWith(modelwriter::buildObjectSection(s)), 5), 1);

        // The view keeps a raw pointer into this vector. Tests may refill it with assign at the
        // same size, which keeps the buffer; growing it would leave view.pixels dangling.
        frame.assign(kSize * kSize, kMapColour);
        view.pixels = frame.data();
        view.width = view.height = kSize;
        view.centreX = 100;
        view.centreY = 200;
        view.scale = 0.5f;  // the box is 20 pixels wide
        view.anchorX = view.anchorY = kSize / 2;
        // order lists the landmarks to draw, frameIds those met in the frame. Tests clear one or
        // both, because a landmark can be in the frame without being drawn.
        view.order = {{7, 0, 0x0842, 0x1041, 0x0842}};
        view.frameIds = {7};
        layer.setView(&view);
    }

    // Rows follow each other without a range check, so x and y must lie in 0 to 63; (32, 32) is
    // element 32 * 64 + 32 = 2080.
    uint16_t pixel(int x, int y) const { return frame[std::size_t(y * kSize + x)]; }
    bool drawn(int x, int y) const { return pixel(x, y) != kMapColour; }

    // Declared before layer, and members are destroyed in reverse order, so the view outlives the
    // layer that points to it.
    Map3DView view;
    Map3DObjects layer;
    std::vector<uint16_t> frame;
};

// The program installs the model store alone: a frame without landmarks
// leaves the GL context unmade and the map as it was; the first frame with
// one makes it and draws.
TEST_F(Map3DFrameTest, TheFirstFrameWithALandmarkMakesTheContext) {
    // SetUp has already made a context, so it is dropped first and the store installed alone. The
    // map file from SetUp is still in the directory for the second layer to load.
    Map3DObjects::shutdown3DRenderer();
    Map3DObjects::installModelStore();
    Map3DObjects fresh(&view);
    ASSERT_EQ(fresh.loadSection((dir.path() / "map.map").string(), 5), 1);
    view.order.clear();
    fresh.renderFrame(nullptr);
    EXPECT_FALSE(LandmarkRenderer::instance().context().isInitialised());
    EXPECT_FALSE(drawn(32, 32));
    view.order = {{7, 0, 0x0842, 0x1041, 0x0842}};
    fresh.renderFrame(nullptr);
    EXPECT_TRUE(LandmarkRenderer::instance().context().isInitialised());
    EXPECT_TRUE(drawn(32, 32));
}

// A frame asked to stop draws no further landmark, and the abort flag is
// the drawing's alone: a later pick still finds the landmark.
TEST_F(Map3DFrameTest, AnAbortedFrameStopsBeforeItsNextLandmark) {
    const std::atomic<bool> abort{true};
    layer.renderFrame(nullptr, &abort);
    EXPECT_FALSE(drawn(32, 32));
    ASSERT_NE(layer.pickLandmark(32, 32), nullptr);
    const std::atomic<bool> goOn{false};
    layer.renderFrame(nullptr, &goOn);
    EXPECT_TRUE(drawn(32, 32));
}

TEST_F(Map3DFrameTest, DrawsTheLandmarkOverTheMapAndPicksIt) {
    // A mode holds for one frame: rendering sets it back to 0 and the far distance with it, so the
    // second renderFrame draws the unselected landmark without another setMode.
    layer.setMode(Map3DObjects::kSelectedOnly);
    layer.renderFrame(nullptr);
    EXPECT_EQ(layer.mode(), 0);
    EXPECT_EQ(layer.far(), Map3DObjects::kDefaultFar);
    EXPECT_FALSE(drawn(32, 32)) << "only the selected landmark is drawn, and none is selected";

    layer.renderFrame(nullptr);
    // Ten units at 0.5 units per pixel make 20 pixels, so the box reaches from about 22 to 42
    // around (32, 32). (24, 40) lies in it, while (2, 2) and (32, 50) are map.
    EXPECT_TRUE(drawn(32, 32));
    EXPECT_TRUE(drawn(24, 40));
    EXPECT_FALSE(drawn(2, 2));
    EXPECT_FALSE(drawn(32, 50));
    // Lit red: the top faces the light at the eye.
    EXPECT_GT(pixel(32, 32) >> 11, 20);
    EXPECT_EQ((pixel(32, 32) >> 5) & 63, 0);

    const std::vector<uint16_t> before = frame;
    const Map3DLandmark* picked = layer.pickLandmark(32, 32);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->id, 7);
    EXPECT_EQ(layer.pickLandmark(3, 3), nullptr) << "the window at (0, 0) misses the box";
    EXPECT_EQ(layer.pickLandmark(kSize - 3, 60), nullptr) << "the window at the corner misses the box";
    EXPECT_EQ(frame, before) << "picking draws into the layer's own frame";
    // Another record's colour in the same place picks nothing.
    view.order[0].pickGreen += 600;
    EXPECT_EQ(layer.pickLandmark(32, 32), nullptr);
}

TEST_F(Map3DFrameTest, TheViewCentreLandsOnTheAnchor) {
    struct Case {
        const char* what;
        uint32_t tilt;
        int anchorX, anchorY;
        int32_t shiftX, shiftY, depth;
    };
    // The anchors keep the 40-pixel box inside the 64-pixel frame: 22 ± 20 gives 2 to 42, and 42 ±
    // 20 gives 22 to 62. A box cut off at the side would shift the middle measured below.
    const Case cases[] = {{"flat, anchor low left", 0, 22, 42, 0, 0, 0},
                          {"flat, anchor high right", 0, 42, 24, 0, 0, 0},
                          {"tilted, frame moved down", 30, 32, 32, 0, 12, -kSize}};
    for (const Case& c : cases) {
        frame.assign(kSize * kSize, kMapColour);
        view.tilt = c.tilt;
        view.anchorX = c.anchorX;
        view.anchorY = c.anchorY;
        view.shiftX = c.shiftX;
        view.shiftY = c.shiftY;
        view.depth = c.depth;
        view.scale = 0.25f;  // a 40-pixel box
        layer.renderFrame(nullptr);
        const int x = c.anchorX + c.shiftX, y = c.anchorY + c.shiftY;
        ASSERT_TRUE(drawn(x, y)) << c.what;
        // Walks outwards along the row until the map colour appears. A run from 2 to 41 has its
        // middle at 21.5, half a pixel from an anchor at 22, hence the tolerance of 1.
        int left = x, right = x;
        while (left > 0 && drawn(left - 1, y)) --left;
        while (right < kSize - 1 && drawn(right + 1, y)) ++right;
        EXPECT_NEAR((left + right) / 2.0, x, 1.0) << c.what;
        EXPECT_GT(right - left, 30) << c.what;
    }
}

TEST_F(Map3DFrameTest, ACachedFrameShowsTheSelectedLandmarkHighlighted) {
    layer.select(view.order[0], 0, 150, 0);
    // A stale cache: the first render only builds it.
    layer.setMode(Map3DObjects::kCachedFrame | Map3DObjects::kSelectedOnly);
    layer.renderFrame(nullptr);
    EXPECT_FALSE(drawn(32, 32));
    // The next one copies it into the frame and draws the selection green.
    std::vector<uint16_t> other(kSize * kSize, 0);
    // The frame before has reset the mode, so it is set again. The buffer starts at 0, so the map
    // colour found in its corner must come from the cache.
    layer.setMode(Map3DObjects::kCachedFrame | Map3DObjects::kSelectedOnly);
    layer.renderFrame(other.data());
    const uint16_t p = other[std::size_t(32 * kSize + 32)];
    EXPECT_EQ(p >> 11, 0);
    EXPECT_GT((p >> 5) & 63, 20);
    EXPECT_EQ(other[std::size_t(2 * kSize + 2)], kMapColour) << "the cached map around it";
}

// Frames without landmarks keep the context for a while; past the limit it
// goes with the levels it drew, and the next landmark makes a new one that
// draws the same picture.
TEST_F(Map3DFrameTest, TheContextGoesWhenNoLandmarkWasDrawnForAWhile) {
    layer.renderFrame(nullptr);
    const std::vector<uint16_t> withLandmark = frame;
    auto* model = reinterpret_cast<LandmarkModel*>(store().userData(7));
    ASSERT_NE(model, nullptr);
    const platform::EglContext& context = LandmarkRenderer::instance().context();
    view.order.clear();  // met in the frame, yet not drawn
    layer.renderFrame(nullptr);
    EXPECT_TRUE(context.isInitialised()) << "within the limit";
    EXPECT_EQ(model->loadedLevelCount(), 1);
    // With a limit of 0 the next frame that draws no landmark is already past it. The level goes
    // with the context even though 7 is still listed in frameIds.
    layer.setContextIdleLimit(std::chrono::milliseconds(0));
    layer.renderFrame(nullptr);
    EXPECT_FALSE(context.isInitialised());
    EXPECT_EQ(model->loadedLevelCount(), 0);
    // Landmarks are drawn over what the frame holds, so it goes back to bare map; the old picture
    // left in place would make the comparison succeed by itself.
    frame.assign(kSize * kSize, kMapColour);
    view.order = {{7, 0, 0x0842, 0x1041, 0x0842}};
    layer.renderFrame(nullptr);
    EXPECT_TRUE(context.isInitialised());
    EXPECT_EQ(frame, withLandmark);
}

TEST_F(Map3DFrameTest, LevelsOfLandmarksThatLeftTheFrameAreUnloaded) {
    layer.renderFrame(nullptr);
    auto* model = reinterpret_cast<LandmarkModel*>(store().userData(7));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->loadedLevelCount(), 1);
    view.order.clear();
    // With its id gone from frameIds too, the landmark has left the frame and its level is
    // unloaded without waiting for an idle limit. Clearing order alone, as in the test before,
    // keeps the level.
    view.frameIds.clear();
    layer.renderFrame(nullptr);
    EXPECT_EQ(model->loadedLevelCount(), 0);
}

}  // namespace
}  // namespace korvel
