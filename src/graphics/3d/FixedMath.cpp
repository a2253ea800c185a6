/*
 * Computes sines, roots and vector operations on 16.16 integers, using doubles where a length
 * outgrows that range. Fixed sine and cosine turn radians into a fraction of a turn, which indexes
 * a quarter-wave table built on first use. The fixed rotations go through that table, while the
 * float and double overloads call the standard library.
 */
#include "graphics/3d/FixedMath.h"

#include <array>
#include <cmath>
#include <numbers>

namespace korvel {
namespace {

constexpr int64_t kTwoPi = 411774;

// Quarter wave in 1023 steps: entry i = floor(65535 · sin(i·π/2046)), the
// last entry held at 65534.
const std::array<uint16_t, 1024>& sineTable() {
    static const std::array<uint16_t, 1024> table = [] {
        std::array<uint16_t, 1024> t{};
        for (int i = 0; i < 1023; ++i) {
            t[std::size_t(i)] = uint16_t(std::floor(65535.0 * std::sin(i * std::numbers::pi / 2046.0)));
        }
        t[1023] = 65534;
        return t;
    }();
    return table;
}

// Angle in 1/65536 turns from radians, with negative angles wrapped first.
uint32_t turns(Fixed x) {
    int64_t a = x;
    if (a < 0) {
        // Adds the fewest whole turns that make the angle non-negative: -1 becomes 411773 and
        // -411774 becomes 0.
        a += kTwoPi * ((-a - 1) / kTwoPi + 1);
    }
    // 10430 is 65536 / 2π truncated, so a full turn is close to 2^32 before the shift. Overflow of
    // the unsigned product only drops whole turns.
    return ((uint32_t(a) * 10430u) >> 16) & 0xFFFFu;
}

Fixed tableWave(uint32_t t) {
    // The low ten bits index the quarter, 0x400 reads it backwards and 0x800 negates. 90 degrees
    // is 102870 in radians, 16371 turn units and step 1023, hence 65534.
    const uint32_t k = (t & 0xFFFFu) >> 4;
    const uint32_t q = k & 0x3FFu;
    const Fixed value = (k & 0x400u) ? sineTable()[1023 - q] : sineTable()[q];
    return (k & 0x800u) ? -value : value;
}

template <typename Vec, typename T>
void rotatePair(T& a, T& b, double radians) {
    const T c = T(std::cos(radians));
    const T s = T(std::sin(radians));
    const T na = a * c - b * s;
    b = a * s + b * c;
    a = na;
}

void rotatePairFixed(Fixed& a, Fixed& b, Fixed degrees) {
    const Fixed r = degreesToRadians(degrees);
    const Fixed c = fixedCos(r);
    const Fixed s = fixedSin(r);
    // Kept aside because the new b still needs the old a.
    const Fixed na = fixedMul(a, c) - fixedMul(b, s);
    b = fixedMul(a, s) + fixedMul(b, c);
    a = na;
}

constexpr double kDegree = std::numbers::pi / 180.0;

}  // namespace

Fixed fixedSin(Fixed x) {
    return tableWave(turns(x));
}

Fixed fixedCos(Fixed x) {
    return tableWave(turns(x) + 16384u);
}

Fixed fixedSqrt(Fixed x) {
    if (x <= 0) {
        return 0;
    }
    // Starts from the mean of x and 1.0, then averages g and x / g: 4.0 starts at 2.5 and goes to
    // about 2.05.
    Fixed g = Fixed((int64_t(x) + 65536) >> 1);
    for (int i = 0; i < 6 && g != 0; ++i) {
        g = Fixed((int64_t(fixedDiv(x, g)) + g) >> 1);
    }
    return g;
}

void normalize(FixedVec3& v) {
    const int64_t sum = ((int64_t(v.x) * v.x) >> 16) + ((int64_t(v.y) * v.y) >> 16) + ((int64_t(v.z) * v.z) >> 16);
    // A length of 200 sums to 2621440000, too large for a Fixed, so the double branch takes the
    // root and gets 13107200.
    const double len = sum <= INT32_MAX ? double(fixedSqrt(Fixed(sum))) : std::sqrt(double(sum) * 65536.0);
    // Also met when every component is below 256 in size, as each square then shifts to 0.
    if (len == 0) {
        return;
    }
    const double scale = 65536.0 / len;
    v.x = Fixed(v.x * scale);
    v.y = Fixed(v.y * scale);
    v.z = Fixed(v.z * scale);
}

void cross(const FixedVec3& a, const FixedVec3& b, FixedVec3& out) {
    // Built in a temporary so that out may be a or b itself.
    const FixedVec3 r{fixedMul(a.y, b.z) - fixedMul(a.z, b.y), fixedMul(a.z, b.x) - fixedMul(a.x, b.z),
                      fixedMul(a.x, b.y) - fixedMul(a.y, b.x)};
    out = r;
}

Fixed dot(const FixedVec3& a, const FixedVec3& b) {
    return Fixed(((int64_t(a.x) * b.x) + (int64_t(a.y) * b.y) + (int64_t(a.z) * b.z)) >> 16);
}

FixedVec3 operator+(const FixedVec3& a, const FixedVec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
FixedVec3 operator-(const FixedVec3& a, const FixedVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
FixedVec3 operator-(const FixedVec3& a) {
    return {-a.x, -a.y, -a.z};
}
FixedVec3 operator*(const FixedVec3& a, Fixed s) {
    return {fixedMul(a.x, s), fixedMul(a.y, s), fixedMul(a.z, s)};
}

void rotateVectorX(FixedVec3& v, Fixed degrees) {
    rotatePairFixed(v.y, v.z, degrees);
}
void rotateVectorY(FixedVec3& v, Fixed degrees) {
    // The order z, x makes a positive angle turn z towards x, in cycle with the other two axes.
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
