/*
 * Walks point lists piece by piece, turns each piece into a planar vector and uses dot products to
 * find where a position falls on it. Lengths are summed in planar units and become metres only
 * when a result is handed out. projectedOffsetAlong tests every piece, while
 * nearestPointOnPolyline first picks the nearest list point and then looks only at the pieces
 * touching it. The functions share no state; the cosine factor is looked up again as the latitude
 * changes along the list.
 */
#include "geometry/Polyline.h"

#include <algorithm>
#include <cmath>

#include "geometry/WorldUnits.h"

namespace korvel {

namespace {

int64_t scaled(int64_t dx, int32_t factor) {
    // The product is formed in 64 bits before the shift divides it by 1024: a difference of 1000
    // with factor 512 gives 500.
    return (dx * factor) >> 10;
}

}  // namespace

MapPoint planarVector(MapPoint a, MapPoint b, int32_t factor) {
    return {static_cast<int32_t>(scaled(int64_t{b.x} - a.x, factor)), b.y - a.y};
}

float planarLength(MapPoint a, MapPoint b, int32_t factor) {
    return vectorLength(planarVector(a, b, factor));
}

MapPoint stepAlong(MapPoint a, MapPoint s, uint64_t t, int32_t factor) {
    const int64_t tx = static_cast<int64_t>(t);
    // Dividing by the factor undoes the scaling of x, so the factor must not be 0. With s.x 500, t
    // 2048 and factor 512 the step is 500 units: half the piece is 250 planar units, which are 500
    // world units.
    return {static_cast<int32_t>(a.x + ((((int64_t{s.x} * tx) << 10) / factor) >> 12)),
            static_cast<int32_t>(a.y + ((int64_t{s.y} * tx) >> 12))};
}

MapPoint pointAtDistance(std::span<const MapPoint> p, float limit) {
    if (p.empty()) return MapPoint();
    float sum = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        const int32_t f = latitudeCosFactor(p[i - 1].y);
        const MapPoint s = planarVector(p[i - 1], p[i], f);
        const float length = vectorLength(s);
        // Pieces without length are passed over, which also keeps the division below from dividing
        // by 0. With pieces of 300 and 400 and a limit of 500, the second piece is entered at t =
        // 200 / 400 = 0.5.
        if (sum + length >= limit && length > 0) {
            const float t = (limit - sum) / length;
            return {static_cast<int32_t>(p[i - 1].x + s.x * t * 1024 / f), static_cast<int32_t>(p[i - 1].y + s.y * t)};
        }
        sum += length;
    }
    return p.back();
}

bool projectedOffsetAlong(MapPoint q, std::span<const MapPoint> p, bool fromFirst, PieceRoot pieceRoot, float& metres) {
    auto root = [pieceRoot](float v) {
        return pieceRoot == PieceRoot::Fast ? fastSqrt(v) : static_cast<float>(std::sqrt(static_cast<double>(v)));
    };
    // A bent road can pass the position twice within the span of its pieces:
    // the piece nearest to it holds the projection, not the first one.
    float sum = 0;
    bool found = false;
    double bestSquaredDistance = 0;
    const int n = static_cast<int>(p.size());
    for (int step = 1; step < n; ++step) {
        const MapPoint a = fromFirst ? p[step - 1] : p[n - step];
        const MapPoint b = fromFirst ? p[step] : p[n - step - 1];
        const int32_t f = latitudeCosFactor(a.y);
        const MapPoint s = planarVector(a, b, f);
        const MapPoint r = planarVector(a, q, f);
        const int64_t d = int64_t{r.x} * s.x + int64_t{r.y} * s.y;
        const int64_t squaredLength = int64_t{s.x} * s.x + int64_t{s.y} * s.y;
        // The foot of the perpendicular lies on the piece, ends included, when the dot product is
        // between 0 and the squared length. A piece of two equal points passes too, with t = 0,
        // and stands for its single point.
        if (d >= 0 && d <= squaredLength) {
            const int64_t t = squaredLength == 0 ? 0 : (d << 12) / squaredLength;
            const int64_t px = (int64_t{s.x} * t) >> 12, py = (int64_t{s.y} * t) >> 12;
            const double ex = double(r.x - px), ey = double(r.y - py);
            if (!found || ex * ex + ey * ey < bestSquaredDistance) {
                bestSquaredDistance = ex * ex + ey * ey;
                metres = (sum + root(static_cast<float>(px * px + py * py))) * kMetresPerUnitF;
                found = true;
            }
        }
        sum += root(static_cast<float>(squaredLength));
    }
    if (!found) metres = sum * kMetresPerUnitF;
    return found;
}

