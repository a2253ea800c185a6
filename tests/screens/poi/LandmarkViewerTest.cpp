// The landmark viewer: the camera's movements and their limits, the return
// of automatic turning, the frustum that keeps the model in sight in any
// view shape, the arrows under the pen, the background alone without a
// model, and the castle of the demo card drawn through the GL.
#include "datafile/PageCache.h"
#include "graphics/3d/LandmarkModel.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/Map3DObjects.h"
#include "graphics/model/ModelStore.h"
#include "mapdata/MapFile.h"
#include "screens/poi/LandmarkViewerDialog.h"
#include "ui/PointerEvent.h"
#include "ui/TestScreen.h"
#include "ui/UiFixtures.h"
#include "ui/theme/UIScheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace korvel {
namespace {

constexpr Fixed kOne = kFixedOne;

class LandmarkViewerTest : public test::UiTest {
protected:
    LandmarkViewerDialog* open(int32_t modelId) {
        LandmarkRecord record;
        record.id = modelId;
        auto* viewer = new LandmarkViewerDialog({test::testHosts().poi, test::testHosts().favourites, screen}, record,
                                                {5714400, 28283340}, 0);
        screen.show(viewer);
        screen.flush();
        return viewer;
    }
    static uint16_t packed(uint32_t argb) {
        return uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
    }

