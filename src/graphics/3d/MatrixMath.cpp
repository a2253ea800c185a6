/*
 * Builds and applies 4×4 matrices for the GL fixed-function pipeline, and maps points between
 * object and window space. The arithmetic sits in templates shared by 16.16 and float, with thin
 * overloads on top; inversion and the viewport steps go through double to keep precision.
 * Perspective and look-at are computed only in 16.16, and their float forms convert and forward.
 * Functions that can meet a zero divisor report it and leave their results unwritten.
 */
#include "graphics/3d/MatrixMath.h"

#include <GLES/gl.h>

#include <cmath>
#include <type_traits>
#include <utility>

namespace korvel {
namespace {

// The two overloads let one template serve both number types: the product of two 16.16 values
// needs rescaling, that of two floats does not.
inline Fixed mul(Fixed a, Fixed b) {
    return fxMultiply(a, b);
}
inline float mul(float a, float b) {
    return a * b;
}

template <typename T>
void identityOf(T m[16]) {
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal, the multiples of 5 below 16.
        m[i] = (i % 5 == 0) ? T(std::is_same_v<T, Fixed> ? kFixedOne : 1) : T(0);
    }
}

template <typename T>
void multiplyOf(const T a[16], const T b[16], T out[16]) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            T sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += mul(a[4 * k + r], b[4 * c + k]);
            }
            out[4 * c + r] = sum;
        }
    }
}

template <typename T>
void multiplyVectorOf(const T m[16], const T in[4], T out[4]) {
    for (int r = 0; r < 4; ++r) {
        out[r] = mul(m[r], in[0]) + mul(m[4 + r], in[1]) + mul(m[8 + r], in[2]) + mul(m[12 + r], in[3]);
    }
}

// Gauss-Jordan inverse in double precision; singular → false.
bool invertDouble(const double m[16], double out[16]) {
    // The left half holds the matrix, turned from column-major to row-first indexing, and the
    // right half the identity. Row steps that reduce the left half to the identity turn the right
    // half into the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[4 * c + r];
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    }
    for (int c = 0; c < 4; ++c) {
        // Taking the largest remaining entry of the column as pivot limits rounding error and
        // avoids dividing by a zero that a row swap can cure.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
                pivot = r;
            }
        }
        // Only an exact zero counts as singular; a nearly singular matrix passes and gives very
        // large values.
        if (a[pivot][c] == 0.0) {
            return false;
        }
        std::swap(a[pivot], a[c]);
        // Copied because the loop overwrites a[c][c] with 1 on its way along the row.
        const double p = a[c][c];
        for (double& v : a[c]) {
            v /= p;
        }
        for (int r = 0; r < 4; ++r) {
            if (r != c) {
                // Copied for the same reason: a[r][c] becomes zero during the loop while the later
                // columns still need the factor.
                const double f = a[r][c];
                for (int k = 0; k < 8; ++k) {
                    a[r][k] -= f * a[c][k];
                }
            }
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[4 * c + r] = a[r][c + 4];
        }
    }
    return true;
}

// Scale is the stored value of 1.0. A fixed 2.0 is 131072, which becomes 2.0 in double, inverts to
// 0.5 and is stored as 32768. The input is copied first and the output written last, so both may
// be the same array.
template <typename T>
bool invertOf(const T m[16], T out[16], double scale) {
    double in[16];
    double inv[16];
    for (int i = 0; i < 16; ++i) {
        in[i] = double(m[i]) / scale;
    }
    if (!invertDouble(in, inv)) {
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        out[i] = T(inv[i] * scale);
    }
    return true;
}

