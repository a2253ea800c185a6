// The map view's perspective frame of Vaduz with the demo card's landmarks:
// the drawing thread draws them over the map before the frame is shown, and
// the test's own thread (standing for the user-interface thread) picks them
// on that frame, so the GL context changes threads in both directions.
#include "MapViewFixture.h"

#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "mapdata/MapFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace korvel {
namespace {

using test::FakeHost;
using test::waitUntil;

constexpr int kWidth = 800, kHeight = 480;
constexpr uint32_t kTilt = 40;
const std::string kMap = test::kDemoCard + "/maps/LIE_OSM.map";
// Above the town, where the castle stands by the hairpins of its road.
const MapPoint kCastle{degreesToUnitsD(9.5240), degreesToUnitsD(47.1389)};

// The view's painter, which can hold the drawing thread where its frame
// comes to the landmarks until the view is asked to stop, and then counts
// the pixels the 3D layer changes.
class LandmarkGatePainter : public OverlayPainter {
public:
    LandmarkGatePainter() : OverlayPainter("") {}
    void drawObjects3D() override {
        const MapView* view = dynamic_cast<const MapView*>(mapContext());
        if (!hold || view == nullptr) {
            OverlayPainter::drawObjects3D();
            return;
        }
        reached = true;
        waitUntil([&] { return view->abort.load(); });
        const std::vector<uint16_t> before(pixels(), pixels() + std::size_t(width()) * height());
        OverlayPainter::drawObjects3D();
        int count = 0;
        for (std::size_t i = 0; i < before.size(); ++i) count += pixels()[i] != before[i];
        changed = count;
    }

    std::atomic<bool> hold{false}, reached{false};
    std::atomic<int> changed{-1};
};

// A map view of the demo card looking at the castle in perspective.
struct CastleView {
    explicit CastleView(const MapFile& map) {
        view = std::make_unique<MapView>(painter, host, nullptr);
        view->setMaps({&map});
        view->collectPoiCategories();
        view->loadTemplate(test::kDemoCard + "/data/day.xml");
        view->noBudget = true;
        view->setScreenAnchor(kWidth / 2, kHeight * 3 / 4);
        view->setView(kCastle.x, kCastle.y, 2.0f, 0, kTilt, false);
    }
    // A quality frame on the drawing thread, copied once it is shown.
    std::vector<uint16_t> frame() {
        if (!view->frontFrame()) view->resize(kWidth, kHeight);
        const uint64_t before = view->framesDrawn();
        view->setSuspended(false);
        view->settle();
        EXPECT_TRUE(waitUntil([&] { return view->framesDrawn() > before && view->state() == MapView::Idle; }));
        std::vector<uint16_t> pixels;
        view->withFrontFrame([&](const uint16_t* p, int w, int h) { pixels.assign(p, p + std::size_t(w) * h); });
        return pixels;
    }

    FakeHost host;
    LandmarkGatePainter painter;
    std::unique_ptr<MapView> view;
};

// Pixels of the 7 x 7 block around (x, y) that differ between two frames.
int differingAround(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int x, int y) {
    int count = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const std::size_t i = std::size_t(y + dy) * kWidth + std::size_t(x + dx);
            count += a[i] != b[i];
        }
    return count;
}

// Where the view's first landmark (the castle) lies on its frame.
MapPoint castleOnFrame(MapView& view) {
    const LandmarkRecord castle = view.landmarks[0];
    int32_t px = 0, py = 0;
    view.worldToScreen(int32_t((int64_t{castle.xmin} + castle.xmax) / 2),
                       int32_t((int64_t{castle.ymin} + castle.ymax) / 2), px, py);
    return {px, py};
}

TEST(MapView3DTest, TheDrawingThreadDrawsTheLandmarksAndThePaneThreadPicksThem) {
    if (!std::filesystem::exists(kMap)) GTEST_SKIP() << "demo card not built";
    ScopedPageCache cache;
    MapFile map;
    ASSERT_TRUE(map.open(kMap));
    // The landmark renderer goes after the views, whose 3D layer holds its models.
    struct Renderer3D {
        ~Renderer3D() { Map3DObjects::shutdown3DRenderer(); }
    } renderer3D;
    if (!Map3DObjects::init3DRenderer()) GTEST_SKIP() << "no EGL display with OpenGL ES 1.1 on this machine";

    CastleView plain(map);
    const std::vector<uint16_t> flatMap = plain.frame();
    CastleView scene(map);
    // A reload replaces the set (the models of the first go with it).
    ASSERT_TRUE(scene.view->load3DObjects());
    ASSERT_TRUE(scene.view->load3DObjects());
    ASSERT_NE(scene.view->objects3D(), nullptr);
    EXPECT_TRUE(scene.view->objects3D()->isLoaded(kMap));
    const std::vector<uint16_t> shown = scene.frame();
    ASSERT_EQ(shown.size(), flatMap.size());

    ASSERT_GE(scene.view->landmarkCount, 1);
    const LandmarkRecord castle = scene.view->landmarks[0];
    const auto [px, py] = castleOnFrame(*scene.view);
    ASSERT_TRUE(px >= 10 && px < kWidth - 10 && py >= 10 && py < kHeight - 10) << px << "," << py;

    // The castle covers its place on the shown frame; the rest is the map.
    int changed = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) changed += shown[i] != flatMap[i];
    EXPECT_GE(differingAround(shown, flatMap, px, py), 40);
    EXPECT_GT(changed, 2000);
    EXPECT_LT(changed, kWidth * kHeight / 4);

    // Picking draws on this thread; the next frame draws on the view's again.
    const Map3DLandmark* picked = scene.view->objects3D()->pickLandmark(px, py);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->id, castle.id);
    const std::vector<uint16_t> again = scene.frame();
    EXPECT_EQ(differingAround(again, shown, px, py), 0);
    EXPECT_GE(differingAround(again, flatMap, px, py), 40);
}