void normalizeVector(MapPoint& v) {
    const float length = vectorLength(v);
    if (length == 0) return;
    const float inverse = 1.0f / length;
    // 4096 stands for 1 in the fixed-point vectors; the casts cut the fraction off towards zero.
    v.x = static_cast<int32_t>(v.x * inverse * 4096);
    v.y = static_cast<int32_t>(v.y * inverse * 4096);
}

int nearestPointOnPolyline(std::span<const MapPoint> p, MapPoint& q) {
    const int n = static_cast<int>(p.size());
    if (n == 0) return -1;
    if (n == 1) {
        q = p[0];
        return 0;
    }
    int k = 0;
    uint64_t best = 0;
    for (int i = 0; i < n; ++i) {
        const int64_t dx = scaled(int64_t{q.x} - p[i].x, latitudeCosFactor(p[i].y));
        const int64_t dy = int64_t{q.y} - p[i].y;
        const uint64_t d = static_cast<uint64_t>(dx * dx + dy * dy);
        // The strict comparison keeps the earliest of several equally near points.
        if (i == 0 || d < best) {
            best = d;
            k = i;
        }
    }
    auto dotOf = [&](int piece, int64_t& d, int64_t& squaredLength, MapPoint& s) {
        const MapPoint start = p[piece - 1], end = p[piece];
        s = {static_cast<int32_t>(scaled(int64_t{end.x} - start.x, latitudeCosFactor(end.y))), end.y - start.y};
        const int64_t rx = scaled(int64_t{q.x} - start.x, latitudeCosFactor(q.y));
        const int64_t ry = int64_t{q.y} - start.y;
        d = s.x * rx + s.y * ry;
        squaredLength = int64_t{s.x} * s.x + int64_t{s.y} * s.y;
    };
    int piece = 0;
    int64_t d = 0, squaredLength = 0;
    MapPoint s;
    // An end point of the list touches a single piece; a position beyond that end snaps to the end
    // point itself.
    if (k == 0) {
        piece = 1;
        dotOf(piece, d, squaredLength, s);
        if (d < 0) {
            q = p[0];
            return 1;
        }
    } else if (k == n - 1) {
        piece = n - 1;
        dotOf(piece, d, squaredLength, s);
        if (d > squaredLength) {
            q = p[n - 1];
            return n - 1;
        }
    } else {
        // An inner point touches two pieces. The one after it is tried first; if the position lies
        // behind its start, the one before is tried, and if it lies past that one's end too, the
        // shared point is the answer.
        piece = k + 1;
        dotOf(piece, d, squaredLength, s);
        if (d < 0) {
            piece = k;
            dotOf(piece, d, squaredLength, s);
            if (d > squaredLength) {
                q = p[k];
                return k;
            }
        }
    }
    const MapPoint start = p[piece - 1];
    // Catches a zero squared length before the division below.
    if (squaredLength == 0 || d <= 0) {
        q = start;
        return piece;
    }
    const uint64_t t =
        std::min<uint64_t>((static_cast<uint64_t>(d) << 12) / static_cast<uint64_t>(squaredLength), 4096);
    q = stepAlong(start, s, t, latitudeCosFactor(start.y));
    return piece;
}

float projectedOffsetOnPolyline(MapPoint position, std::span<const MapPoint> points, bool fromFirst) {
    float metres = 0;
    // The offset is filled in even when nothing was hit, with the whole length, so the answer must
    // be checked to return 0 then.
    return projectedOffsetAlong(position, points, fromFirst, PieceRoot::Fast, metres) ? metres : 0.0f;
}

float offsetOnPolylineSegment(MapPoint position, std::span<const MapPoint> p, int k, bool fromFirst) {
    const int n = static_cast<int>(p.size());
    float sum = 0;
    int i = fromFirst ? 0 : n - 1;
    const int step = fromFirst ? 1 : -1;
    // The walk ends at the near end of piece k, and the straight distance from there to the
    // position is added last. For five points and k = 3 it passes points 0, 1, 2 from the first
    // end, or 4, 3 from the last.
    const int stop = fromFirst ? k - 1 : k;
    while (i != stop) {
        const int j = i + step;
        if (j < 0 || j >= n) return sum * kMetresPerUnitF;
        sum += planarLength(p[i], p[j], latitudeCosFactor(p[i].y));
        i = j;
    }
    if (i < 0 || i >= n) return sum * kMetresPerUnitF;
    return (sum + planarLength(p[i], position, latitudeCosFactor(p[i].y))) * kMetresPerUnitF;
}

}  // namespace korvel