// Runs projection backwards: window to normalised coordinates, through the inverse of projection ·
// modelview, then division by w. One is the stored value of 1.0 in T. In a viewport starting at 0
// and 200 wide, window x 150 gives 150 / 200 · 2 − 1 = 0.5. Viewport width and height must not be
// zero.
template <typename T>
bool unProjectOf(const T win[3], const T modelview[16], const T projection[16], const int viewport[4], T obj[3],
                 T one) {
    T product[16];
    T inverse[16];
    multiplyOf(projection, modelview, product);
    if (!invertMatrix(product, inverse)) {
        return false;
    }
    const double unit = double(one);
    const double ndc[4] = {(double(win[0]) / unit - viewport[0]) / viewport[2] * 2.0 - 1.0,
                           (double(win[1]) / unit - viewport[1]) / viewport[3] * 2.0 - 1.0,
                           double(win[2]) / unit * 2.0 - 1.0, 1.0};
    T in[4];
    for (int i = 0; i < 4; ++i) {
        in[i] = T(ndc[i] * unit);
    }
    T out[4];
    multiplyVectorOf(inverse, in, out);
    // A w of zero is a point at infinity, with no object coordinates.
    if (out[3] == 0) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        // The scales of the two values cancel in the quotient, so it is multiplied by unit to get
        // back to T.
        obj[i] = T(double(out[i]) / double(out[3]) * unit);
    }
    return true;
}

}  // namespace

void identityMatrix(Fixed m[16]) {
    identityOf(m);
}
void identityMatrix(float m[16]) {
    identityOf(m);
}
void multiplyMatrices(const Fixed a[16], const Fixed b[16], Fixed out[16]) {
    multiplyOf(a, b, out);
}
void multiplyMatrices(const float a[16], const float b[16], float out[16]) {
    multiplyOf(a, b, out);
}
void multiplyMatrixVector(const Fixed m[16], const Fixed in[4], Fixed out[4]) {
    multiplyVectorOf(m, in, out);
}
void multiplyMatrixVector(const float m[16], const float in[4], float out[4]) {
    multiplyVectorOf(m, in, out);
}
bool invertMatrix(const Fixed m[16], Fixed out[16]) {
    return invertOf(m, out, 65536.0);
}
bool invertMatrix(const float m[16], float out[16]) {
    return invertOf(m, out, 1.0);
}

void perspectiveMatrix(Fixed fovyDegrees, Fixed aspect, Fixed zNear, Fixed zFar, Fixed m[16], bool& valid) {
    // Half the field of view in radians: 90 degrees gives 90 · 571 = 51390, about 0.784 in 16.16.
    // That product already exceeds 32 bits before the shift, hence the widening.
    const Fixed a = Fixed((int64_t(fovyDegrees) * 571) >> 16);
    const Fixed sa = fxSin(a);
    // These are the three divisors used below; when one is zero, m is left unwritten.
    valid = !(zFar == zNear || sa == 0 || aspect == 0);
    if (!valid) {
        return;
    }
    const Fixed cot = fixedDiv(fxCos(a), sa);
    const int64_t depth = int64_t(zFar) - zNear;
    identityMatrix(m);
    m[0] = fixedDiv(cot, aspect);
    m[5] = cot;
    // The sum is scaled by 65536 so that dividing by a 16.16 depth gives 16.16 again. With near 1
    // and far 3 this is −4 / 2 = −2.
    m[10] = Fixed(-((int64_t(zFar) + zNear) * 65536) / depth);
    // Makes clip w equal to −z of the eye point, which gives the perspective division.
    m[11] = -kFixedOne;
    // A product of two 16.16 values carries 32 fraction bits and the division removes 16, so no
    // scaling is needed: near 1 and far 3 give −6 / 2 = −3.
    m[14] = Fixed((-2 * int64_t(zNear) * zFar) / depth);
    m[15] = 0;
}

// The rows of the rotation are side, up and backward. Eye and centre must differ, and up must not
// be parallel to the view direction, or there is no side vector to build on.
void lookAtMatrix(const FixedVec3& eye, const FixedVec3& centre, const FixedVec3& upIn, Fixed m[16]) {
    FixedVec3 f = centre - eye;
    normalize(f);
    FixedVec3 up = upIn;
    normalize(up);
    FixedVec3 s;
    cross(f, up, s);
    normalize(s);
    // Side and forward are already unit and perpendicular, so their cross product needs no
    // normalising.
    FixedVec3 u;
    cross(s, f, u);
    identityMatrix(m);
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[2] = -f.x;
    m[6] = -f.y;
    m[10] = -f.z;
    // The translation by −eye folded into the last column.
    const FixedVec3 e = -eye;
    m[12] = dot(s, e);
    m[13] = dot(u, e);
    m[14] = -dot(f, e);
}

