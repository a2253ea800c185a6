// The camera of the 3D frame: a position and three orthonormal axes whose
// look-at feeds the GL model-view matrix and the renderer's frustum planes.
#pragma once

#include "graphics/model/FixedMath.h"

namespace korvel {

class Camera3D {
public:
    Camera3D();
    explicit Camera3D(const FixedVec3& position);

    void reset();
    void setPosition(Fixed x, Fixed y, Fixed z);

    // Turns about the camera's own side, up and direction axes (16.16 degrees).
    void pitch(Fixed degrees);
    void yaw(Fixed degrees);
    void roll(Fixed degrees);
    // Turns about the world axes.
    void rotateWorldX(Fixed degrees);
    void rotateWorldY(Fixed degrees);
    void rotateWorldZ(Fixed degrees);

    void moveRight(Fixed d) { moveBy(d, 0, 0); }
    void moveLeft(Fixed d) { moveBy(-d, 0, 0); }
    void moveUp(Fixed d) { moveBy(0, d, 0); }
    void moveDown(Fixed d) { moveBy(0, -d, 0); }
    void moveForward(Fixed d) { moveBy(0, 0, d); }
    void moveBackward(Fixed d) { moveBy(0, 0, -d); }
    // position += side·dx + up·dy + direction·dz.
    void moveBy(Fixed dx, Fixed dy, Fixed dz);
    void translateX(Fixed d) { translate(d, 0, 0); }
    void translateY(Fixed d) { translate(0, d, 0); }
    void translateZ(Fixed d) { translate(0, 0, d); }
    void translate(Fixed dx, Fixed dy, Fixed dz);

    const FixedVec3& position() const { return position_; }
    const FixedVec3& side() const { return side_; }
    const FixedVec3& up() const { return up_; }
    const FixedVec3& direction() const { return direction_; }
    FixedVec3 target() const { return position_ + direction_; }
    uint16_t serial() const { return serial_; }
    bool isDirty() const { return dirty_ != 0; }
    void setDirty(bool dirty) { dirty_ = dirty ? 1 : 0; }
    static uint16_t lastSerial();

    // Multiplies the look-at from eye (or the position when null) along the
    // direction onto the current GL matrix, then brings the renderer's
    // frustum planes up to date for this camera.
    void applyLookAt(const FixedVec3* eye);

private:
    void rotatePair(FixedVec3& a, FixedVec3& b, Fixed degrees);
    template <typename Rotate>
    void rotateWorld(Rotate rotate, Fixed degrees);

    FixedVec3 position_;
    FixedVec3 side_;
    FixedVec3 up_;
    FixedVec3 direction_;
    uint8_t dirty_ = 1;
    uint16_t serial_ = 0;
};

}  // namespace korvel
