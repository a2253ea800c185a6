// Vectors and helpers of the 3D code over the 16.16 numbers of
// geometry/FixedPoint.h (products, table sine and cosine come from there).
#pragma once

#include "geometry/FixedPoint.h"

#include <cstdint>

namespace korvel {

struct FixedVec3 {
    Fixed x = 0;
    Fixed y = 0;
    Fixed z = 0;
};

struct FloatVec3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

struct DoubleVec3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

// (a << 16) / b in 64 bits, truncated; 0 for b = 0 instead of a trap.
constexpr Fixed fixedDiv(Fixed a, Fixed b) {
    return b == 0 ? 0 : Fixed((int64_t(a) * 65536) / b);
}
constexpr Fixed toFixed(double v) {
    return Fixed(v * 65536.0);
}
constexpr double fromFixed(Fixed v) {
    return v / 65536.0;
}

// Degrees in 16.16 to radians in 16.16.
constexpr Fixed degreesToRadians(Fixed degrees) {
    return Fixed((int64_t(degrees) * 1143) >> 16);
}

// Newton square root of a 16.16 value (six steps); 0 for x <= 0.
Fixed fixedSqrt(Fixed x);

// Scales v to unit length; a zero vector is left unchanged. The squares are
// summed in 64 bits, so vectors far longer than 181 units stay correct.
void normalize(FixedVec3& v);
void cross(const FixedVec3& a, const FixedVec3& b, FixedVec3& out);
Fixed dot(const FixedVec3& a, const FixedVec3& b);

FixedVec3 operator+(const FixedVec3& a, const FixedVec3& b);
FixedVec3 operator-(const FixedVec3& a, const FixedVec3& b);
FixedVec3 operator-(const FixedVec3& a);
// Component-wise fixed product with a scalar.
FixedVec3 operator*(const FixedVec3& a, Fixed s);

// Rotations about the world axes; the fixed form takes 16.16 degrees.
void rotateVectorX(FixedVec3& v, Fixed degrees);
void rotateVectorY(FixedVec3& v, Fixed degrees);
void rotateVectorZ(FixedVec3& v, Fixed degrees);
void rotateVectorX(FloatVec3& v, float degrees);
void rotateVectorY(FloatVec3& v, float degrees);
void rotateVectorZ(FloatVec3& v, float degrees);
void rotateVectorX(DoubleVec3& v, double degrees);
void rotateVectorY(DoubleVec3& v, double degrees);
void rotateVectorZ(DoubleVec3& v, double degrees);

}  // namespace korvel
