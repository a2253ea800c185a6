/*
 * Checks the arithmetic that takes world units to pixels and back, first in the static helpers of
 * ViewProjection, then through a MapRenderer on a bare canvas. The renderer tests set a view on an
 * 800 by 480 frame, let setupView build the projection from it, and compare points, clip box and
 * limits with expected values; nothing is drawn. Scale is in world units a pixel, so most expected
 * pixels can be worked out by hand, and the tolerances take up rounding.
 */
#include "render/MapRenderer.h"
#include "render/ViewProjection.h"

#include "graphics/canvas/RasterCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvel::test {
namespace {

TEST(ProjectionTest, ScaleSplit) {
    struct Case {
        float scale;
        int shift;
        float factor;
    };
    // In each row the factor is 2^shift / scale: 5.0 gives 2 / 5 = 0.4 with shift 1. The shift
    // grows only until scale / 2^shift is at most 4, which is why 4.0 still has shift 0.
    const Case cases[] = {{3.9f, 0, 1 / 3.9f}, {4.0f, 0, 0.25f}, {5.0f, 1, 0.4f}, {450000.0f, 17, 131072.0f / 450000}};
    for (const Case& c : cases) {
        int shift = -1;
        float factor = 0;
        ViewProjection::splitScale(c.scale, shift, factor);
        EXPECT_EQ(shift, c.shift) << c.scale;
        EXPECT_NEAR(factor, c.factor, 1e-4) << c.scale;
    }
}

TEST(ProjectionTest, LatitudeScaleFadesOut) {
    EXPECT_FLOAT_EQ(ViewProjection::latitudeScaleFor(512, 100), 0.5f);
    EXPECT_FLOAT_EQ(ViewProjection::latitudeScaleFor(512, 500), 0.5f);
    // The correction is whole up to scale 500 and gone at 20037. Halfway, at about 10268, the
    // value lies halfway between 0.5 and 1.
    EXPECT_NEAR(ViewProjection::latitudeScaleFor(512, 10268), 0.75f, 1e-3);
    EXPECT_FLOAT_EQ(ViewProjection::latitudeScaleFor(512, 20037), 1.0f);
}

class RendererViewTest : public ::testing::Test {
protected:
    // setupView comes last, so that the projection is built from the complete view. A tilted view
    // has its anchor at row 360, with three quarters of the frame above it.
    void view(MapPoint centre, float scale, uint16_t rotation, uint32_t tilt) {
        renderer.setFrameSize(800, 480);
        renderer.setScreenAnchor(400, tilt ? 360 : 240);
        renderer.setCenter(centre.x, centre.y);
        renderer.setScale(scale);
        renderer.setRotation(rotation);
        renderer.setTilt(tilt);
        renderer.setupView();
    }
    RasterCanvas canvas{""};
    MapRenderer renderer{&canvas};
};

TEST_F(RendererViewTest, SetterRanges) {
    EXPECT_FALSE(renderer.setScale(1.9f));
    EXPECT_FALSE(renderer.setScale(450001.0f));
    // A false result can mean refused or unchanged, so the scale itself is read back to tell which
    // it was.
    EXPECT_FALSE(renderer.setScale(2.0f));  // unchanged
    EXPECT_EQ(renderer.scale(), 2.0f);
    EXPECT_TRUE(renderer.setScale(10.0f));
    EXPECT_EQ(renderer.minStep, 50);
    EXPECT_FALSE(renderer.setCenter(108193849, 0));
    EXPECT_TRUE(renderer.setCenter(0, -54096923));
    EXPECT_FALSE(renderer.setCenter(0, -54096924));
    EXPECT_FALSE(renderer.setRotation(360));
    EXPECT_FALSE(renderer.setTilt(46));
    EXPECT_TRUE(renderer.setTilt(45));
    // A zero vector has no direction to turn to.
    EXPECT_FALSE(renderer.setHeadingVector(0, 0));
}

TEST_F(RendererViewTest, EquatorAndLatitude) {
    view({0, 0}, 10, 0, 0);
    int32_t px = 0, py = 0;
    renderer.worldToScreen(1000, 1000, px, py);
    EXPECT_NEAR(px - 400, 240 - py, 1);  // equal pixels per unit on both axes
    EXPECT_NEAR(px, 500, 1);
    view({0, 36000000}, 10, 0, 0);  // 60 degrees north
    renderer.worldToScreen(1000, 36001000, px, py);
    // At 60 degrees the cosine is about a half, so 1000 units east at scale 10 take 50 pixels, not
    // 100. The northward distance keeps its full 100 pixels: 240 - 100 = 140.
    EXPECT_NEAR(px - 400, 50, 2);
    EXPECT_EQ(py, 140);
}

TEST_F(RendererViewTest, RotationTurnsTheMap) {
    view({0, 0}, 10, 90, 0);
    int32_t px = 0, py = 0;
    renderer.worldToScreen(1000, 0, px, py);  // east of the centre: straight up
    EXPECT_NEAR(px, 400, 1);
    EXPECT_NEAR(py, 140, 1);
}

TEST_F(RendererViewTest, ScreenToWorldInvertsBothViews) {
    const MapPoint vaduz{5712900, 28284600};
    for (uint32_t tilt : {0u, 40u}) {
        view(vaduz, 4, 30, tilt);
        for (auto [x, y] : {std::pair{400, 240}, {100, 400}, {700, 300}, {400, 100}}) {
            const MapPoint w = renderer.screenToWorld(x, y);
            int32_t px = 0, py = 0;
            renderer.worldToScreen(w.x, w.y, px, py);
            // The perspective inverse goes through 16.16 matrices: a few
            // pixels at the frame's edges.
            const int tolerance = tilt ? 8 : 2;
            EXPECT_NEAR(px, x, tolerance) << "tilt " << tilt;
            EXPECT_NEAR(py, y, tolerance) << "tilt " << tilt;
        }
    }
}

TEST_F(RendererViewTest, PerspectiveShowsMoreFarAway) {
    const MapPoint vaduz{5712900, 28284600};
    view(vaduz, 4, 0, 40);
    const MapRect& clip = renderer.projection().clip;
    const int32_t north = clip.maxY - vaduz.y, south = vaduz.y - clip.minY;
    EXPECT_GT(north, 2 * south);
    const MapPoint topLeft = renderer.screenToWorld(0, 0), bottomLeft = renderer.screenToWorld(0, 480);
    EXPECT_LT(topLeft.x, bottomLeft.x);  // the far edge is wider
}

// Points behind the car, down to the eye plane and past it, land off the
// frame below; none overflows on the way (the sanitizers catch it).
TEST_F(RendererViewTest, PointsNearTheEyePlaneStayBelowTheFrame) {
    const MapPoint vaduz{5712900, 28284600};
    for (uint32_t tilt : {20u, 40u, 60u}) {
        view(vaduz, 4, 0, tilt);
        for (int32_t back = 0; back < 200000; back += 7) {
            int32_t px = 0, py = 0;
            renderer.worldToScreen(vaduz.x + back, vaduz.y - back, px, py);
            // Nearer points are still projected, to exercise the arithmetic, but their position is
            // not judged.
            if (back > 20000) {
                EXPECT_GT(py, 240) << "tilt " << tilt << " back " << back;
            }
        }
    }
}

TEST_F(RendererViewTest, FrustumCullsBoxBehindAnEdge) {
    const MapPoint vaduz{5712900, 28284600};
    view(vaduz, 4, 0, 40);
    // A copy, so that computing the edges leaves the renderer's own projection alone. The edges
    // come before frustumCentre is read.
    ViewProjection p = renderer.projection();
    p.computeFrustumEdges();
    const MapPoint c = p.frustumCentre;
    auto inFrustum = [&](MapPoint lo, MapPoint hi) {
        // The box is passed relative to the frustum's centre with 8 fractional bits. The
        // differences are widened first, because 10000000 * 256 no longer fits in 32 bits.
        return p.boxInFrustum((int64_t{lo.x} - c.x) * 256, (int64_t{lo.y} - c.y) * 256, (int64_t{hi.x} - c.x) * 256,
                              (int64_t{hi.y} - c.y) * 256);
    };
    EXPECT_TRUE(inFrustum({vaduz.x - 10, vaduz.y - 10}, {vaduz.x + 10, vaduz.y + 10}));
    // The bottom-left corner of the clip box lies outside the trapezoid.
    const MapRect& clip = p.clip;
    // Makes sure that the 20-unit box tested next really is clear of the frame's left edge.
    EXPECT_TRUE(clip.minX < renderer.screenToWorld(0, 480).x - 100);
    EXPECT_FALSE(inFrustum({clip.minX, clip.minY}, {clip.minX + 20, clip.minY + 20}));
}

TEST_F(RendererViewTest, PanWithClampStaysInTheWorld) {
    view({108000000, 0}, 1000, 0, 0);
    renderer.panByScreenOffset(108000000, 0, -2000, 0, true);
    // Half the frame is 400 pixels of 1000 units, so the centre has to stop 400000 units short of
    // the world's edge.
    EXPECT_LE(renderer.center().x + 400 * 1000, 108193848);
    // Without clamping such a pan is refused: 2000 pixels are 2000000 units, and only 3848 are
    // left before the limit.
    EXPECT_FALSE(renderer.panByScreenOffset(108190000, 0, -2000, 0, false));
}

TEST_F(RendererViewTest, LevelsFollowTheScale) {
    view({0, 0}, 4, 0, 0);
    EXPECT_EQ(renderer.poiMaxLevel, 15);
    EXPECT_EQ(renderer.labelMaxClass, 13);
    // Zooming out lowers both limits, and setupView runs again before they are read.
    renderer.setScale(30000);
    renderer.setupView();
    EXPECT_EQ(renderer.poiMaxLevel, 2);
    EXPECT_EQ(renderer.labelMaxClass, 4);
}

}  // namespace
}  // namespace korvel::test
