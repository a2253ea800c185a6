/*
 * Converts between world coordinates and screen pixels, flat or tilted, in 16.16 fixed point. The
 * setup stores the view, splits the scale into a power of two and a remaining factor, builds the
 * matrices and their inverse, and finally projects the screen corners back to get the clip box and
 * the frustum corners. World deltas are taken from the centre and reduced by the power of two
 * before they meet a matrix. The frustum edges are built separately: after each setup,
 * computeFrustumEdges must run before boxInFrustum, which does not check the flag.
 */
#include "render/ViewProjection.h"

#include "geometry/WorldUnits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace korvel {
namespace {

// pi / 180 in 16.16.
constexpr int64_t kDegreeToRadian = 1143;

int32_t saturate32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// (a * b) >> 16 held to 32 bits; a point close to the eye plane scales
// past what 64 bits hold, and it only needs to land far off the frame.
int32_t scaleSaturated(int64_t a, int64_t b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        // Overflow loses the product but not its sign, which follows from the operands: differing
        // signs saturate to the minimum, equal signs to the maximum.
        return (a < 0) != (b < 0) ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    return saturate32(product >> 16);
}

}  // namespace

// Matrices are column-major, and the product applies b first and then a to a point. Sums are kept
// in 64 bits, and adding 0x8000 rounds to nearest before the shift back to 16.16.
void fxMatrixProduct(const FxMatrix& a, const FxMatrix& b, FxMatrix& result) {
    // Built in a local so that the result may be the same object as an operand, as in the tilted
    // setup.
    FxMatrix r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            int64_t sum = 0;
            for (int k = 0; k < 4; ++k) sum += int64_t{a.m[k * 4 + row]} * b.m[col * 4 + k];
            r.m[col * 4 + row] = saturate32((sum + 0x8000) >> 16);
        }
    }
    r.identity = (a.identity && b.identity) ? 1 : 0;
    result = r;
}

// Takes the fourth coordinate as 1, so the translation is added unscaled. The output must not
// overlap the input, because later rows still read it.
void fxTransformPoint(const FxMatrix& m, const int64_t in[3], int64_t out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] = ((m.m[row] * in[0] + m.m[4 + row] * in[1] + m.m[8 + row] * in[2] + 0x8000) >> 16) + m.m[12 + row];
}

void fxTransformVector4(const FxMatrix& m, const int64_t in[4], int64_t out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] =
            (m.m[row] * in[0] + m.m[4 + row] * in[1] + m.m[8 + row] * in[2] + m.m[12 + row] * in[3] + 0x8000) >> 16;
}

// Splits 1 / scale into factor / 2^shift, which keeps the factor near 1/4 to 1/2 for scales from 4
// up. A scale of 1000 rounds up to 1024, a quarter of that is 256, so shift is 8 and factor is
// 0.256. The scale must not be 0.
void ViewProjection::splitScale(float scale, int& shift, float& factor) {
    if (scale >= 4.0f) {
        // Subtracting 1 before smearing the bits keeps an exact power of two as it is: 1024
        // becomes 1023, then 1024 again.
        uint32_t p = static_cast<uint32_t>(scale) - 1;
        p |= p >> 1;
        p |= p >> 2;
        p |= p >> 4;
        p |= p >> 8;
        p |= p >> 16;
        p += 1;
        const uint32_t q = p / 4;
        shift = std::countr_zero(q);
        factor = 1.0f / (scale / static_cast<float>(q));
    } else {
        shift = 0;
        factor = 1.0f / scale;
    }
}

// Uses factor / 1024 up to a scale of 500, then blends linearly to 1 at 20036. A factor of 512
// gives 0.5 at scale 500 and 0.75 at 10268.
float ViewProjection::latitudeScaleFor(int32_t factor, float scale) {
    if (scale > 20036.0f) return 1.0f;
    if (scale > 500.0f)
        return ((1024.0f - static_cast<float>(factor)) * (scale - 500.0f) * (1.0f / 19536.0f) +
                static_cast<float>(factor)) /
               1024.0f;
    return static_cast<float>(factor) / 1024.0f;
}

