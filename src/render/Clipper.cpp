/*
 * Cuts polygons and segments to the rectangle given to setRect(), rewriting the caller's points. A
 * polygon passes through clipSide() once per side, swapping between the caller's array and
 * scratch_, so that array needs room for kCapacity points whatever the count. A segment is treated
 * as a parameter range from 0 to 1 that clipParameter() narrows side by side.
 */
#include "render/Clipper.h"

namespace korvel {
namespace {

// P + trunc((C - P) x (edge - P') / (C' - P')), in single precision as the
// renderer has always placed its crossing points.
int32_t interpolate(int32_t p, int32_t c, int32_t pAlong, int32_t cAlong, int32_t edge) {
    const float delta = static_cast<float>(c) - static_cast<float>(p);
    const float t = static_cast<float>(edge) - static_cast<float>(pAlong);
    // Never zero for crossing(): it is asked only for edges with one end inside the side and the
    // other outside.
    const float span = static_cast<float>(cAlong) - static_cast<float>(pAlong);
    return p + static_cast<int32_t>(delta * t / span);
}

}  // namespace

Clipper::Clipper() : scratch_(kCapacity) {}

int Clipper::clipSide(const MapPoint* in, int count, MapPoint* out, Side side) const {
    auto inside = [&](const MapPoint& q) {
        switch (side) {
            case Side::MaxX:
                return q.x <= rect_.maxX;
            case Side::MinX:
                return q.x >= rect_.minX;
            case Side::MaxY:
                return q.y <= rect_.maxY;
            case Side::MinY:
                return q.y >= rect_.minY;
        }
        return false;
    };
    // The crossing is computed on the border but placed one unit beyond it. With maxX 100, the
    // edge from (90, 0) to (110, 40) gives y = 40 x 10 / 20 = 20 and the point (101, 20).
    auto crossing = [&](const MapPoint& p, const MapPoint& c) {
        switch (side) {
            case Side::MaxX:
                return MapPoint{rect_.maxX + 1, interpolate(p.y, c.y, p.x, c.x, rect_.maxX)};
            case Side::MinX:
                return MapPoint{rect_.minX - 1, interpolate(p.y, c.y, p.x, c.x, rect_.minX)};
            case Side::MaxY:
                return MapPoint{interpolate(p.x, c.x, p.y, c.y, rect_.maxY), rect_.maxY + 1};
            case Side::MinY:
                return MapPoint{interpolate(p.x, c.x, p.y, c.y, rect_.minY), rect_.minY - 1};
        }
        return p;
    };
    int n = 0;
    // Starting from the last point includes the closing edge; count must be at least 1.
    MapPoint previous = in[count - 1];
    bool previousInside = inside(previous);
    for (int i = 0; i < count; ++i) {
        const MapPoint& current = in[i];
        const bool currentInside = inside(current);
        if (currentInside != previousInside) {
            // -1 reports a full buffer, which clipPolygon() turns into 0 like an empty result.
            if (n == kCapacity) return -1;
            out[n++] = crossing(previous, current);
        }
        if (currentInside) {
            if (n == kCapacity) return -1;
            out[n++] = current;
        }
        previous = current;
        previousInside = currentInside;
    }
    return n;
}

int Clipper::clipPolygon(MapPoint* points, int count) {
    if (count <= 0 || count > kCapacity) return 0;
    MapPoint* buffers[2] = {points, scratch_.data()};
    int n = count;
    const Side sides[4] = {Side::MaxX, Side::MinX, Side::MaxY, Side::MinY};
    // Passes 0 and 2 write scratch_, passes 1 and 3 write points, so the even number of passes
    // leaves the result with the caller.
    for (int pass = 0; pass < 4; ++pass) {
        n = clipSide(buffers[pass & 1], n, buffers[(pass + 1) & 1], sides[pass]);
        if (n <= 0) return 0;
    }
    return n;
}

bool Clipper::clipParameter(float p, float q, float& t0, float& t1) {
    // Negative p means the segment enters across this side and may raise t0; positive p means it
    // leaves and may lower t1. With p zero it runs parallel, and q alone tells whether it lies
    // outside.
    if (p < 0) {
        const float r = q / p;
        if (r > t1) return false;
        if (r > t0) t0 = r;
    } else if (p > 0) {
        const float r = q / p;
        if (r < t0) return false;
        if (r < t1) t1 = r;
    } else if (q < 0) {
        return false;
    }
    return true;
}

bool Clipper::clipSegment(MapPoint& a, MapPoint& b) const {
    const MapRect& r = rect_;
    if ((a.x < r.minX && b.x < r.minX) || (a.x > r.maxX && b.x > r.maxX) || (a.y < r.minY && b.y < r.minY) ||
        (a.y > r.maxY && b.y > r.maxY))
        return false;
    auto in = [&](const MapPoint& p) { return p.x >= r.minX && p.x <= r.maxX && p.y >= r.minY && p.y <= r.maxY; };
    if (in(a) && in(b)) return true;
    const float dx = static_cast<float>(b.x) - static_cast<float>(a.x);
    const float dy = static_cast<float>(b.y) - static_cast<float>(a.y);
    float t0 = 0, t1 = 1;
    auto f = [](int64_t v) { return static_cast<float>(v); };
    // The differences are taken in 64 bits, as they may not fit 32. For x from 0 to 200 and a
    // rectangle from 50 to 150, t0 becomes -50 / -200 = 0.25 and t1 150 / 200 = 0.75.
    if (!clipParameter(-dx, f(int64_t{a.x} - r.minX), t0, t1) || !clipParameter(dx, f(int64_t{r.maxX} - a.x), t0, t1) ||
        !clipParameter(-dy, f(int64_t{a.y} - r.minY), t0, t1) || !clipParameter(dy, f(int64_t{r.maxY} - a.y), t0, t1))
        return false;
    // Both new ends are measured from the uncut a, so it is kept before either is written.
    const MapPoint start = a;
    if (t1 < 1) b = {start.x + static_cast<int32_t>(dx * t1), start.y + static_cast<int32_t>(dy * t1)};
    if (t0 > 0) a = {start.x + static_cast<int32_t>(dx * t0), start.y + static_cast<int32_t>(dy * t0)};
    return true;
}

}  // namespace korvel
