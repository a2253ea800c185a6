/*
 * Keeps a fixed-point camera as a position and three perpendicular unit axes, side_, up_ and
 * direction_. Rotations turn one or two axes and rebuild another by cross product, moves change
 * the position, and both set dirty_. applyLookAt hands the result to the look-at call and then to
 * the frustum update.
 */
#include "graphics/3d/Camera3D.h"

#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/MatrixMath.h"

#include <GLES/gl.h>

#include <atomic>

namespace korvel {
namespace {

// Shared by all cameras and atomic, so cameras built on different threads draw separate numbers;
// the 16-bit counter wraps to 0 after 65535.
std::atomic<uint16_t> gLastSerial{0};

}  // namespace

Camera3D::Camera3D() : serial_(uint16_t(++gLastSerial)) {
    reset();
}

Camera3D::Camera3D(const FixedVec3& position) : Camera3D() {
    position_ = position;
}

uint16_t Camera3D::lastSerial() {
    return gLastSerial.load();
}

// Looks along -z with y up; the position is left as it is.
void Camera3D::reset() {
    side_ = {kFixedOne, 0, 0};
    up_ = {0, kFixedOne, 0};
    direction_ = {0, 0, -kFixedOne};
    dirty_ = 1;
}

void Camera3D::setPosition(Fixed x, Fixed y, Fixed z) {
    position_ = {x, y, z};
    dirty_ = 1;
}

// a' = a·cos + b·sin, normalised; the caller rebuilds the third axis.
void Camera3D::rotatePair(FixedVec3& a, FixedVec3& b, Fixed degrees) {
    const Fixed r = degreesToRadians(degrees);
    // b keeps its old direction, so it is no longer perpendicular to a until the caller rebuilds
    // it.
    a = a * fxCos(r) + b * fxSin(r);
    normalize(a);
    dirty_ = 1;
}

void Camera3D::pitch(Fixed degrees) {
    rotatePair(direction_, up_, degrees);
    // The operand order fixes the sign: with the reset axes, side x direction gives +y, and
    // swapping them would flip up_.
    cross(side_, direction_, up_);
    normalize(up_);
}

void Camera3D::yaw(Fixed degrees) {
    // The negated angle turns the view away from side_, so a positive yaw goes left.
    rotatePair(direction_, side_, -degrees);
    cross(direction_, up_, side_);
    normalize(side_);
}

void Camera3D::roll(Fixed degrees) {
    rotatePair(side_, up_, degrees);
    cross(side_, direction_, up_);
    normalize(up_);
}

template <typename Rotate>
void Camera3D::rotateWorld(Rotate rotate, Fixed degrees) {
    rotate(side_, degrees);
    rotate(direction_, degrees);
    normalize(side_);
    normalize(direction_);
    // up_ is derived rather than rotated, so it stays perpendicular to the other two despite
    // fixed-point rounding.
    cross(side_, direction_, up_);
    normalize(up_);
    dirty_ = 1;
}

void Camera3D::rotateWorldX(Fixed degrees) {
    rotateWorld([](FixedVec3& v, Fixed d) { rotateVectorX(v, d); }, degrees);
}
void Camera3D::rotateWorldY(Fixed degrees) {
    rotateWorld([](FixedVec3& v, Fixed d) { rotateVectorY(v, d); }, degrees);
}
void Camera3D::rotateWorldZ(Fixed degrees) {
    rotateWorld([](FixedVec3& v, Fixed d) { rotateVectorZ(v, d); }, degrees);
}

void Camera3D::moveBy(Fixed dx, Fixed dy, Fixed dz) {
    // Steps follow the camera's own axes, whereas translate uses the world's: after reset, a dz of
    // 5 lowers z by 5.
    position_ = position_ + side_ * dx + up_ * dy + direction_ * dz;
    dirty_ = 1;
}

void Camera3D::translate(Fixed dx, Fixed dy, Fixed dz) {
    position_ = position_ + FixedVec3{dx, dy, dz};
    dirty_ = 1;
}

void Camera3D::applyLookAt(const FixedVec3* eye) {
    // A given eye replaces the position for this call only; position_ is not changed.
    const FixedVec3 from = eye ? *eye : position_;
    const FixedVec3 to = from + direction_;
    lookAtFixed(from.x, from.y, from.z, to.x, to.y, to.z, up_.x, up_.y, up_.z);
    syncFrustum(*LandmarkRenderer::instance().currentProjection(), *this);
}

}  // namespace korvel