void perspectiveFixed(Fixed fovyDegrees, Fixed aspect, Fixed zNear, Fixed zFar) {
    Fixed m[16];
    bool valid = false;
    perspectiveMatrix(fovyDegrees, aspect, zNear, zFar, m, valid);
    // A degenerate volume leaves the current GL matrix as it was.
    if (valid) {
        glMultMatrixx(m);
    }
}

void perspectiveFloat(float fovyDegrees, float aspect, float zNear, float zFar) {
    // Arguments must fit 16.16, so a far plane of 32768 or more cannot be expressed.
    perspectiveFixed(toFixed(fovyDegrees), toFixed(aspect), toFixed(zNear), toFixed(zFar));
}

void lookAtFixed(Fixed eyeX, Fixed eyeY, Fixed eyeZ, Fixed centreX, Fixed centreY, Fixed centreZ, Fixed upX, Fixed upY,
                 Fixed upZ) {
    Fixed m[16];
    lookAtMatrix({eyeX, eyeY, eyeZ}, {centreX, centreY, centreZ}, {upX, upY, upZ}, m);
    glMultMatrixx(m);
}

void lookAtFloat(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX, float upY,
                 float upZ) {
    lookAtFixed(toFixed(eyeX), toFixed(eyeY), toFixed(eyeZ), toFixed(centreX), toFixed(centreY), toFixed(centreZ),
                toFixed(upX), toFixed(upY), toFixed(upZ));
}

bool projectFloat(float objX, float objY, float objZ, const float modelview[16], const float projection[16],
                  const int viewport[4], float* winX, float* winY, float* winZ) {
    const float in[4] = {objX, objY, objZ, 1.0f};
    float eye[4];
    float clip[4];
    multiplyMatrixVector(modelview, in, eye);
    multiplyMatrixVector(projection, eye, clip);
    // Tested before the outputs are touched, so a failed call leaves them alone.
    if (clip[3] == 0.0f) {
        return false;
    }
    // Maps −1..1 to 0..1 before the viewport is applied: clip x 1 with w 2 gives 0.75, which is
    // 150 in a viewport from 0 to 200.
    const float nx = clip[0] / clip[3] * 0.5f + 0.5f;
    const float ny = clip[1] / clip[3] * 0.5f + 0.5f;
    const float nz = clip[2] / clip[3] * 0.5f + 0.5f;
    *winX = float(viewport[0]) + nx * float(viewport[2]);
    *winY = float(viewport[1]) + ny * float(viewport[3]);
    *winZ = nz;
    return true;
}

bool unProjectFloat(float winX, float winY, float winZ, const float modelview[16], const float projection[16],
                    const int viewport[4], float* objX, float* objY, float* objZ) {
    const float win[3] = {winX, winY, winZ};
    float obj[3];
    if (!unProjectOf(win, modelview, projection, viewport, obj, 1.0f)) {
        return false;
    }
    *objX = obj[0];
    *objY = obj[1];
    *objZ = obj[2];
    return true;
}

bool unProjectFixed(Fixed winX, Fixed winY, Fixed winZ, const Fixed modelview[16], const Fixed projection[16],
                    const int viewport[4], Fixed* objX, Fixed* objY, Fixed* objZ) {
    const Fixed win[3] = {winX, winY, winZ};
    Fixed obj[3];
    if (!unProjectOf(win, modelview, projection, viewport, obj, kFixedOne)) {
        return false;
    }
    *objX = obj[0];
    *objY = obj[1];
    *objZ = obj[2];
    return true;
}

}  // namespace korvel
