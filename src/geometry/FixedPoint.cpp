/*
 * Does 16.16 arithmetic: reciprocals and inverse square roots start from small seed tables and are
 * refined by Newton steps, sine and cosine read one quarter-wave table, and the matrix functions
 * build on these. Wide intermediate results stay in 64 bits until saturate narrows them. Each
 * matrix builder sets or clears the identity flag along with the entries, and the inverse and
 * normal matrix finish reading the source before they write the result.
 */
#include "geometry/FixedPoint.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace korvel {

namespace {

constexpr uint16_t kReciprocalSeeds[8] = {32768, 29127, 26214, 23831, 21845, 20164, 18724, 17476};
constexpr uint16_t kInvSqrtSeeds[8] = {46340, 43690, 41448, 39519, 37837, 36352, 35030, 33842};
constexpr int64_t kHalfSqrt2 = 46340;  // 1/sqrt(2) in 16.16
constexpr Fixed kTwoPi = 411774;

// About 65535 x sin(i x 90 / 1023 degrees), at most 65534.
const std::array<uint16_t, 1024>& quarterSine() {
    static const std::array<uint16_t, 1024> table = [] {
        std::array<uint16_t, 1024> t{};
        for (int i = 0; i < 1024; ++i) {
            double value = 65535.0 * std::sin(i * (M_PI / 2) / 1023.0);
            // The cap turns the last entry, 65535, into 65534.
            t[i] = static_cast<uint16_t>(std::min(value, 65534.0));
        }
        return t;
    }();
    return table;
}

int64_t multiply64(int64_t a, int64_t b) {
    return (a * b) >> 16;
}

// The lower bound is -0x7FFFFFFF, not the smallest int32_t, so a clamped result can be negated
// without overflow.
Fixed saturate(int64_t value) {
    return static_cast<Fixed>(std::clamp<int64_t>(value, -kFixedTooLarge, kFixedTooLarge));
}

// The three bits below the leading one of a (a > 0), z its leading zeros.
int seedIndex(uint32_t a, int z) {
    // For 1.5 (0x18000) z is 15 and the shift 13, leaving binary 1100 and so index 4. Values below
    // 8 are shifted left instead.
    int shift = 28 - z;
    uint32_t bits = shift >= 0 ? a >> shift : a << -shift;
    return static_cast<int>(bits & 7);
}

int64_t shiftSigned(int64_t value, int left) {
    return left >= 0 ? value << left : value >> -left;
}

// 1/|difference| in the projection matrices, 0 when the difference is 0.
Fixed reciprocalOrZero(Fixed difference) {
    return difference == 0 ? 0 : fxReciprocal(difference);
}

void clearMatrix(FxMatrix& matrix) {
    matrix.m.fill(0);
    matrix.identity = 0;
}

}  // namespace

Fixed floatToFixed(float x) {
    // The bounds come first because casting an out-of-range float is undefined. NaN fails both
    // comparisons and is caught by the third test.
    if (x >= 32767.5f) return kFixedTooLarge;
    if (x <= -32768.0f) return static_cast<Fixed>(0x80000000u);
    if (std::isnan(x)) return 0;
    return static_cast<Fixed>(x * 65536.0f);
}

Fixed fxAbs(Fixed x) {
    return x < 0 ? static_cast<Fixed>(0u - static_cast<uint32_t>(x)) : x;
}

Fixed fxReciprocal(Fixed x) {
    if (x == 0) {
        return kFixedTooLarge;
    }
    uint32_t a = x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
    int z = std::countl_zero(a);
    // The seed is scaled by the position of the leading bit: for 1.5 it is 21845 x 4 shifted right
    // by 1, 43690, already about 0.6667.
    int64_t y = shiftSigned(int64_t{kReciprocalSeeds[seedIndex(a, z)]} * 4, z - 16);
    for (int step = 0; step < 2; ++step) {
        // Newton step y(2 - ay), which roughly doubles the correct bits without dividing.
        y = multiply64(y, 2 * kFixedOne - multiply64(a, y));
    }
    return saturate(x < 0 ? -y : y);
}

