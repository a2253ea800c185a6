// The 3D picture of the landmark viewer: one landmark model at its finest
// level, lit from the eye and seen from a camera that orbits its middle.
// The camera turns by itself until an arrow of the viewer moves it, and
// resumes turning two seconds after the last movement. The frustum is
// fitted to the model along the camera's axes and to the view's shape, so
// the whole model stays in sight in wide and tall views alike.
#pragma once

#include "core/threading/Stopwatch.h"
#include "graphics/model/FixedMath.h"
#include "ui/TickReceiver.h"
#include "ui/UIComponent.h"

#include <cstdint>
#include <vector>

namespace korvel {

class LandmarkModel;

class LandmarkModelView : public UIComponent, public TickReceiver {
public:
    // Bits 0-2 of motion: the movement; bit 3: automatic turning.
    static constexpr int32_t kStill = 0, kTurnDown = 1, kTurnUp = 2, kTiltUp = 3, kTiltDown = 4, kAutomatic = 8;
    static constexpr uint32_t kResumeMs = 2000;
    static constexpr uint8_t kDetailLevel = 3;

    // The model of the id in the landmark renderer's store; none when the
    // renderer has no GL context or the store no such model.
    explicit LandmarkModelView(int32_t modelId);
    ~LandmarkModelView() override;
    LandmarkModelView(const LandmarkModelView&) = delete;
    LandmarkModelView& operator=(const LandmarkModelView&) = delete;

    const char* getClassName() const override { return "LandmarkModelView"; }
    void setParent(UIComponent* parent) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;
    void onTick() override;
    // One tick after elapsedMs milliseconds.
    void tick(uint32_t elapsedMs);

    void turnDown(Fixed factor);
    void turnUp(Fixed factor);
    void tiltUp(Fixed factor);
    void tiltDown(Fixed factor);

    // The largest distance of a vertex from the centre along the unit vector
    // u; the smallest 16.16 step without vertices.
    Fixed largestExtent(const FixedVec3& u) const;
    // The frustum's right and top half extents for a model of half extents
    // w (across) and h (upright) in a view of the aspect (16.16).
    static void fitFrustum(Fixed w, Fixed h, Fixed aspect, Fixed& right, Fixed& top);

    // Whether a paint draws the model: a model with its detail level
    // loaded and measured by the last layout.
    bool drawsModel() const { return model_ != nullptr && measured_; }

    int32_t motion = kAutomatic | kTurnDown;
    int32_t lastMotion = kTurnDown;
    Fixed turn = 0;
    Fixed tilt = 10 * kFixedOne;
    Fixed speed = kFixedOne;
    uint32_t idleTime = 0;
    Fixed frustumRight = 0, frustumTop = 0, frustumNear = 0, frustumFar = 0;

private:
    void measure();
    bool render(uint16_t* pixels, int width, int height);
    void placeCamera(class Camera3D& camera);

    int32_t modelId_;
    LandmarkModel* model_ = nullptr;
    bool hadLowerLevel_ = false;
    bool measured_ = false;
    Fixed aspect_ = kFixedOne;
    Fixed radius_ = 0;
    FixedVec3 centre_;
    Fixed depthExtent_ = 0;
    std::vector<FixedVec3> vertices_;
    std::vector<uint16_t> frame_;
    Stopwatch stopwatch_;
};

}  // namespace korvel
