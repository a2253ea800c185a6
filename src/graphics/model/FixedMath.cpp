/*
 * Implements the vector arithmetic of the 3D code on 16.16 numbers, plus rotations that also exist
 * for float and double vectors. Component sums go through two wrapping helpers, while products are
 * either fxMultiply results or 64-bit intermediates shifted back by 16. All rotations reduce to
 * turning one pair of components, with the axis deciding which pair and in which order.
 */
#include "graphics/model/FixedMath.h"

#include <cmath>
#include <numbers>

namespace korvel {
namespace {

// Fixed-point sums wrap like the device's 32-bit registers; model data can
// hold any value, so the wrap is done in unsigned arithmetic, which is
// defined for every input.
Fixed wrapAdd(Fixed a, Fixed b) {
    return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
Fixed wrapSub(Fixed a, Fixed b) {
    return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

template <typename Vec, typename T>
void rotatePair(T& a, T& b, double radians) {
    const T c = T(std::cos(radians));
    const T s = T(std::sin(radians));
    // The new a is held back because the next line still needs the old one. A quarter turn takes
    // (1, 0) to (0, 1), so positive angles turn a towards b.
    const T na = a * c - b * s;
    b = a * s + b * c;
    a = na;
}

void rotatePairFixed(Fixed& a, Fixed& b, Fixed degrees) {
    const Fixed r = degreesToRadians(degrees);
    const Fixed c = fxCos(r);
    const Fixed s = fxSin(r);
    const Fixed na = fxMultiply(a, c) - fxMultiply(b, s);
    b = fxMultiply(a, s) + fxMultiply(b, c);
    a = na;
}

constexpr double kDegree = std::numbers::pi / 180.0;

}  // namespace

// Starts from (x + 1) / 2, which is never below the root, and averages g with x / g. For 4.0 the
// guesses run 2.5, 2.05 and on towards 2. The sums are 64-bit because x + 65536 can exceed 32
// bits.
Fixed fixedSqrt(Fixed x) {
    if (x <= 0) {
        return 0;
    }
    Fixed g = Fixed((int64_t(x) + 65536) >> 1);
    for (int i = 0; i < 6 && g != 0; ++i) {
        g = Fixed((int64_t(fixedDiv(x, g)) + g) >> 1);
    }
    return g;
}

void normalize(FixedVec3& v) {
    const int64_t sum = ((int64_t(v.x) * v.x) >> 16) + ((int64_t(v.y) * v.y) >> 16) + ((int64_t(v.z) * v.z) >> 16);
    // From 32768 square units up, the sum no longer fits a Fixed and the length is taken in
    // double. The factor 65536 keeps the result in 16.16: for length 200 the sum is 40000 * 65536,
    // and the root of that times 65536 is 200 * 65536.
    const double len = sum <= INT32_MAX ? double(fixedSqrt(Fixed(sum))) : std::sqrt(double(sum) * 65536.0);
    // Also reached by tiny vectors: a component below 256 raw units squares to less than 65536 and
    // is shifted away to 0.
    if (len == 0) {
        return;
    }
    const double scale = 65536.0 / len;
    v.x = Fixed(v.x * scale);
    v.y = Fixed(v.y * scale);
    v.z = Fixed(v.z * scale);
}

// The result is completed in r before out is written, so out may be the same vector as a or b.
void cross(const FixedVec3& a, const FixedVec3& b, FixedVec3& out) {
    const FixedVec3 r{wrapSub(fxMultiply(a.y, b.z), fxMultiply(a.z, b.y)),
                      wrapSub(fxMultiply(a.z, b.x), fxMultiply(a.x, b.z)),
                      wrapSub(fxMultiply(a.x, b.y), fxMultiply(a.y, b.x))};
    out = r;
}

// Adds the full products and shifts once, so fractions are not dropped term by term.
Fixed dot(const FixedVec3& a, const FixedVec3& b) {
    return Fixed(((int64_t(a.x) * b.x) + (int64_t(a.y) * b.y) + (int64_t(a.z) * b.z)) >> 16);
}

FixedVec3 operator+(const FixedVec3& a, const FixedVec3& b) {
    return {wrapAdd(a.x, b.x), wrapAdd(a.y, b.y), wrapAdd(a.z, b.z)};
}
FixedVec3 operator-(const FixedVec3& a, const FixedVec3& b) {
    return {wrapSub(a.x, b.x), wrapSub(a.y, b.y), wrapSub(a.z, b.z)};
}
// The most negative value has no positive counterpart and wraps back to itself.
FixedVec3 operator-(const FixedVec3& a) {
    return {wrapSub(0, a.x), wrapSub(0, a.y), wrapSub(0, a.z)};
}
FixedVec3 operator*(const FixedVec3& a, Fixed s) {
    return {fxMultiply(a.x, s), fxMultiply(a.y, s), fxMultiply(a.z, s)};
}

// The pairs follow the cycle x, y, z: about X, y turns towards z; about Y, z towards x; about Z, x
// towards y. Swapping the two arguments would reverse the direction.
void rotateVectorX(FixedVec3& v, Fixed degrees) {
    rotatePairFixed(v.y, v.z, degrees);
}
void rotateVectorY(FixedVec3& v, Fixed degrees) {
    rotatePairFixed(v.z, v.x, degrees);
}
void rotateVectorZ(FixedVec3& v, Fixed degrees) {
    rotatePairFixed(v.x, v.y, degrees);
}
void rotateVectorX(FloatVec3& v, float degrees) {
    rotatePair<FloatVec3>(v.y, v.z, degrees * kDegree);
}
void rotateVectorY(FloatVec3& v, float degrees) {
    rotatePair<FloatVec3>(v.z, v.x, degrees * kDegree);
}
void rotateVectorZ(FloatVec3& v, float degrees) {
    rotatePair<FloatVec3>(v.x, v.y, degrees * kDegree);
}
void rotateVectorX(DoubleVec3& v, double degrees) {
    rotatePair<DoubleVec3>(v.y, v.z, degrees * kDegree);
}
void rotateVectorY(DoubleVec3& v, double degrees) {
    rotatePair<DoubleVec3>(v.z, v.x, degrees * kDegree);
}
void rotateVectorZ(DoubleVec3& v, double degrees) {
    rotatePair<DoubleVec3>(v.x, v.y, degrees * kDegree);
}

}  // namespace korvel
