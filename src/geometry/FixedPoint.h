// 16.16 fixed-point numbers (value n / 65536) for the perspective map and the
// 3D renderer: conversions, reciprocal, division and reciprocal square root by
// seed tables and Newton steps, table sine and cosine, and 4 x 4 matrices laid
// out as OpenGL ES lays them out. The fine Q30 sine and cosine are fixedSin and
// fixedCos of WorldUnits.h.
#pragma once

#include "geometry/WorldUnits.h"

#include <array>
#include <cstdint>

namespace korvel {

using Fixed = int32_t;

inline constexpr Fixed kFixedOne = 0x10000;
// Stands for a value too large to hold (the reciprocal of 0).
inline constexpr Fixed kFixedTooLarge = 0x7FFFFFFF;

// Column-major 16.16 matrix (entry 4 x column + row; 12, 13, 14 hold the
// translation). identity is 1 while the matrix is known to be the identity.
struct FxMatrix {
    std::array<Fixed, 16> m{};
    uint8_t identity = 0;
};

// Product of two 16.16 numbers (64-bit product shifted right by 16).
inline Fixed fxMultiply(Fixed a, Fixed b) {
    return static_cast<Fixed>((static_cast<int64_t>(a) * b) >> 16);
}

Fixed floatToFixed(float x);
Fixed fxAbs(Fixed x);
// 1/x; kFixedTooLarge for 0 and for a magnitude too large to hold.
Fixed fxReciprocal(Fixed x);
Fixed fxDivide(Fixed a, Fixed b);
// 1/sqrt(x); kFixedTooLarge for 0 (and for a negative x, which has none).
Fixed fxInvSqrt(Fixed x);
// Scales the vector to length 1 and answers the factor 1/length.
Fixed fxNormalize3(std::array<Fixed, 3>& v);
// Divides x, y and z by w unless w is 1.0; w stays as it is.
void fxDivideByW(std::array<Fixed, 4>& v);
// Sine and cosine of an angle in 16.16 radians from the quarter-wave table.
Fixed fxSin(Fixed angle);
Fixed fxCos(Fixed angle);

void fxIdentityMatrix(FxMatrix& matrix);
void fxTranslationMatrix(FxMatrix& matrix, Fixed tx, Fixed ty, Fixed tz);
void fxScaleMatrix(FxMatrix& matrix, Fixed sx, Fixed sy, Fixed sz);
void fxOrthoMatrix(FxMatrix& matrix, Fixed left, Fixed right, Fixed bottom, Fixed top, Fixed near, Fixed far);
void fxFrustumMatrix(FxMatrix& matrix, Fixed left, Fixed right, Fixed bottom, Fixed top, Fixed near, Fixed far);
// Rotation by an angle in 16.16 degrees about the axis (x, y, z).
void fxRotationMatrix(FxMatrix& matrix, Fixed angleDegrees, Fixed x, Fixed y, Fixed z);
// Rotation about the z axis by the angle with sine s and cosine k.
void fxAxisRotationMatrix(FxMatrix& matrix, Fixed s, Fixed k);
// The inverse by Gauss-Jordan elimination; the identity when the source is
// singular. Source and result may be the same matrix.
void fxMatrixInverse(const FxMatrix& source, FxMatrix& result);
// The inverse transpose of the upper-left 3 x 3 part; with rescale, scaled so
// that the third column has length 1. A singular source gives the identity.
void fxNormalMatrix(const FxMatrix& source, FxMatrix& result, bool rescale);

}  // namespace korvel
