// Signed 16.16 fixed-point helpers of the 3D code (1.0 = 65536), the form the
// GL fixed-point entry points take directly.
#pragma once

#include <cstdint>

namespace korvel {

using Fixed = int32_t;

constexpr Fixed kFixedOne = 65536;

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

// (64-bit a·b) >> 16, truncated to 32 bits.
constexpr Fixed fixedMul(Fixed a, Fixed b) {
    return Fixed((int64_t(a) * b) >> 16);
}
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

// Sine and cosine of an angle in radians (16.16) from the quarter-wave table.
Fixed fixedSin(Fixed x);
Fixed fixedCos(Fixed x);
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