Fixed fxDivide(Fixed a, Fixed b) {
    uint32_t top = static_cast<uint32_t>(b) >> 24;
    // A divisor beyond about 256 in magnitude has a reciprocal with few significant bits, so both
    // operands are first divided by 256: 1024 / 512 becomes 4 x 1/2.
    if (top != 0x00 && top != 0xFF) {
        return fxMultiply(a >> 8, fxReciprocal(b >> 8));
    }
    return fxMultiply(a, fxReciprocal(b));
}

Fixed fxInvSqrt(Fixed x) {
    if (x <= 0) {
        return kFixedTooLarge;
    }
    // Gives exactly 1, so fxNormalize3 leaves a vector of squared length 1.0 unchanged.
    if (x == kFixedOne) {
        return kFixedOne;
    }
    uint32_t a = static_cast<uint32_t>(x);
    int z = std::countl_zero(a);
    // x lies in [2^(e-1), 2^e) as a 16.16 number; the seeds are 1/sqrt of the
    // mantissa scaled for that half-open range.
    int exponent = 16 - z;
    int64_t y = int64_t{kInvSqrtSeeds[seedIndex(a, z)]} * 2;
    // Only whole powers of two can be shifted, so an odd exponent first puts a factor 1/sqrt(2)
    // into y. For 4.0 the exponent is 3: 92680 becomes 65533, and the shift by 1 gives 32766,
    // about 0.5.
    if (exponent & 1) {
        y = (y * kHalfSqrt2) >> 16;
    }
    y = shiftSigned(y, -(exponent >> 1));
    for (int step = 0; step < 3; ++step) {
        y = multiply64(y / 2, 3 * kFixedOne - multiply64(multiply64(x, y), y));
    }
    return saturate(y);
}

// A zero vector stays zero, and the answer is then kFixedTooLarge.
Fixed fxNormalize3(std::array<Fixed, 3>& v) {
    int64_t squared = 0;
    for (Fixed c : v) {
        squared += multiply64(c, c);
    }
    Fixed scale = fxInvSqrt(saturate(squared));
    for (Fixed& c : v) {
        c = fxMultiply(c, scale);
    }
    return scale;
}

void fxDivideByW(std::array<Fixed, 4>& v) {
    if (v[3] == kFixedOne) {
        return;
    }
    Fixed r = fxReciprocal(v[3]);
    for (int i = 0; i < 3; ++i) {
        v[i] = fxMultiply(v[i], r);
    }
}

Fixed fxSin(Fixed angle) {
    while (angle < 0) {
        angle += kTwoPi;
    }
    // One turn, 411774 x 10430, is about 2^32, so the unsigned product wraps at whole turns. Bit
    // 31 is the sign, bit 30 marks a mirrored quarter and the next ten bits are the index: pi/6
    // (34314) gives index 341 and the value 32767, about 0.5.
    uint32_t t = static_cast<uint32_t>(angle) * 10430u;
    uint32_t i = (t >> 20) & 1023;
    Fixed value = quarterSine()[(t & 0x40000000u) ? 1023 - i : i];
    return (t & 0x80000000u) ? -value : value;
}

Fixed fxCos(Fixed angle) {
    while (angle < 0) {
        angle += kTwoPi;
    }
    uint32_t t = static_cast<uint32_t>(angle) * 10430u;
    // Adding 16384, a quarter of 65536, turns the sine lookup into a cosine. Angle 0 lands on the
    // mirrored end of the table and gives 65534, slightly under kFixedOne.
    uint32_t u = ((t >> 16) + 16384) & 0xFFFF;
    uint32_t i = (u >> 4) & 1023;
    Fixed value = quarterSine()[(u & 0x4000) ? 1023 - i : i];
    return (u & 0x8000) ? -value : value;
}

void fxIdentityMatrix(FxMatrix& matrix) {
    clearMatrix(matrix);
    matrix.m[0] = matrix.m[5] = matrix.m[10] = matrix.m[15] = kFixedOne;
    matrix.identity = 1;
}

