// Cuts frame primitives to the clip rectangle in world units before they are
// projected: polygons side by side (Sutherland-Hodgman), segments by their
// parameter range (Liang-Barsky). A point is inside when it lies within the
// rectangle, borders included.
#pragma once

#include "geometry/MapPoint.h"

#include <cstdint>
#include <vector>

namespace korvel {

class Clipper {
public:
    static constexpr int kCapacity = 4096;

    Clipper();

    void setRect(const MapRect& rect) { rect_ = rect; }
    const MapRect& rect() const { return rect_; }

    // Clips the polygon held in points[0..count) in place and answers the
    // new count (0 when nothing remains). Each side may add a point per
    // crossing; a polygon that would outgrow the buffers is dropped (0), so
    // that nothing is ever written beyond them.
    int clipPolygon(MapPoint* points, int count);

    // Clips (a, b) to the rectangle; false when nothing of it is visible.
    bool clipSegment(MapPoint& a, MapPoint& b) const;
    static bool clipParameter(float p, float q, float& t0, float& t1);

private:
    enum class Side { MaxX, MinX, MaxY, MinY };
    int clipSide(const MapPoint* in, int count, MapPoint* out, Side side) const;

    MapRect rect_;
    std::vector<MapPoint> scratch_;
};

}  // namespace korvel
