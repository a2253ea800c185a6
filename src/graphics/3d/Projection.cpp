/*
 * Turns a view volume into a GL projection matrix and into six world-space planes for visibility
 * tests. The planes depend on both the volume and the camera, so syncFrustum recomputes them when
 * either has changed and must run before boxes or points are classified. The perspective and
 * orthographic classes differ in how they place the planes and which GL call they make. Normals
 * point inwards throughout, so a negative distance means outside.
 */
#include "graphics/3d/Projection.h"

#include "graphics/3d/Camera3D.h"

#include <GLES/gl.h>

namespace korvel {
namespace {

// Serial of the camera that syncFrustum last computed planes for; a different serial forces a new
// computation.
uint16_t gFrustumSerial = 0xFFFF;

FixedVec3 unit(FixedVec3 v) {
    normalize(v);
    return v;
}

FixedVec3 crossOf(const FixedVec3& a, const FixedVec3& b) {
    FixedVec3 out;
    cross(a, b, out);
    return out;
}

}  // namespace

void FrustumPlane::set(const FixedVec3& n, const FixedVec3& p) {
    // The normal is made unit length first, as d and every later distance are measured along it.
    normal = unit(n);
    point = p;
    d = -dot(normal, point);
}

int64_t FrustumPlane::distance(const FixedVec3& p) const {
    // The products are summed in 64 bits and shifted once, which avoids overflow and repeated
    // rounding. For normal (0, 0, −1) through z = −5, d is −5, and a point at z = −7 gives 7 − 5 =
    // 2, inside.
    return ((int64_t(normal.x) * p.x + int64_t(normal.y) * p.y + int64_t(normal.z) * p.z) >> 16) + d;
}

void Projection::load(const Fixed* override) const {
    // Acts on whichever matrix stack is current, so the caller selects the projection mode.
    glLoadIdentity();
    multiply(override);
}

void Projection::multiply(const Fixed* override) const {
    // GL wants bottom before top, while ViewVolume stores top first.
    const Fixed v[6] = {volume_.left, volume_.right, volume_.bottom, volume_.top, volume_.nearPlane, volume_.farPlane};
    glVolume(override ? override : v);
}

void Projection::setVolume(Fixed left, Fixed right, Fixed bottom, Fixed top, Fixed nearPlane, Fixed farPlane) {
    const ViewVolume v{left, right, top, bottom, nearPlane, farPlane};
    // Setting the same volume again keeps the planes valid and spares a recomputation.
    if (v.left == volume_.left && v.right == volume_.right && v.top == volume_.top && v.bottom == volume_.bottom &&
        v.nearPlane == volume_.nearPlane && v.farPlane == volume_.farPlane) {
        return;
    }
    volume_ = v;
    dirty_ = true;
}

Fixed Projection::aspect() const {
    return fixedDiv(volume_.right - volume_.left, volume_.top - volume_.bottom);
}

Fixed Projection::halfWidth() const {
    // Widened because the difference of two extreme values can exceed 32 bits before it is halved.
    return Fixed((int64_t(volume_.right) - volume_.left) / 2);
}
Fixed Projection::halfHeight() const {
    return Fixed((int64_t(volume_.top) - volume_.bottom) / 2);
}

int Projection::classifyBox(const Bounds& b) const {
    bool intersecting = false;
    for (const FrustumPlane& plane : planes_) {
        // The corner farthest along the normal; if even that is behind the plane, the whole box
        // is. With min.x 2, size.x 3 and a positive normal.x, its x is 5, and the opposite
        // corner's is 2.
        const FixedVec3 positive{b.min.x + (plane.normal.x > 0 ? b.size.x : 0),
                                 b.min.y + (plane.normal.y > 0 ? b.size.y : 0),
                                 b.min.z + (plane.normal.z > 0 ? b.size.z : 0)};
        if (plane.distance(positive) < 0) {
            return 0;
        }
        const FixedVec3 negative{b.min.x + (plane.normal.x < 0 ? b.size.x : 0),
                                 b.min.y + (plane.normal.y < 0 ? b.size.y : 0),
                                 b.min.z + (plane.normal.z < 0 ? b.size.z : 0)};
        // The nearest corner behind a plane means the box crosses it. The loop still goes on,
        // since a later plane may put the box fully outside.
        intersecting = intersecting || plane.distance(negative) < 0;
    }
    return intersecting ? 1 : 2;
}

int Projection::classifyPoint(const FixedVec3& p) const {
    for (const FrustumPlane& plane : planes_) {
        // A point exactly on a plane counts as inside.
        if (plane.distance(p) < 0) {
            return 0;
        }
    }
    return 2;
}

void PerspectiveProjection::computePlanes(const Camera3D& camera) {
    const FixedVec3& e = camera.position();
    const FixedVec3& s = camera.side();
    const FixedVec3& u = camera.up();
    const FixedVec3& d = camera.direction();
    const FixedVec3 nc = e + d * volume_.nearPlane;
    const FixedVec3 fc = e + d * volume_.farPlane;
    planes_[Near].set(d, nc);
    planes_[Far].set(-d, fc);
    // Each side plane passes through the eye and the middle of one edge of the near rectangle. The
    // rectangle is centred on the view direction, since only half extents are used.
    const FixedVec3 t = nc + u * halfHeight();
    // The operand order decides which way the normal points, so it is swapped between opposite
    // sides to keep both inwards.
    planes_[Top].set(crossOf(unit(t - e), s), t);
    const FixedVec3 b = nc - u * halfHeight();
    planes_[Bottom].set(crossOf(s, unit(b - e)), b);
    const FixedVec3 l = nc - s * halfWidth();
    planes_[Left].set(crossOf(unit(l - e), u), l);
    const FixedVec3 r = nc + s * halfWidth();
    planes_[Right].set(crossOf(u, unit(r - e)), r);
    dirty_ = false;
}

void PerspectiveProjection::glVolume(const Fixed v[6]) const {
    glFrustumx(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void OrthoProjection::computePlanes(const Camera3D& camera) {
    const FixedVec3& e = camera.position();
    const FixedVec3& s = camera.side();
    const FixedVec3& u = camera.up();
    const FixedVec3& d = camera.direction();
    // Two opposite corners suffice: this one lies on the near, left and bottom planes, and c1 on
    // the other three.
    const FixedVec3 c0 = e + d * volume_.nearPlane - s * halfWidth() - u * halfHeight();
    const FixedVec3 c1 = e + d * volume_.farPlane + s * halfWidth() + u * halfHeight();
    planes_[Near].set(d, c0);
    planes_[Left].set(s, c0);
    planes_[Bottom].set(u, c0);
    planes_[Far].set(-d, c1);
    planes_[Right].set(-s, c1);
    planes_[Top].set(-u, c1);
    dirty_ = false;
}

void OrthoProjection::glVolume(const Fixed v[6]) const {
    glOrthox(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void syncFrustum(Projection& projection, Camera3D& camera) {
    // All three must hold to keep the planes: unchanged volume, unmoved camera, and the same
    // camera as last time.
    if (!projection.isDirty() && !camera.isDirty() && camera.serial() == gFrustumSerial) {
        return;
    }
    projection.computePlanes(camera);
    camera.setDirty(false);
    gFrustumSerial = camera.serial();
}

}  // namespace korvel
