// The two view volumes of the 3D renderer (perspective and orthographic)
// with their frustum planes for visibility tests, all in 16.16.
#pragma once

#include "graphics/model/Bounds.h"

#include <array>

namespace korvel {

class Camera3D;

struct FrustumPlane {
    FixedVec3 normal;  // unit, pointing into the volume
    FixedVec3 point;
    Fixed d = 0;  // −(normal · point)

    void set(const FixedVec3& n, const FixedVec3& p);
    int64_t distance(const FixedVec3& p) const;
};

struct ViewVolume {
    Fixed left = 0, right = 0, top = 0, bottom = 0, nearPlane = 0, farPlane = 0;
};

class Projection {
public:
    enum Plane { Near, Far, Left, Right, Top, Bottom };

    virtual ~Projection() = default;
    virtual int kind() const = 0;  // 0 orthographic, 1 perspective
    // Replaces / multiplies onto the current GL matrix; override is six
    // values left, right, bottom, top, near, far or null for the volume.
    void load(const Fixed* override = nullptr) const;
    void multiply(const Fixed* override = nullptr) const;
    virtual void computePlanes(const Camera3D& camera) = 0;

    void setVolume(Fixed left, Fixed right, Fixed bottom, Fixed top, Fixed nearPlane, Fixed farPlane);
    const ViewVolume& volume() const { return volume_; }
    Fixed aspect() const;
    bool isDirty() const { return dirty_; }

    int classifyBox(const Bounds& bounds) const;  // 0 outside, 1 intersecting, 2 inside
    bool isBoxVisible(const Bounds& bounds) const { return classifyBox(bounds) != 0; }
    int classifyPoint(const FixedVec3& p) const;  // 0 or 2
    bool isPointInside(const FixedVec3& p) const { return classifyPoint(p) == 2; }

protected:
    virtual void glVolume(const Fixed v[6]) const = 0;
    Fixed halfWidth() const;
    Fixed halfHeight() const;

    std::array<FrustumPlane, 6> planes_{};
    ViewVolume volume_;
    bool dirty_ = true;
};

class PerspectiveProjection : public Projection {
public:
    int kind() const override { return 1; }
    void computePlanes(const Camera3D& camera) override;

protected:
    void glVolume(const Fixed v[6]) const override;
};

class OrthoProjection : public Projection {
public:
    int kind() const override { return 0; }
    void computePlanes(const Camera3D& camera) override;

protected:
    void glVolume(const Fixed v[6]) const override;
};

// Brings the planes up to date for this camera (clears its dirty flag).
void syncFrustum(Projection& projection, Camera3D& camera);

}  // namespace korvel
