#include "geometry/FixedPoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvel {
namespace {

// 0x18000 is 98304, and 98304 / 65536 gives 1.5.
double toDouble(Fixed f) {
    return f / 65536.0;
}

// Rounds to the nearest step: 0.001 is 65.536 steps and is stored as 66. The value has to lie
// within the range of Fixed, as nothing is clamped here.
Fixed fromDouble(double d) {
    return static_cast<Fixed>(std::lround(d * 65536.0));
}

// Product of two column-major matrices in double, as a check on the fixed form.
void expectIdentityProduct(const FxMatrix& a, const FxMatrix& b, double tolerance) {
    // The entry at row r, column c sums row r of a against column c of b, so a steps by 4 and b by
    // 1.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += toDouble(a.m[4 * k + r]) * toDouble(b.m[4 * c + k]);
            }
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, tolerance) << r << "," << c;
        }
    }
}

TEST(FixedPoint, FloatToFixed) {
    // 32767.5 would be 0x7FFF8000, yet the largest value is expected: clamping begins before the
    // end of the range. NaN becomes 0.
    EXPECT_EQ(floatToFixed(32767.5f), 0x7FFFFFFF);
    EXPECT_EQ(floatToFixed(-32768.0f), static_cast<Fixed>(0x80000000u));
    EXPECT_EQ(floatToFixed(1.5f), 0x18000);
    EXPECT_EQ(floatToFixed(-0.75f), -49152);
    EXPECT_EQ(floatToFixed(NAN), 0);
    EXPECT_EQ(fxAbs(-5), 5);
    EXPECT_EQ(fxAbs(7), 7);
}

TEST(FixedPoint, ReciprocalAndDivision) {
    EXPECT_NEAR(fxReciprocal(0x10000), 0x10000, 2);
    EXPECT_NEAR(fxReciprocal(0x20000), 0x8000, 2);
    EXPECT_NEAR(fxReciprocal(-0x10000), -0x10000, 2);
    EXPECT_EQ(fxReciprocal(0), 0x7FFFFFFF);
    // A reciprocal too large to hold saturates instead of wrapping.
    EXPECT_EQ(fxReciprocal(1), 0x7FFFFFFF);
    // The negative limit mirrors the positive one, so it is one above the smallest 32-bit value.
    EXPECT_EQ(fxReciprocal(-1), -0x7FFFFFFF);
    for (double v : {0.001, 0.3, 1.7, 3.0, 10.0, 123.456, 30000.0, -7.25}) {
        // The exact value is taken from the rounded input, so the error of fromDouble is not
        // charged to the reciprocal. The absolute part of the tolerance, 2e-5, is a little over
        // one step of 1/65536. Small results need it: 1/30000 is only about 2.2 steps, so rounding
        // to whole steps alone exceeds the relative part.
        double exact = 1.0 / toDouble(fromDouble(v));
        EXPECT_NEAR(toDouble(fxReciprocal(fromDouble(v))), exact, std::fabs(exact) * 2e-3 + 2e-5) << v;
    }
    EXPECT_NEAR(toDouble(fxDivide(fromDouble(10.0), fromDouble(4.0))), 2.5, 1e-3);
    EXPECT_NEAR(toDouble(fxDivide(fromDouble(-9.0), fromDouble(3.0))), -3.0, 1e-3);
    // A divisor of 2^24 (256.0) or more takes the pre-shifted path.
    EXPECT_NEAR(toDouble(fxDivide(fromDouble(20000.0), fromDouble(400.0))), 50.0, 0.1);
    // 400.0 is stored as 26214400, above 2^24 = 16777216. The tolerance is a hundred times wider
    // than for the small divisors.
    EXPECT_NEAR(toDouble(fxDivide(fromDouble(20000.0), fromDouble(-400.0))), -50.0, 0.1);
}

TEST(FixedPoint, InverseSquareRoot) {
    EXPECT_NEAR(fxInvSqrt(0x40000), 0x8000, 2);
    EXPECT_EQ(fxInvSqrt(0x10000), 0x10000);
    // Zero and negative input have no real result and give the largest value.
    EXPECT_EQ(fxInvSqrt(0), 0x7FFFFFFF);
    EXPECT_EQ(fxInvSqrt(-0x10000), 0x7FFFFFFF);
    for (double v : {0.0001, 0.02, 0.5, 1.5, 2.0, 3.0, 17.0, 1000.0, 32000.0}) {
        double exact = 1.0 / std::sqrt(toDouble(fromDouble(v)));
        EXPECT_NEAR(toDouble(fxInvSqrt(fromDouble(v))), exact, exact * 2e-3 + 3e-5) << v;
    }
    // The vector (3, 0, 4) has length 5: the call returns 1/5 = 0.2 and scales the vector in place
    // to (0.6, 0, 0.8).
    std::array<Fixed, 3> v = {fromDouble(3.0), fromDouble(0.0), fromDouble(4.0)};
    EXPECT_NEAR(toDouble(fxNormalize3(v)), 0.2, 1e-3);
    EXPECT_NEAR(toDouble(v[0]), 0.6, 1e-3);
    EXPECT_NEAR(toDouble(v[2]), 0.8, 1e-3);
    std::array<Fixed, 4> h = {fromDouble(2.0), fromDouble(4.0), fromDouble(-6.0), fromDouble(2.0)};
    // The first three entries are divided by the fourth, -6 / 2 = -3, and the fourth keeps its
    // value.
    fxDivideByW(h);
    EXPECT_NEAR(toDouble(h[0]), 1.0, 1e-3);
    EXPECT_NEAR(toDouble(h[2]), -3.0, 1e-3);
    EXPECT_EQ(h[3], fromDouble(2.0));
}

