// The perspective frame of Vaduz with the landmarks of the demo card's map
// drawn over it in 3D on Mesa's off-screen OpenGL ES; a failed test leaves
// its frame in <build>/test-frames.
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "graphics/ImageFixtures.h"
#include "mapdata/MapFile.h"
#include "render/MapPainter.h"
#include "render/MapRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvel::test {
namespace {

const std::string kMap = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel/maps/LIE_OSM.map";
// Above the town, where the castle stands by the hairpins of its road.
const MapPoint kCastle{degreesToUnitsD(9.5240), degreesToUnitsD(47.1389)};
constexpr int kWidth = 800, kHeight = 480;
constexpr uint32_t kTilt = 40;

// One perspective frame of the map.
struct Frame {
    explicit Frame(const MapFile& map) : painter(""), pixels(std::size_t(kWidth) * kHeight), renderer(&painter) {
        painter.setRenderer(&renderer);
        painter.setPixels(pixels.data());
        painter.resize(kWidth, kHeight);
        renderer.setMaps({&map});
        renderer.collectPoiCategories();
        renderer.setFrameSize(kWidth, kHeight);
        renderer.setScreenAnchor(kWidth / 2, kHeight * 3 / 4);
        renderer.quality = true;
        renderer.noBudget = true;
    }
    void draw() {
        renderer.setCenter(kCastle.x, kCastle.y);
        renderer.setScale(2.0f);
        renderer.setTilt(kTilt);
        renderer.drawElements();
    }
    uint16_t at(int x, int y) const { return pixels[std::size_t(y) * kWidth + std::size_t(x)]; }

    MapPainter painter;
    std::vector<uint16_t> pixels;
    MapRenderer renderer;
};

TEST(LandmarkFrameTest, TheCastleStandsOverThePerspectiveMapAndIsPicked) {
    if (!std::filesystem::exists(kMap)) GTEST_SKIP() << "demo card not built";
    ScopedPageCache cache;
    MapFile map;
    ASSERT_TRUE(map.open(kMap));

    // The landmark renderer goes after the renderers, whose 3D layer holds its models.
    struct Renderer3D {
        ~Renderer3D() { Map3DObjects::shutdown3DRenderer(); }
    } renderer3D;
    if (!Map3DObjects::init3DRenderer()) GTEST_SKIP() << "no EGL display with OpenGL ES 1.1 on this machine";
    Frame scene(map);
    scene.renderer.load3DObjects();
    Map3DObjects& layer = *scene.renderer.objects3D();
    EXPECT_GE(layer.objectCount(kMap), 15u) << "churches, castles and towers of the extract";
    EXPECT_TRUE(layer.isLoaded(kMap));
    EXPECT_EQ(layer.versionText(kMap), "8 - OpenStreetMap");
    scene.draw();
    Frame plain(map);
    plain.draw();

    ASSERT_GE(scene.renderer.landmarkCount, 1);
    const LandmarkRecord& castle = scene.renderer.landmarks[0];
    int32_t px = 0, py = 0;
    scene.renderer.worldToScreen(int32_t((int64_t{castle.xmin} + castle.xmax) / 2),
                                 int32_t((int64_t{castle.ymin} + castle.ymax) / 2), px, py);
    ASSERT_TRUE(px >= 10 && px < kWidth - 10 && py >= 10 && py < kHeight - 10) << px << "," << py;

    // The model covers its place on the map; the rest of the frame is the map.
    int covered = 0, changed = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) covered += scene.at(px + dx, py + dy) != plain.at(px + dx, py + dy);
    for (std::size_t i = 0; i < scene.pixels.size(); ++i) changed += scene.pixels[i] != plain.pixels[i];
    if (covered < 40 || changed > kWidth * kHeight / 4)
        dumpFrame("landmark-castle", scene.pixels.data(), kWidth, kHeight);
    EXPECT_GE(covered, 40);
    EXPECT_GT(changed, 2000);
    EXPECT_LT(changed, kWidth * kHeight / 4);

    const Map3DLandmark* picked = layer.pickLandmark(px, py);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->id, castle.id);
    EXPECT_EQ(layer.pickLandmark(5, 5), nullptr);
}

}  // namespace
}  // namespace korvel::test