void ViewProjection::setup(MapPoint c, float s, uint16_t r, uint32_t t, int w, int h, int ax, int ay,
                           uint32_t widthBase) {
    centre = c;
    scale = s;
    rotation = r;
    tilt = t;
    width = w;
    height = h;
    anchorX = ax;
    anchorY = ay;
    // The edges derive from the frustum corners, which the end of this method replaces.
    edgesValid = false;

    if (r == 0 || r >= kNoRotation) {
        headingSin = 0;
        headingCos = kFixedOne;
    } else {
        // Turns the opposite way to the rotation: 90 becomes 270 degrees, and 270 * 1143 = 308610
        // is about 4.71 radians in 16.16.
        const Fixed angle = static_cast<Fixed>((int64_t{360 - r} << 16) * kDegreeToRadian >> 16);
        headingSin = fxSin(angle);
        headingCos = fxCos(angle);
    }
    latitudeFactor = latitudeCosFactor(c.isUnset() ? 0 : c.y);
    latitudeScale = latitudeScaleFor(latitudeFactor, s);
    splitScale(s, scaleShift, scaleFactor);

    FxMatrix rz, sm, tm;
    fxAxisRotationMatrix(rz, headingSin, headingCos);
    // The latitude scale belongs to the world x axis, so scaling has to come before the heading
    // rotation. The negative y makes larger world y land higher on the screen.
    fxScaleMatrix(sm, floatToFixed(latitudeScale * scaleFactor), floatToFixed(-scaleFactor), kFixedOne);
    FxMatrix rotateScale;
    fxMatrixProduct(rz, sm, rotateScale);
    if (t == 0) {
        fxTranslationMatrix(tm, ax << 16, ay << 16, 0);
        fxMatrixProduct(tm, rotateScale, view);
        fxMatrixInverse(view, inverse);
        eyeDepth = 0;
    } else {
        // The near plane lies at depth h with a window of w by h, so one unit there equals one
        // pixel.
        fxFrustumMatrix(projection, -(w / 2) << 16, (w / 2) << 16, -(h / 2) << 16, (h / 2) << 16, h << 16,
                        (4 * h) << 16);
        FxMatrix v, step;
        // The frame is shifted on the screen afterwards so that the view
        // centre lands on the anchor, as in the flat view.
        fxTranslationMatrix(v, 0, 0, (-h * 0x30000) / 4);
        eyeDepth = -h;
        fxRotationMatrix(step, static_cast<Fixed>(t << 16), kFixedOne, 0, 0);
        fxMatrixProduct(v, step, v);
        fxTranslationMatrix(step, 0, 0, (eyeDepth / 4) << 16);
        fxMatrixProduct(v, step, v);
        fxMatrixProduct(v, rotateScale, v);
        // Inverted without the projection, because screenToWorld forms its ray in eye space.
        fxMatrixInverse(v, inverse);
        modelView = v;
        fxMatrixProduct(projection, v, view);
        // worldToScreen adds the shift, so it must be zero while the centre's unshifted position
        // is measured.
        screenShiftX = screenShiftY = 0;
        int32_t px = 0, py = 0;
        worldToScreen(c.x, c.y, px, py);
        screenShiftX = ax - px;
        screenShiftY = ay - py;
    }
    // Has to come last, since it runs screenToWorld on the finished inverse, scale shift and
    // screen shift.
    computeViewBounds(widthBase, static_cast<uint32_t>(std::floor(s + 0.5f)));
}

// Converts to 16.16 and divides by 2^scaleShift in one step. With shift 8 a delta of 1000 becomes
// 256000, or 3.90625, and the factor 0.256 then makes it one pixel.
int64_t ViewProjection::scaledDelta(int64_t delta) const {
    return scaleShift <= 16 ? delta * (int64_t{1} << (16 - scaleShift)) : delta >> (scaleShift - 16);
}