    test::TestScreen screen{480, 272};
};

TEST_F(LandmarkViewerTest, HeldArrowsMoveFiveDegreesATickAndStopAtTheTiltLimits) {
    LandmarkModelView view(-1);
    struct Case {
        int32_t motion;
        Fixed tilt, turn;
        int ticks;
        Fixed tiltAfter, turnAfter;
    };
    const Case cases[] = {
        {LandmarkModelView::kTiltUp, 80 * kOne, 0, 3, 90 * kOne, 0},  // stops at exactly 90
        {LandmarkModelView::kTiltDown, 7 * kOne, 0, 2, 0, 0},         // and at 0
        {LandmarkModelView::kTurnUp, 10 * kOne, 0, 2, 10 * kOne, 10 * kOne},
        {LandmarkModelView::kTurnDown, 10 * kOne, 358 * kOne, 1, 10 * kOne, 353 * kOne},
    };
    for (const Case& c : cases) {
        view.motion = c.motion;
        view.tilt = c.tilt;
        view.turn = c.turn;
        for (int i = 0; i < c.ticks; ++i) view.tick(90);
        EXPECT_EQ(view.tilt, c.tiltAfter) << c.motion;
        EXPECT_EQ(view.turn, c.turnAfter) << c.motion;
    }
    // Automatic turning: 10 degrees a second, at least one a tick.
    view.motion = LandmarkModelView::kAutomatic | LandmarkModelView::kTurnDown;
    view.turn = 0;
    view.tick(500);
    EXPECT_EQ(view.turn, -5 * kOne);
    view.tick(20);
    EXPECT_EQ(view.turn, -6 * kOne);
}

TEST_F(LandmarkViewerTest, TurningResumesTwoSecondsAfterTheLastMoveInTheLastTurnDirection) {
    LandmarkViewerDialog* viewer = open(-1);
    LandmarkModelView& view = viewer->modelView();
    EXPECT_EQ(view.motion, LandmarkModelView::kAutomatic | LandmarkModelView::kTurnDown);
    // A tilt never becomes the automatic movement: the first direction returns.
    viewer->handleEvent(kEventKindKeyDown, LandmarkViewerDialog::kTiltUp);
    EXPECT_EQ(view.motion, LandmarkModelView::kTiltUp);
    EXPECT_EQ(viewer->pressedArrow(), &viewer->arrow(LandmarkViewerDialog::kTiltUp));
    viewer->handleEvent(kEventKindKeyUp, LandmarkViewerDialog::kTiltUp);
    EXPECT_EQ(viewer->pressedArrow(), nullptr);
    view.tick(1990);
    EXPECT_EQ(view.motion, LandmarkModelView::kStill);
    view.tick(10);
    EXPECT_EQ(view.motion, LandmarkModelView::kAutomatic | LandmarkModelView::kTurnDown);
    // After a turn to the right, turning resumes to the right.
    viewer->handleEvent(kEventKindKeyDown, LandmarkViewerDialog::kTurnRight);
    viewer->handleEvent(kEventKindKeyUp, LandmarkViewerDialog::kTurnRight);
    view.tick(2000);
    EXPECT_EQ(view.motion, LandmarkModelView::kAutomatic | LandmarkModelView::kTurnUp);
}

TEST_F(LandmarkViewerTest, ThePenSlidingOffAPressedArrowStopsTheMovement) {
    LandmarkViewerDialog* viewer = open(-1);
    const Rect left = viewer->arrow(LandmarkViewerDialog::kTurnLeft).bounds();
    PointerEvent press{viewer, nullptr, left.left + 2, (left.top + left.bottom) / 2, 0, 0, 0};
    EXPECT_EQ(viewer->commandAt({press.x, press.y}), LandmarkViewerDialog::kTurnLeft);
    viewer->handlePointer(kPointerPress, press);
    EXPECT_EQ(viewer->modelView().motion, LandmarkModelView::kTurnDown);
    // Onto the 3D picture, between the arrows.
    PointerEvent move{viewer, nullptr, 150, 136, 0, 0, 0};
    viewer->handlePointer(kPointerMove, move);
    EXPECT_EQ(viewer->pressedArrow(), nullptr);
    EXPECT_EQ(viewer->modelView().motion, LandmarkModelView::kStill);
    EXPECT_EQ(viewer->modelView().lastMotion, LandmarkModelView::kTurnDown);
}

TEST_F(LandmarkViewerTest, TheFrustumTakesTheLargerOfTheModelAndTheViewShape) {
    struct Case {
        Fixed w, h, aspect, right, top;
    };
    const Case cases[] = {
        {kOne, kOne, 4 * kOne, 4 * kOne, kOne},          // a very wide view
        {kOne, kOne, kOne / 4, kOne, 4 * kOne},          // a very tall view
        {8 * kOne, kOne, 2 * kOne, 8 * kOne, 4 * kOne},  // a long model in a wide view
        {kOne, 8 * kOne, 2 * kOne, 16 * kOne, 8 * kOne},
    };
    for (const Case& c : cases) {
        Fixed right = 0, top = 0;
        LandmarkModelView::fitFrustum(c.w, c.h, c.aspect, right, top);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(top, c.top);
        // The model's extent fits the frustum both ways.
        EXPECT_GE(right, c.w);
        EXPECT_GE(top, c.h);
    }
}

TEST_F(LandmarkViewerTest, WithoutAModelTheViewShowsItsBackgroundOnly) {
    LandmarkViewerDialog* viewer = open(12345);
    EXPECT_FALSE(viewer->modelView().drawsModel());
    const Rect& area = viewer->modelView().bounds();
    ASSERT_LT(area.top, area.bottom);
    const uint16_t background = packed(UIScheme::current().LndViewerBackgroundColor);
    // The middle of the content area, between the arrows.
    EXPECT_EQ(screen.pixel((area.left + area.right) / 2, (area.top + area.bottom) / 2), background);
    EXPECT_EQ(viewer->modelView().largestExtent({kOne, 0, 0}), 1);
}

// The castle of the demo card, drawn into the viewer at a wide and a tall
// size: the model covers part of the view and is not cut off at its edges.
TEST_F(LandmarkViewerTest, TheCastleStaysWhollyInSightInWideAndTallViews) {
    const std::string map = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel/maps/LIE_OSM.map";
    if (!std::filesystem::exists(map)) GTEST_SKIP() << "demo card not built";
    ScopedPageCache cache;
    struct Renderer3D {
        ~Renderer3D() { Map3DObjects::shutdown3DRenderer(); }
    } renderer3D;
    if (!Map3DObjects::init3DRenderer()) GTEST_SKIP() << "no EGL display with OpenGL ES 1.1 on this machine";
    MapFile file;
    ASSERT_TRUE(file.open(map));
    uint32_t length = 0;
    const uint32_t offset = file.findSection(Map3DObjects::kSectionId, &length);
    ASSERT_NE(offset, 0u);
    Map3DObjects objects;
    ASSERT_EQ(objects.loadSection(map, offset), 1);
    // The first registered model.
    int32_t id = -1;
    for (int32_t i = 0; i < 4096 && id < 0; ++i) {
        if (LandmarkRenderer::instance().modelStore()->userData(uint32_t(i)) != 0) id = i;
    }
    ASSERT_GE(id, 0);

    for (auto [width, height] : {std::pair{800, 200}, std::pair{200, 800}}) {
        SCOPED_TRACE(width);
        test::TestScreen shape{width, height};
        LandmarkRecord record;
        record.id = id;
        auto* viewer =
            new LandmarkViewerDialog({test::testHosts().poi, test::testHosts().favourites, shape}, record, {0, 0}, 0);
        shape.show(viewer);
        shape.flush();
        ASSERT_TRUE(viewer->modelView().drawsModel());
        const Rect& area = viewer->modelView().bounds();
        const uint16_t background = packed(UIScheme::current().LndViewerBackgroundColor);
        int drawn = 0, onEdge = 0;
        for (int y = area.top; y <= area.bottom; ++y) {
            for (int x = area.left; x <= area.right; ++x) {
                if (shape.pixel(x, y) == background) continue;
                // Arrow outlines are grey lines over the background; the model fills.
                ++drawn;
                onEdge += x == area.left || x == area.right || y == area.top || y == area.bottom;
            }
        }
        // The fitted frustum is tight: the model's outermost points may graze
        // the edge, but no part of it is cut off along the edges.
        const int perimeter = 2 * (area.right - area.left + area.bottom - area.top);
        EXPECT_GT(drawn, int(area.area() / 20));
        EXPECT_LT(onEdge, perimeter / 50) << "of " << drawn;
        shape.destroyAll();
    }
    objects.clear();
}

}  // namespace
}  // namespace korvel