void fxTranslationMatrix(FxMatrix& matrix, Fixed tx, Fixed ty, Fixed tz) {
    fxIdentityMatrix(matrix);
    matrix.m[12] = tx;
    matrix.m[13] = ty;
    matrix.m[14] = tz;
    // Cleared even for zero offsets: the flag may be 0 on an identity matrix but must not be 1 on
    // another.
    matrix.identity = 0;
}

void fxScaleMatrix(FxMatrix& matrix, Fixed sx, Fixed sy, Fixed sz) {
    fxIdentityMatrix(matrix);
    matrix.m[0] = sx;
    matrix.m[5] = sy;
    matrix.m[10] = sz;
    matrix.identity = 0;
}

void fxOrthoMatrix(FxMatrix& matrix, Fixed left, Fixed right, Fixed bottom, Fixed top, Fixed near, Fixed far) {
    clearMatrix(matrix);
    Fixed rx = reciprocalOrZero(right - left);
    Fixed ry = reciprocalOrZero(top - bottom);
    Fixed rz = reciprocalOrZero(far - near);
    // Doubled in 64 bits, as the reciprocal of a tiny range can be kFixedTooLarge. With left 0 and
    // right 4, rx is 0.25, entry 0 is 0.5 and entry 12 is -1, so 0 to 4 maps to -1 to 1.
    matrix.m[0] = saturate(int64_t{2} * rx);
    matrix.m[12] = -fxMultiply(right + left, rx);
    matrix.m[5] = saturate(int64_t{2} * ry);
    matrix.m[13] = -fxMultiply(top + bottom, ry);
    matrix.m[10] = saturate(int64_t{-2} * rz);
    matrix.m[14] = -fxMultiply(far + near, rz);
    matrix.m[15] = kFixedOne;
}

void fxFrustumMatrix(FxMatrix& matrix, Fixed left, Fixed right, Fixed bottom, Fixed top, Fixed near, Fixed far) {
    clearMatrix(matrix);
    Fixed rx = reciprocalOrZero(right - left);
    Fixed ry = reciprocalOrZero(top - bottom);
    Fixed rz = reciprocalOrZero(far - near);
    matrix.m[0] = fxMultiply(2 * near, rx);
    matrix.m[8] = fxMultiply(right + left, rx);
    matrix.m[5] = fxMultiply(2 * near, ry);
    matrix.m[9] = fxMultiply(top + bottom, ry);
    matrix.m[10] = -fxMultiply(far + near, rz);
    // near is multiplied by rz before far comes in, as 2 x near x far soon leaves the range: 100
    // and 1000 would give 200000, over 32767.
    matrix.m[14] = fxMultiply(fxMultiply(-2 * near, rz), far);
    matrix.m[11] = -kFixedOne;
}

void fxRotationMatrix(FxMatrix& matrix, Fixed angleDegrees, Fixed x, Fixed y, Fixed z) {
    int64_t squared = multiply64(x, x) + multiply64(y, y) + multiply64(z, z);
    Fixed scale = fxInvSqrt(saturate(squared));
    x = fxMultiply(x, scale);
    y = fxMultiply(y, scale);
    z = fxMultiply(z, scale);
    // 1143 is about pi / 180 in 16.16. The product needs 64 bits: 90 degrees is 5898240, and 1143
    // times that exceeds 32 bits.
    Fixed radians = static_cast<Fixed>((static_cast<int64_t>(angleDegrees) * 1143) >> 16);
    Fixed s = fxSin(radians);
    Fixed k = fxCos(radians);
    Fixed c = kFixedOne - k;
    Fixed xy = fxMultiply(c, fxMultiply(x, y));
    Fixed xz = fxMultiply(c, fxMultiply(x, z));
    Fixed yz = fxMultiply(c, fxMultiply(y, z));
    clearMatrix(matrix);
    auto& m = matrix.m;
    m[0] = fxMultiply(c, fxMultiply(x, x)) + k;
    m[4] = xy - fxMultiply(s, z);
    m[8] = xz + fxMultiply(s, y);
    m[1] = xy + fxMultiply(s, z);
    m[5] = fxMultiply(c, fxMultiply(y, y)) + k;
    m[9] = yz - fxMultiply(s, x);
    m[2] = xz - fxMultiply(s, y);
    m[6] = yz + fxMultiply(s, x);
    m[10] = fxMultiply(c, fxMultiply(z, z)) + k;
    m[15] = kFixedOne;
}