TEST(FixedPoint, TableSineAndCosine) {
    EXPECT_EQ(fxSin(0), 0);
    // The table peaks at 65534, two steps below 1.0, so code must not expect an exact 65536. The
    // angle 102943 is pi/2 in radians times 65536, cut to a whole number.
    EXPECT_EQ(fxCos(0), 65534);
    EXPECT_EQ(fxSin(102943), 65534);
    EXPECT_EQ(fxSin(-102943), -65534);
    // Negative angles and -20.0, more than three turns, check the reduction to one turn.
    for (double a : {0.3, 1.0, 2.5, 3.3, 4.4, 6.0, -1.2, -20.0}) {
        EXPECT_NEAR(toDouble(fxSin(fromDouble(a))), std::sin(a), 4e-3) << a;
        EXPECT_NEAR(toDouble(fxCos(fromDouble(a))), std::cos(a), 4e-3) << a;
    }
    // This cosine has another scale, with 1.0 as 1 << 30, so its results cannot be mixed with
    // those of fxCos.
    EXPECT_EQ(fixedCos(0), 1 << 30);
    EXPECT_EQ(fixedSin(184321), 0);
}

TEST(FixedPoint, SimpleMatrices) {
    FxMatrix m;
    fxIdentityMatrix(m);
    EXPECT_EQ(m.identity, 1);
    // The small raw numbers only show which entry each argument lands in. One matrix is reused
    // throughout, so each call must also clear what the last one left: the flag here, entry 12
    // after the scale.
    fxTranslationMatrix(m, 1, 2, 3);
    EXPECT_EQ(m.identity, 0);
    EXPECT_EQ(m.m[12], 1);
    EXPECT_EQ(m.m[14], 3);
    EXPECT_EQ(m.m[15], kFixedOne);
    fxScaleMatrix(m, 4, 5, 6);
    EXPECT_EQ(m.m[5], 5);
    EXPECT_EQ(m.m[12], 0);
    // The sine comes first and the cosine second; entry 4 takes the negated sine.
    fxAxisRotationMatrix(m, 7, 8);
    EXPECT_EQ(m.m[1], 7);
    EXPECT_EQ(m.m[4], -7);
    EXPECT_EQ(m.m[5], 8);
}

TEST(FixedPoint, ProjectionMatrices) {
    FxMatrix m;
    // Width and height are both 4, so entries 0 and 5 are 2/4. Entry 13 is -(3 + -1)/4 = -0.5, and
    // entry 14 is -(5 + 1)/(5 - 1) = -1.5.
    fxOrthoMatrix(m, fromDouble(-2), fromDouble(2), fromDouble(-1), fromDouble(3), fromDouble(1), fromDouble(5));
    EXPECT_NEAR(toDouble(m.m[0]), 0.5, 1e-3);
    EXPECT_NEAR(toDouble(m.m[12]), 0.0, 1e-3);
    EXPECT_NEAR(toDouble(m.m[5]), 0.5, 1e-3);
    EXPECT_NEAR(toDouble(m.m[13]), -0.5, 1e-3);
    EXPECT_NEAR(toDouble(m.m[10]), -0.5, 1e-3);
    EXPECT_NEAR(toDouble(m.m[14]), -1.5, 1e-3);
    EXPECT_EQ(m.m[15], kFixedOne);
    // Equal left and right leave entries 0 and 12 at 0.
    fxOrthoMatrix(m, fromDouble(1), fromDouble(1), fromDouble(-1), fromDouble(1), fromDouble(1), fromDouble(5));
    EXPECT_EQ(m.m[0], 0);
    EXPECT_EQ(m.m[12], 0);

    // With near 1 and far 10, entry 10 is -(10 + 1)/9 and entry 14 is -2 * 10 * 1/9. Entry 11 at
    // -1 with entry 15 at 0 makes w equal to -z for the later division.
    fxFrustumMatrix(m, fromDouble(-1), fromDouble(1), fromDouble(-1), fromDouble(1), fromDouble(1), fromDouble(10));
    EXPECT_NEAR(toDouble(m.m[0]), 1.0, 1e-3);
    EXPECT_NEAR(toDouble(m.m[5]), 1.0, 1e-3);
    EXPECT_NEAR(toDouble(m.m[10]), -11.0 / 9.0, 1e-3);
    EXPECT_NEAR(toDouble(m.m[14]), -20.0 / 9.0, 2e-3);
    EXPECT_EQ(m.m[11], -kFixedOne);
    EXPECT_EQ(m.m[15], 0);
}