void ViewProjection::worldToScreen(int32_t x, int32_t y, int32_t& px, int32_t& py) const {
    const int64_t in[4] = {scaledDelta(int64_t{x} - centre.x), scaledDelta(int64_t{y} - centre.y), 0, kFixedOne};
    int64_t out[4];
    if (tilt == 0) {
        fxTransformPoint(view, in, out);
        const int64_t r = fxReciprocal(saturate32(out[3]));
        px = saturate32(((out[0] * r) >> 16) >> 16);
        py = saturate32(((out[1] * r) >> 16) >> 16);
        return;
    }
    fxTransformVector4(view, in, out);
    if (out[3] != kFixedOne) {
        // Points behind the eye have no place on the frame.
        const int64_t r = out[3] > 0 ? fxReciprocal(saturate32(out[3])) : kFixedTooLarge;
        out[0] = scaleSaturated(out[0], r);
        out[1] = scaleSaturated(out[1], r);
    }
    const int64_t hw = width / 2, hh = height / 2;
    // Maps -1..1 to the frame: at width 800 a value of 0.5 gives 400 * 0.5 + 400 = 600, before the
    // anchor shift.
    px = saturate32((((((hw << 16) * out[0]) >> 16) + (hw << 16)) >> 16) + screenShiftX);
    py = saturate32((((((hh << 16) * out[1]) >> 16) + (hh << 16)) >> 16) + screenShiftY);
}

MapPoint ViewProjection::screenToWorld(int32_t px, int32_t py) const {
    int64_t X = 0, Y = 0;
    if (tilt == 0) {
        const int64_t in[3] = {int64_t{px} << 16, int64_t{py} << 16, 0};
        int64_t out[4];
        fxTransformPoint(inverse, in, out);
        const int64_t r = fxReciprocal(saturate32(out[3]));
        X = ((out[0] * r) >> 16) >> 16;
        Y = ((out[1] * r) >> 16) >> 16;
    } else {
        const int64_t eyeIn[3] = {0, 0, 0};
        // The point on the near plane under this pixel, with the anchor shift undone. Together
        // with the eye at the origin it defines the ray.
        const int64_t rayIn[3] = {int64_t{px - screenShiftX - width / 2} << 16,
                                  int64_t{py - screenShiftY - height / 2} << 16, int64_t{eyeDepth} << 16};
        int64_t e[4], q[4];
        fxTransformPoint(inverse, eyeIn, e);
        fxTransformPoint(inverse, rayIn, q);
        auto divided = [](const int64_t v[4], int i) {
            const double w = v[3] ? static_cast<double>(v[3]) / 65536.0 : 1.0;
            return static_cast<double>(v[i]) / 65536.0 / w;
        };
        const double ex = divided(e, 0), ey = divided(e, 1), ez = divided(e, 2);
        const double qx = divided(q, 0), qy = divided(q, 1), qz = divided(q, 2);
        // Meets the ray with the map plane z = 0. A ray parallel to the plane gets 0, which yields
        // the eye's own x and y.
        const double t = (qz - ez) != 0 ? -ez / (qz - ez) : 0.0;
        X = static_cast<int64_t>(ex + t * (qx - ex) + (ex + t * (qx - ex) >= 0 ? 0.5 : -0.5));
        Y = static_cast<int64_t>(ey + t * (qy - ey) + (ey + t * (qy - ey) >= 0 ? 0.5 : -0.5));
    }
    // X and Y are already whole numbers, so the result lies a multiple of 2^scaleShift from the
    // centre: steps of 256 units at scale 1000, about a quarter of a pixel.
    return {saturate32(centre.x + X * (int64_t{1} << scaleShift)),
            saturate32(centre.y + Y * (int64_t{1} << scaleShift))};
}