void fxAxisRotationMatrix(FxMatrix& matrix, Fixed s, Fixed k) {
    clearMatrix(matrix);
    matrix.m[0] = k;
    matrix.m[1] = s;
    matrix.m[4] = -s;
    matrix.m[5] = k;
    matrix.m[10] = kFixedOne;
    matrix.m[15] = kFixedOne;
}

void fxMatrixInverse(const FxMatrix& source, FxMatrix& result) {
    // Rows of the source beside the identity.
    Fixed rows[4][8] = {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            rows[r][c] = source.m[4 * c + r];
        }
        rows[r][4 + r] = kFixedOne;
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            // Taking the largest entry as pivot keeps factor within about 1, so rounding errors
            // are not magnified from row to row.
            if (fxAbs(rows[r][col]) > fxAbs(rows[pivot][col])) {
                pivot = r;
            }
        }
        if (rows[pivot][col] == 0) {
            fxIdentityMatrix(result);
            return;
        }
        std::swap(rows[col], rows[pivot]);
        for (int r = col + 1; r < 4; ++r) {
            Fixed factor = fxDivide(rows[r][col], rows[col][col]);
            for (int j = col; j < 8; ++j) {
                rows[r][j] = saturate(rows[r][j] - multiply64(factor, rows[col][j]));
            }
        }
    }
    for (int col = 3; col >= 0; --col) {
        // Kept aside because the first step of the loop overwrites rows[col][col].
        Fixed pivot = rows[col][col];
        for (int j = col; j < 8; ++j) {
            rows[col][j] = fxDivide(rows[col][j], pivot);
        }
        for (int r = 0; r < col; ++r) {
            Fixed factor = rows[r][col];
            for (int j = col; j < 8; ++j) {
                rows[r][j] = saturate(rows[r][j] - multiply64(factor, rows[col][j]));
            }
        }
    }
    clearMatrix(result);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result.m[4 * c + r] = rows[r][4 + c];
        }
    }
}

void fxNormalMatrix(const FxMatrix& source, FxMatrix& result, bool rescale) {
    auto a = [&source](int r, int c) { return source.m[4 * c + r]; };
    auto cofactor = [&a](int r, int c) {
        int r1 = r == 0 ? 1 : 0, r2 = r == 2 ? 1 : 2;
        int c1 = c == 0 ? 1 : 0, c2 = c == 2 ? 1 : 2;
        int64_t minor = multiply64(a(r1, c1), a(r2, c2)) - multiply64(a(r1, c2), a(r2, c1));
        return saturate(((r + c) & 1) ? -minor : minor);
    };
    Fixed cofactors[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            cofactors[r][c] = cofactor(r, c);
        }
    }
    int64_t sum = 0;
    for (int c = 0; c < 3; ++c) {
        sum += multiply64(a(0, c), cofactors[0][c]);
    }
    Fixed determinant = saturate(sum);
    // Written only after the cofactors and determinant are taken from the source, so both may be
    // one matrix. It also fills the fourth row and column.
    fxIdentityMatrix(result);
    if (determinant == 0) {
        return;
    }
    // The cofactor matrix over the determinant is the inverse transpose.
    Fixed inverse = fxReciprocal(determinant);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            result.m[4 * c + r] = fxMultiply(cofactors[r][c], inverse);
        }
    }
    result.identity = 0;
    if (rescale) {
        // Entries 2, 6 and 10 form row 2 of the result. For a source scaling by 2 the diagonal is
        // 0.5, squared is 0.25 and scale 2, which brings the diagonal back to 1.
        Fixed squared = saturate(multiply64(result.m[2], result.m[2]) + multiply64(result.m[6], result.m[6]) +
                                 multiply64(result.m[10], result.m[10]));
        if (squared != kFixedOne) {
            Fixed scale = fxInvSqrt(squared);
            for (Fixed& entry : result.m) {
                entry = fxMultiply(entry, scale);
            }
        }
    }
}

}  // namespace korvel
