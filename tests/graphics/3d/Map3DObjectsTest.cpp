#include "graphics/3d/LandmarkModel.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/Map3DObjects.h"
#include "graphics/3d/ModelStore.h"
#include "model/ModelArchiveWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace korvel {
namespace {

const int32_t kMin[3] = {0, 0, 0};
const int32_t kMax[3] = {kFixedOne, 3 * kFixedOne, kFixedOne};
const int32_t kRed[4] = {kFixedOne, 0, 0, kFixedOne};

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
        r.bounds[4] = 3 * kFixedOne;
        r.bounds[7] = 3 * kFixedOne;
        r.levelEnds[0] = uint32_t(model.size());
        r.levelEnds[1] = r.levelEnds[0] + 1;
        r.levelEnds[2] = r.levelEnds[0] + 2;
        s.objects.push_back(r);
    }
    return s;
}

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

    auto* model = reinterpret_cast<LandmarkModel*>(store().userData(12));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->position().x, 12 * kFixedOne);
    EXPECT_EQ(model->bounds().max.y, 3 * kFixedOne);
    model->setLevel(1);
    ASSERT_NE(model->scene(), nullptr);
    EXPECT_EQ(model->scene()->bounds().max.y, 3 * kFixedOne);

    // Loading the same map again replaces its entry; clearing frees it all.
    ASSERT_EQ(layer.loadSection(path, 5), 1);
    layer.clear();
    EXPECT_FALSE(layer.hasSection(path));
    EXPECT_EQ(store().entryCount(), 0u);
    EXPECT_EQ(store().sourceCount(), 0u);
}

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
    nanScale.modelScale = std::nanf("");
    auto noObjects = church();
    noObjects.objects.clear();
    auto unknownId = church();
    unknownId.objects[1].id = 99;
    const std::string good = modelwriter::buildObjectSection(church());
    std::string badMagic = good;
    badMagic[0] = 'x';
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
    const std::pair<uint8_t, int32_t> cases[] = {{0, 180000}, {1 + 2, -1}, {8 + 32, 500000}, {1 + 8, -1}};
    for (const auto& [mode, far] : cases) {
        layer.setMode(mode);
        EXPECT_EQ(layer.mode(), mode);
        EXPECT_EQ(layer.far(), far);
    }
}

}  // namespace
}  // namespace korvel