void ViewProjection::computeViewBounds(uint32_t widthBase, uint32_t roundedScale) {
    const MapPoint p1 = screenToWorld(0, 0), p2 = screenToWorld(width, 0), p3 = screenToWorld(width, height),
                   p4 = screenToWorld(0, height);
    clip.minX = std::min({p1.x, p2.x, p3.x, p4.x});
    clip.maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    clip.minY = std::min({p1.y, p2.y, p3.y, p4.y});
    clip.maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    frustumCentre = {static_cast<int32_t>((int64_t{clip.minX} + clip.maxX) >> 1),
                     static_cast<int32_t>((int64_t{clip.minY} + clip.maxY) >> 1)};
    // Bottom left, bottom right, top right, top left: this order makes the edge normals point
    // inwards, and boxInFrustum relies on that. Corners are stored relative to the frustum centre
    // in 24.8, without the margin added below, and saturate beyond about 8.3 million units.
    const MapPoint corners[4] = {p4, p3, p2, p1};
    for (int i = 0; i < 4; ++i)
        frustumCorners[i] = {saturate32((int64_t{corners[i].x} - frustumCentre.x) * 256),
                             saturate32((int64_t{corners[i].y} - frustumCentre.y) * 256)};
    const int64_t k = int64_t{std::max<uint32_t>(1, widthBase)} * 10000 / 1852;
    // Widens only the clip box. A width base of 15 gives k = 80, so the margin is 16 at scale 10
    // and falls to its minimum of 2 at large scales.
    const int64_t margin = 2 * std::max<int64_t>(1, k / std::max<uint32_t>(1, roundedScale));
    clip.minX = saturate32(clip.minX - margin);
    clip.minY = saturate32(clip.minY - margin);
    clip.maxX = saturate32(clip.maxX + margin);
    clip.maxY = saturate32(clip.maxY + margin);
}

// Scales a 24.8 vector to unit length. For (768, 1024), that is 3 and 4, the length is about 1280,
// or 5, giving roughly (153, 204). A length of 0 leaves the vector as it is and avoids the
// division.
void ViewProjection::normaliseEdge(int32_t& nx, int32_t& ny) {
    const int64_t s = ((int64_t{nx} * nx) >> 8) + ((int64_t{ny} * ny) >> 8);
    const int64_t length = static_cast<int64_t>(fastSqrt(static_cast<float>(s >> 8)) * 256.0f);
    if (length == 0) return;
    nx = static_cast<int32_t>((int64_t{nx} << 8) / length);
    ny = static_cast<int32_t>((int64_t{ny} << 8) / length);
}

void ViewProjection::computeFrustumEdges() {
    for (int i = 0; i < 4; ++i) {
        const MapPoint& a = frustumCorners[i];
        const MapPoint& b = frustumCorners[(i + 1) % 4];
        FrustumEdge& e = edges[i];
        e.nx = saturate32(int64_t{a.y} - b.y);
        e.ny = saturate32(int64_t{b.x} - a.x);
        normaliseEdge(e.nx, e.ny);
        e.cornerX = a.x;
        e.cornerY = a.y;
        // Chosen so that normal times point plus offset is 0 on the edge and positive inside.
        e.offset = -(((int64_t{e.nx} * a.x) >> 8) + ((int64_t{e.ny} * a.y) >> 8));
    }
    edgesValid = true;
}

// The box must be relative to the frustum centre in 24.8, like the edges. For each edge it tests
// the box corner farthest inwards; if even that one is outside, so is the whole box. A true result
// is not proof of overlap, as a box near a corner can pass all edges and still lie outside.
bool ViewProjection::boxInFrustum(int64_t xmin, int64_t ymin, int64_t xmax, int64_t ymax) const {
    for (const FrustumEdge& e : edges) {
        const int64_t x = e.nx > 0 ? xmax : xmin;
        const int64_t y = e.ny > 0 ? ymax : ymin;
        if (((e.ny * y) >> 8) + ((e.nx * x) >> 8) + e.offset < 0) return false;
    }
    return true;
}

}  // namespace korvel