// A frame that the view is asked to stop (the dialog stack takes the map
// away, a new view is asked for) while it comes to its landmarks draws none
// of them: on a busy machine one landmark can take seconds.
TEST(MapView3DTest, AFrameStoppedAtItsLandmarksDrawsNone) {
    if (!std::filesystem::exists(kMap)) GTEST_SKIP() << "demo card not built";
    ScopedPageCache cache;
    MapFile map;
    ASSERT_TRUE(map.open(kMap));
    struct Renderer3D {
        ~Renderer3D() { Map3DObjects::shutdown3DRenderer(); }
    } renderer3D;
    if (!Map3DObjects::init3DRenderer()) GTEST_SKIP() << "no EGL display with OpenGL ES 1.1 on this machine";

    CastleView scene(map);
    ASSERT_TRUE(scene.view->load3DObjects());
    scene.frame();
    ASSERT_GE(scene.view->landmarkCount, 1) << "the castle is in the view";

    scene.painter.hold = true;
    scene.view->settle();
    ASSERT_TRUE(waitUntil([&] { return scene.painter.reached.load(); }));
    EXPECT_TRUE(scene.view->abortAndWait());
    ASSERT_TRUE(waitUntil([&] { return scene.painter.changed.load() >= 0; }));
    EXPECT_EQ(scene.painter.changed.load(), 0) << "pixels of landmarks drawn after the stop";
}

// While the GL context is being made the frames go without their landmarks;
// the frame after it is made has them, asked for by nobody but the making.
// A renderer that goes meanwhile does not wait for the making.
TEST(MapView3DTest, FramesDrawnWhileTheContextIsMadeGoWithoutLandmarksAndTheNextHasThem) {
    if (!std::filesystem::exists(kMap)) GTEST_SKIP() << "demo card not built";
    ScopedPageCache cache;
    MapFile map;
    ASSERT_TRUE(map.open(kMap));
    struct Renderer3D {
        ~Renderer3D() {
            LandmarkRenderer::holdMaking(false);
            Map3DObjects::shutdown3DRenderer();
        }
    } renderer3D;
    if (!Map3DObjects::init3DRenderer()) GTEST_SKIP() << "no EGL display with OpenGL ES 1.1 on this machine";
    CastleView plain(map);
    const std::vector<uint16_t> flatMap = plain.frame();

    // The exit's case: a renderer whose context is still being made goes at once.
    Map3DObjects::shutdown3DRenderer();
    LandmarkRenderer::holdMaking(true);
    {
        std::lock_guard lock(LandmarkRenderer::lock());
        EXPECT_FALSE(LandmarkRenderer::instance().contextReady());
    }
    EXPECT_TRUE(LandmarkRenderer::contextBeingMade());
    Map3DObjects::shutdown3DRenderer();
    EXPECT_TRUE(LandmarkRenderer::makingLeftBehind());
    // The next renderer takes the same making up.
    Map3DObjects::installModelStore();

    CastleView scene(map);
    ASSERT_TRUE(scene.view->load3DObjects());
    const std::vector<uint16_t> waiting = scene.frame();
    ASSERT_GE(scene.view->landmarkCount, 1);
    EXPECT_TRUE(waiting == flatMap);

    const uint64_t before = scene.view->framesDrawn();
    LandmarkRenderer::holdMaking(false);
    // Once the making is over, its frame is queued or drawn.
    ASSERT_TRUE(waitUntil([&] {
        return !LandmarkRenderer::contextBeingMade() && scene.view->framesDrawn() > before && scene.view->atRest();
    }));
    std::vector<uint16_t> ready;
    scene.view->withFrontFrame([&](const uint16_t* p, int w, int h) { ready.assign(p, p + std::size_t(w) * h); });
    const auto [px, py] = castleOnFrame(*scene.view);
    EXPECT_GE(differingAround(ready, flatMap, px, py), 40);
    EXPECT_FALSE(LandmarkRenderer::makingLeftBehind());
    // The picture is the one a frame with a made context gives.
    EXPECT_TRUE(scene.frame() == ready);
}

}  // namespace
}  // namespace korvel
