// How the map maps world positions to frame pixels and back: the fixed-point
// matrices built once per frame for the flat view (tilt 0) or the
// perspective view (tilt 1..45 degrees), the visible world box grown into the
// clip rectangle, and the four frustum edges that cull landmark boxes.
#pragma once

#include "geometry/FixedPoint.h"
#include "geometry/MapPoint.h"

#include <cstdint>

namespace korvel {

// Matrix operations of the projection (16.16, column major).
void fxMatrixProduct(const FxMatrix& a, const FxMatrix& b, FxMatrix& result);
// x' = m0 x + m4 y + m8 z (rounded, shifted) + m12, likewise y', z', w'.
void fxTransformPoint(const FxMatrix& m, const int64_t in[3], int64_t out[4]);
// The same with a fourth input component multiplying m12..m15.
void fxTransformVector4(const FxMatrix& m, const int64_t in[4], int64_t out[4]);

// Bounds of the world in world units.
inline constexpr int32_t kWorldMaxX = 108193848;
inline constexpr int32_t kWorldMaxY = 54096923;

// A side of the visible quadrilateral: normal (24.8), a corner, an offset.
struct FrustumEdge {
    int32_t nx = 0, ny = 0;
    int32_t cornerX = 0, cornerY = 0;
    int64_t offset = 0;
};

class ViewProjection {
public:
    static constexpr uint16_t kNoRotation = 360;

    // Builds the matrices, the clip rectangle and the frustum for the view;
    // `widthBase` and `roundedScale` set the clip margin.
    void setup(MapPoint centre, float scale, uint16_t rotation, uint32_t tilt, int width, int height, int anchorX,
               int anchorY, uint32_t widthBase);

    // Pixels; values beyond the 32-bit range saturate.
    void worldToScreen(int32_t x, int32_t y, int32_t& px, int32_t& py) const;
    MapPoint screenToWorld(int32_t px, int32_t py) const;

    // The four edges from the corners (made on first use in a frame).
    void computeFrustumEdges();
    // Box as 24.8 offsets from the frustum centre: inside or crossing.
    bool boxInFrustum(int64_t xmin, int64_t ymin, int64_t xmax, int64_t ymax) const;
    static void normaliseEdge(int32_t& nx, int32_t& ny);

    // Scale split: world deltas shift right by scaleShift before they meet
    // a 16.16 matrix; scaleFactor is the remaining factor.
    static void splitScale(float scale, int& shift, float& factor);
    // The cosine correction of the east-west axis at this latitude and scale.
    static float latitudeScaleFor(int32_t latitudeFactor, float scale);

    MapPoint centre;
    float scale = 2.0f;
    uint16_t rotation = kNoRotation;
    uint32_t tilt = 0;
    int width = 0, height = 0;
    int anchorX = 0, anchorY = 0;
    int scaleShift = 0;
    float scaleFactor = 0.5f;
    int32_t latitudeFactor = 1024;
    float latitudeScale = 1.0f;
    Fixed headingSin = 0, headingCos = kFixedOne;
    int32_t eyeDepth = 0;
    // Perspective view: pixels by which the projected frame is moved so that
    // the centre lies on the anchor.
    int32_t screenShiftX = 0, screenShiftY = 0;
    FxMatrix view, inverse, projection, modelView;
    MapRect clip;
    MapPoint frustumCentre;
    MapPoint frustumCorners[4];  // 24.8 offsets from the centre
    FrustumEdge edges[4];
    bool edgesValid = false;

private:
    void computeViewBounds(uint32_t widthBase, uint32_t roundedScale);
    int64_t scaledDelta(int64_t delta) const;
};

}  // namespace korvel
