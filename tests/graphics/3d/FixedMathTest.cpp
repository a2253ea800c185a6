/*
 * Checks the fixed-point sine, square root, vector and matrix functions, and the camera that turns
 * and moves on fixed-point axes, against the math library or hand-worked results. Values cross
 * between fixed and floating point through toFixed() and fromFixed(), so the tolerances cover
 * table steps and rounding. The camera cases start looking down the −z axis, and each step builds
 * on the pose the last one left unless reset() comes between.
 */
#include "graphics/3d/Camera3D.h"
#include "graphics/3d/MatrixMath.h"
#include "graphics/model/FixedMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvel {
namespace {

// Half of pi in 16.16 fixed point: 1.570796 × 65536 = 102943.7, with the fraction dropped. fxSin()
// and fxCos() take radians in this form.
constexpr Fixed kHalfPi = 102943;

TEST(FixedMathTest, SineAndCosineFollowTheQuarterWaveTable) {
    struct Case {
        Fixed angle;
        double expected;
    } cases[] = {{0, 0.0},
                 {kHalfPi, 1.0},
                 {2 * kHalfPi, 0.0},
                 {3 * kHalfPi, -1.0},
                 {-kHalfPi, -1.0},
                 {toFixed(0.5), std::sin(0.5)},
                 {toFixed(-7.0), std::sin(-7.0)},
                 {toFixed(100.0), std::sin(100.0)}};
    // cos(a − π/2) equals sin(a), so one expected value serves both functions. Angles such as −7
    // and 100 radians lie outside one turn and must be folded back first.
    for (const Case& c : cases) {
        EXPECT_NEAR(fromFixed(fxSin(c.angle)), c.expected, 0.003) << c.angle;
        EXPECT_NEAR(fromFixed(fxCos(c.angle - kHalfPi)), c.expected, 0.003) << c.angle;
    }
    // The table's top entry is 65534, never a full 1.0.
    EXPECT_EQ(fxCos(0), 65534);
}

TEST(FixedMathTest, SquareRootAndNormalisation) {
    EXPECT_EQ(fixedSqrt(4 * kFixedOne), 2 * kFixedOne);
    EXPECT_NEAR(fromFixed(fixedSqrt(toFixed(2.0))), std::sqrt(2.0), 1e-4);
    EXPECT_EQ(fixedSqrt(0), 0);
    EXPECT_EQ(fixedSqrt(-kFixedOne), 0);

    // 300 and 400 units: the squares overflow a 32-bit sum.
    struct Case {
        FixedVec3 in;
        double x, y, z;
    } cases[] = {{{3 * kFixedOne, 4 * kFixedOne, 0}, 0.6, 0.8, 0},
                 {{300 * kFixedOne, 400 * kFixedOne, 0}, 0.6, 0.8, 0},
                 {{0, 0, -20000 * kFixedOne}, 0, 0, -1}};
    for (const Case& c : cases) {
        FixedVec3 v = c.in;
        normalize(v);
        EXPECT_NEAR(fromFixed(v.x), c.x, 1e-3);
        EXPECT_NEAR(fromFixed(v.y), c.y, 1e-3);
        EXPECT_NEAR(fromFixed(v.z), c.z, 1e-3);
    }
    FixedVec3 zero;
    normalize(zero);
    EXPECT_EQ(zero.x, 0);
}

TEST(FixedMathTest, CrossProductAndRotations) {
    FixedVec3 out;
    cross({kFixedOne, 0, 0}, {0, kFixedOne, 0}, out);
    EXPECT_EQ(out.z, kFixedOne);

    // The rotations take degrees, unlike fxSin(), and are right-handed: about x, +y goes to +z;
    // about z, +x goes to +y; about y, +z goes to +x.
    FixedVec3 f{0, kFixedOne, 0};
    rotateVectorX(f, 90 * kFixedOne);
    EXPECT_NEAR(fromFixed(f.z), 1.0, 0.003);
    EXPECT_NEAR(fromFixed(f.y), 0.0, 0.003);
    FloatVec3 g{1, 0, 0};
    rotateVectorZ(g, 90.0f);
    EXPECT_NEAR(g.y, 1.0f, 1e-6);
    DoubleVec3 d{0, 0, 1};
    rotateVectorY(d, 90.0);
    EXPECT_NEAR(d.x, 1.0, 1e-12);
}

TEST(MatrixMathTest, InverseProjectAndUnprojectRoundTrip) {
    float m[16];
    identityMatrix(m);
    // Storage is column by column, so element 12 is the x translation: the matrix maps x to 2x +
    // 5, and its inverse maps x to x/2 − 2.5. The product's diagonal is at 0, 5, 10 and 15.
    m[12] = 5;
    m[0] = 2;
    float inv[16];
    ASSERT_TRUE(invertMatrix(m, inv));
    float product[16];
    multiplyMatrices(m, inv, product);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-6);
    }
    float singular[16] = {};
    EXPECT_FALSE(invertMatrix(singular, inv));

    Fixed p[16];
    bool valid = false;
    perspectiveMatrix(60 * kFixedOne, kFixedOne, kFixedOne, 100 * kFixedOne, p, valid);
    ASSERT_TRUE(valid);
    EXPECT_NEAR(fromFixed(p[5]), 1.0 / std::tan(M_PI / 6), 0.01);
    EXPECT_EQ(p[11], -kFixedOne);
    EXPECT_NEAR(fromFixed(p[14]), -2.0 * 100 / 99, 0.001);
    // With near equal to far the depth range is 0 and cannot be divided by, so valid must come
    // back false.
    perspectiveMatrix(60 * kFixedOne, kFixedOne, kFixedOne, kFixedOne, p, valid);
    EXPECT_FALSE(valid);

    float projection[16];
    float modelview[16];
    perspectiveMatrix(60 * kFixedOne, kFixedOne, kFixedOne, 100 * kFixedOne, p, valid);
    for (int i = 0; i < 16; ++i) {
        projection[i] = float(fromFixed(p[i]));
    }
    Fixed look[16];
    lookAtMatrix({0, 0, 10 * kFixedOne}, {0, 0, 0}, {0, kFixedOne, 0}, look);
    for (int i = 0; i < 16; ++i) {
        modelview[i] = float(fromFixed(look[i]));
    }
    const int viewport[4] = {0, 0, 200, 100};
    float wx, wy, wz;
    // The point is 7 units in front of the eye at z = 10. Its x is scaled to 1.732 × 1 / 7 = 0.247
    // and lands at 100 + 0.247 × 100 = 124.7; y lands at 50 + 0.495 × 50 = 74.7.
    ASSERT_TRUE(projectFloat(1, 2, 3, modelview, projection, viewport, &wx, &wy, &wz));
    float ox, oy, oz;
    ASSERT_TRUE(unProjectFloat(wx, wy, wz, modelview, projection, viewport, &ox, &oy, &oz));
    EXPECT_NEAR(ox, 1, 0.01);
    EXPECT_NEAR(oy, 2, 0.01);
    EXPECT_NEAR(oz, 3, 0.01);
    // The centre of the view lands in the middle of the viewport.
    ASSERT_TRUE(projectFloat(0, 0, 0, modelview, projection, viewport, &wx, &wy, &wz));
    EXPECT_NEAR(wx, 100, 0.01);
    EXPECT_NEAR(wy, 50, 0.01);
}