TEST(FixedPoint, RotationMatrix) {
    FxMatrix m;
    // The angle is in degrees. The axis has length 2, so the results hold only if it is normalised
    // first.
    fxRotationMatrix(m, fromDouble(90), 0, 0, fromDouble(2));
    // About z by 90 degrees: x goes to y.
    EXPECT_NEAR(toDouble(m.m[0]), 0.0, 2e-3);
    EXPECT_NEAR(toDouble(m.m[1]), 1.0, 2e-3);
    EXPECT_NEAR(toDouble(m.m[4]), -1.0, 2e-3);
    EXPECT_NEAR(toDouble(m.m[10]), 1.0, 2e-3);
    EXPECT_EQ(m.m[15], kFixedOne);
    fxRotationMatrix(m, fromDouble(30), fromDouble(1), 0, 0);
    EXPECT_NEAR(toDouble(m.m[5]), std::cos(M_PI / 6), 3e-3);
    EXPECT_NEAR(toDouble(m.m[6]), std::sin(M_PI / 6), 3e-3);
    EXPECT_NEAR(toDouble(m.m[9]), -std::sin(M_PI / 6), 3e-3);
}

TEST(FixedPoint, MatrixInverse) {
    FxMatrix rotation, translation, source, inverse;
    fxRotationMatrix(rotation, fromDouble(40), fromDouble(1), fromDouble(2), fromDouble(3));
    fxTranslationMatrix(translation, fromDouble(3), fromDouble(-2), fromDouble(5));
    // source = translation x rotation, built in double to keep the check independent.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += toDouble(translation.m[4 * k + r]) * toDouble(rotation.m[4 * c + k]);
            }
            source.m[4 * c + r] = fromDouble(sum);
        }
    }
    // A transposed rotation would no longer do as the inverse, so this forces a general inversion.
    source.m[0] = fromDouble(2.0 * toDouble(source.m[0]));  // not orthonormal any more
    fxMatrixInverse(source, inverse);
    expectIdentityProduct(source, inverse, 5e-3);
    // In place works too.
    FxMatrix copy = source;
    fxMatrixInverse(copy, copy);
    // Exact equality shows that no source entry is overwritten before its last use.
    EXPECT_EQ(copy.m, inverse.m);

    // A zero column makes the matrix singular: the result is the identity.
    FxMatrix singular = source;
    for (int r = 0; r < 4; ++r) singular.m[4 + r] = 0;
    fxMatrixInverse(singular, inverse);
    FxMatrix identity;
    fxIdentityMatrix(identity);
    EXPECT_EQ(inverse.m, identity.m);
    EXPECT_EQ(inverse.identity, 1);
}

TEST(FixedPoint, NormalMatrix) {
    FxMatrix scale, normal;
    fxScaleMatrix(scale, fromDouble(2), fromDouble(4), fromDouble(0.5));
    // Normals take the inverse transpose of the upper 3x3 part, which turns the scales 2, 4 and
    // 0.5 into 0.5, 0.25 and 2.
    fxNormalMatrix(scale, normal, false);
    EXPECT_NEAR(toDouble(normal.m[0]), 0.5, 1e-3);
    EXPECT_NEAR(toDouble(normal.m[5]), 0.25, 1e-3);
    EXPECT_NEAR(toDouble(normal.m[10]), 2.0, 1e-3);
    EXPECT_EQ(normal.m[15], kFixedOne);
    EXPECT_EQ(normal.identity, 0);
    // With true the result is rescaled as a whole: 2.0 becomes 1.0, and the same factor takes 0.5
    // to 0.25.
    fxNormalMatrix(scale, normal, true);
    EXPECT_NEAR(toDouble(normal.m[10]), 1.0, 2e-3);
    EXPECT_NEAR(toDouble(normal.m[0]), 0.25, 2e-3);

    // A rotation is its own normal matrix.
    FxMatrix rotation;
    fxRotationMatrix(rotation, fromDouble(25), fromDouble(1), fromDouble(1), 0);
    fxNormalMatrix(rotation, normal, false);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
        EXPECT_NEAR(toDouble(normal.m[i]), toDouble(rotation.m[i]), 3e-3) << i;
    }

    FxMatrix singular;
    // A zero scale on y leaves nothing to invert, and the result falls back to the identity.
    fxScaleMatrix(singular, fromDouble(2), 0, fromDouble(1));
    fxNormalMatrix(singular, normal, true);
    EXPECT_EQ(normal.identity, 1);
    EXPECT_EQ(normal.m[0], kFixedOne);
}

}  // namespace
}  // namespace korvel
