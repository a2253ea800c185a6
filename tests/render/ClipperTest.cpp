/*
 * Tests clipping of polygons and line segments to a box from 0 to 100 on both axes. clipPolygon
 * rewrites the caller's array in place and returns the new number of points, 0 when nothing
 * remains; clipSegment moves the two ends it is given and tells whether anything is visible. A cut
 * polygon gets its new points one unit outside the box, while a cut segment ends exactly on the
 * side.
 */
#include "render/Clipper.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel::test {
namespace {

class ClipperTest : public ::testing::Test {
protected:
    void SetUp() override { clipper.setRect({0, 0, 100, 100}); }
    Clipper clipper;
};

TEST_F(ClipperTest, PolygonInsideIsUnchanged) {
    std::vector<MapPoint> p{{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    ASSERT_EQ(clipper.clipPolygon(p.data(), 4), 4);
    EXPECT_EQ(p, (std::vector<MapPoint>{{10, 10}, {90, 10}, {90, 90}, {10, 90}}));
}

TEST_F(ClipperTest, PolygonAcrossMaxXGetsPointsOneOutside) {
    // The result is written to the same array and can have more points than the input, so the
    // array has the full capacity.
    std::vector<MapPoint> p(Clipper::kCapacity);
    p[0] = {50, 10};
    p[1] = {150, 10};
    p[2] = {150, 90};
    p[3] = {50, 90};
    const int n = clipper.clipPolygon(p.data(), 4);
    ASSERT_EQ(n, 4);
    int onSide = 0;
    // The side is at x = 100, so both cut points must lie at 101; each match adds one to the sum.
    for (int i = 0; i < n; ++i) onSide += p[i].x == 101;
    EXPECT_EQ(onSide, 2);
}

TEST_F(ClipperTest, PolygonOutsideOrSliverVanishes) {
    std::vector<MapPoint> p(Clipper::kCapacity);
    p[0] = {200, 200};
    p[1] = {300, 200};
    p[2] = {300, 300};
    EXPECT_EQ(clipper.clipPolygon(p.data(), 3), 0);
    EXPECT_EQ(clipper.clipPolygon(p.data(), 0), 0);
}

TEST_F(ClipperTest, PolygonThatWouldOutgrowTheBufferIsDropped) {
    // A zigzag crossing the xmax side at every vertex doubles its points.
    std::vector<MapPoint> p(Clipper::kCapacity);
    // Points alternate between x = 50 and x = 150, so each step from one to the next crosses the
    // side at 100.
    for (int i = 0; i < Clipper::kCapacity; ++i) p[i] = {i % 2 ? 150 : 50, 50};
    EXPECT_EQ(clipper.clipPolygon(p.data(), Clipper::kCapacity), 0);
    // The array holds only kCapacity points, so a larger count has to be refused before any point
    // is read.
    EXPECT_EQ(clipper.clipPolygon(p.data(), Clipper::kCapacity + 1), 0);
}

TEST_F(ClipperTest, Segments) {
    struct Case {
        MapPoint a, b;
        bool visible;
        MapPoint ca, cb;
    };
    // The last case passes near a corner without touching the box: it reaches x = 0 only at y =
    // 150, and y = 100 already at x = -50.
    const Case cases[] = {
        {{10, 10}, {90, 90}, true, {10, 10}, {90, 90}},
        {{100, 50}, {50, 50}, true, {100, 50}, {50, 50}},  // one end on a side
        {{-5, 10}, {-5, 90}, false, {}, {}},               // vertical, left of xmin
        {{50, -50}, {50, 150}, true, {50, 0}, {50, 100}},  // vertical, clipped in y
        {{-50, 50}, {150, 50}, true, {0, 50}, {100, 50}},  // across both x sides
        {{-50, -40}, {-10, 120}, false, {}, {}},           // left of the box
        {{-100, 50}, {50, 200}, false, {}, {}},            // misses the corner
    };
    for (const Case& c : cases) {
        // Works on copies, since clipSegment changes its arguments. For an invisible segment the
        // ends are not compared.
        MapPoint a = c.a, b = c.b;
        EXPECT_EQ(clipper.clipSegment(a, b), c.visible) << c.a.x << "," << c.a.y;
        if (!c.visible) continue;
        EXPECT_EQ(a, c.ca) << c.a.x << "," << c.a.y;
        EXPECT_EQ(b, c.cb) << c.a.x << "," << c.a.y;
    }
}

}  // namespace
}  // namespace korvel::test