void expectOrthonormal(const Camera3D& c) {
    for (const FixedVec3* v : {&c.side(), &c.up(), &c.direction()}) {
        EXPECT_NEAR(fromFixed(dot(*v, *v)), 1.0, 0.01);
    }
    EXPECT_NEAR(fromFixed(dot(c.side(), c.up())), 0.0, 0.01);
    EXPECT_NEAR(fromFixed(dot(c.side(), c.direction())), 0.0, 0.01);
    EXPECT_NEAR(fromFixed(dot(c.up(), c.direction())), 0.0, 0.01);
}

TEST(Camera3DTest, TurnsKeepTheAxesOrthonormal) {
    Camera3D camera;
    EXPECT_EQ(camera.serial(), Camera3D::lastSerial());
    Camera3D second({kFixedOne, 2 * kFixedOne, 3 * kFixedOne});
    // The sum is an int, so the cast is needed after serial 65535: 65536 becomes 0, as in a 16-bit
    // counter.
    EXPECT_EQ(second.serial(), uint16_t(camera.serial() + 1));
    EXPECT_EQ(second.position().y, 2 * kFixedOne);
    EXPECT_EQ(camera.direction().z, -kFixedOne);

    camera.setDirty(false);
    camera.pitch(90 * kFixedOne);
    EXPECT_TRUE(camera.isDirty());
    EXPECT_NEAR(fromFixed(camera.direction().y), 1.0, 0.01);
    EXPECT_NEAR(fromFixed(camera.up().z), 1.0, 0.01);
    camera.reset();
    camera.yaw(90 * kFixedOne);
    EXPECT_NEAR(fromFixed(camera.direction().x), -1.0, 0.01);
    camera.reset();
    camera.roll(90 * kFixedOne);
    EXPECT_NEAR(fromFixed(camera.side().y), 1.0, 0.01);

    // These 300 turns run without a reset(), so small rounding errors in the axes could add up.
    for (int i = 0; i < 50; ++i) {
        camera.pitch(7 * kFixedOne);
        camera.yaw(-11 * kFixedOne);
        camera.roll(13 * kFixedOne);
        camera.rotateWorldX(5 * kFixedOne);
        camera.rotateWorldY(3 * kFixedOne);
        camera.rotateWorldZ(-2 * kFixedOne);
    }
    expectOrthonormal(camera);
}

TEST(Camera3DTest, MovesAlongItsOwnAndTheWorldAxes) {
    Camera3D camera;
    camera.pitch(90 * kFixedOne);  // looking up +y
    camera.moveForward(10 * kFixedOne);
    EXPECT_NEAR(fromFixed(camera.position().y), 10.0, 0.05);
    camera.moveRight(2 * kFixedOne);
    EXPECT_NEAR(fromFixed(camera.position().x), 2.0, 0.05);
    camera.translate(0, 0, kFixedOne);
    EXPECT_NEAR(fromFixed(camera.position().z), 1.0, 0.05);
    // The target lies one direction vector ahead of the position, so y is 10 + 1 = 11.
    const FixedVec3 target = camera.target();
    EXPECT_NEAR(fromFixed(target.y), 11.0, 0.05);
}

}  // namespace
}  // namespace korvel
