/*
 * Turns map elements and route segments into ordered point lists, then measures distances,
 * directions and shapes along them. Single-element functions read their points through readElement
 * and orient them by comparing a node with the element's first node; segment functions go through
 * segmentPoints, which yields travel order. Distance walks across several segments use RouteWalk
 * for the position and walkLimit for the sum and the cut. maneuverGeometry joins two such walks,
 * attachManeuverGeometry stores the result on a segment, and maneuverArrowTriangles reads it from
 * there, so attaching must come first.
 */
#include "mapdata/PointListGeometry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/Polyline.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapFile.h"

namespace korvel {

namespace {

// Reciprocal of the 0.1852 metres in a unit: 10 m are 53.99568 units.
constexpr double kUnitsPerMetre = 5.399568;
constexpr float kTwentyMetres = 107.99136f;
constexpr double kTwentyMetresExact = 107.9913606911447;
constexpr int64_t kFarSquaredUnits = 10000;  // (100 units)^2
constexpr float kBehindMetres = 25.0f;

// Plain coordinate difference without the latitude factor, so its x is in map units and must not
// be mixed with planar vectors.
MapPoint difference(MapPoint a, MapPoint b) {
    return {a.x - b.x, a.y - b.y};
}

struct Element {
    PointBuffer points;
    uint32_t firstNode = 0;
};

// Drops the offset's top bit before reading, so an offset with that bit set reaches the same
// element. Success guarantees at least one point, which is why callers use front() and back()
// unchecked.
bool readElement(const MapFile* map, uint32_t offset, Element& e) {
    if (!map) return false;
    e.points.clear();
    e.firstNode = map->readElementPolyline(offset & 0x7FFFFFFF, e.points);
    return e.firstNode != MapFile::kBadElement && !e.points.empty();
}

// The element's points ordered away from the end that is not at `node`:
// reversed when the node is the element's first node.
PointBuffer awayFromFarEnd(const Element& e, uint32_t node) {
    PointBuffer p = e.points;
    if (node == e.firstNode) std::reverse(p.begin(), p.end());
    return p;
}

// The points in the travel direction of a route segment.
bool segmentPoints(const RouteSegment& s, PointBuffer& points) {
    Element e;
    if (!readElement(s.map, s.elementId(), e)) return false;
    points = std::move(e.points);
    if (s.startNode != e.firstNode) std::reverse(points.begin(), points.end());
    return true;
}

// A walk along a route, in travel direction or against it, that crosses
// from segment to segment.
class RouteWalk {
public:
    RouteWalk(const RouteSegment* segment, bool withTravel) : segment_(segment), withTravel_(withTravel) {}

    // Places the walk at the start of the segment (its travel start, or its
    // travel end when walking against the travel direction).
    bool begin() {
        if (!segment_ || !segmentPoints(*segment_, points_)) return false;
        if (!withTravel_) std::reverse(points_.begin(), points_.end());
        return true;
    }
    // Continues at `index` (the next point, in travel order) from `current`.
    void resume(int index) { next_ = withTravel_ ? index : static_cast<int>(points_.size()) - 1 - index; }
    // Against the travel direction the list is reversed, so indices mirror: with 5 points, walk
    // position 1 is travel index 3. resume applies the same mirror the other way.
    int travelIndex() const { return withTravel_ ? next_ : static_cast<int>(points_.size()) - 1 - next_; }

    MapPoint first() const { return points_.front(); }
    // The next point of the walk; false when the route ends (or an element
    // cannot be read, `broken` then set).
    bool nextPoint(MapPoint& point) {
        // A loop, not a single step, so that a segment with just one point is passed over. Once
        // the route has ended segment_ is null, and nextPoint must not be called again.
        while (next_ >= static_cast<int>(points_.size())) {
            segment_ = withTravel_ ? segment_->next : segment_->previous;
            if (!segment_) return false;
            if (!begin()) {
                broken_ = true;
                return false;
            }
            // Point 0 of the new segment is the junction the walk already stands on.
            next_ = 1;
        }
        point = points_[next_];
        return true;
    }
    void advance() { ++next_; }
    const RouteSegment* segment() const { return segment_; }
    bool broken() const { return broken_; }

private:
    const RouteSegment* segment_;
    bool withTravel_;
    PointBuffer points_;
    int next_ = 1;
    bool broken_ = false;
};

// `lastPiece` is the whole planar vector of the last piece looked at, even when the walk was cut
// inside it. `sum` counts in 1/4096 units.
struct WalkEnd {
    MapPoint point;
    MapPoint lastPiece{0, 0};
    uint64_t sum = 0;
};

// Walks from `current` until `limit` (1/4096 units), calling `onStart` at the
// start of every piece; the cut point (or the last point reached) is answered.
template <typename OnStart>
WalkEnd walkLimit(RouteWalk& walk, MapPoint current, uint64_t limit, OnStart onStart) {
    WalkEnd end;
    MapPoint next;
    while (walk.nextPoint(next)) {
        const int32_t f = latitudeCosFactor(current.y);
        const MapPoint s = planarVector(current, next, f);
        // Whole units first, then the shift: a piece of 60.7 units counts as 60 x 4096 = 245760.
        const uint64_t length = static_cast<uint64_t>(vectorLength(s)) << 12;
        end.lastPiece = s;
        // Strictly greater, so a piece that ends exactly at the limit is taken whole. `sum`
        // therefore never exceeds `limit`, and the subtraction below cannot wrap.
        if (end.sum + length > limit) {
            onStart(current);
            // `t` is the share of the piece in 1/4096. With a limit of 327680 (80 units), 204800
            // walked (50 units) and a piece of 245760 (60 units), t = 122880 x 4096 / 245760 =
            // 2048, the middle of the piece.
            const uint64_t t = length == 0 ? 0 : ((limit - end.sum) << 12) / length;
            end.point = t > 0 ? stepAlong(current, s, t, f) : current;
            end.sum = limit;
            return end;
        }
        onStart(current);
        end.sum += length;
        current = next;
        // Reached only after a whole piece: after a cut the walk still points at the end of the
        // cut piece, which pointAheadOnRoute hands back as `index`.
        walk.advance();
    }
    end.point = current;
    return end;
}

}  // namespace

bool projectedOffsetOnElement(MapPoint position, uint32_t elementOffset, uint32_t node, const MapFile* map,
                              float& metres) {
    metres = 0;
    Element e;
    if (!readElement(map, elementOffset, e)) return false;
    // Measured from the node's end: forward from the first point when the
    // node is the element's first node.
    if (projectedOffsetAlong(position, e.points, node == e.firstNode, PieceRoot::Fast, metres)) return true;
    // Drops whatever the failed projection may have written, so false comes with 0 metres on every
    // path.
    metres = 0;
    return false;
}

float projectedOffsetOnElementExact(MapPoint position, uint32_t elementOffset, uint32_t node, const MapFile* map) {
    Element e;
    if (!readElement(map, elementOffset, e)) return -1.0f;
    float metres = 0;
    // The answer is not checked: the metres the call leaves are returned whether or not the
    // position projects onto a piece.
    projectedOffsetAlong(position, e.points, node == e.firstNode, PieceRoot::Exact, metres);
    return metres;
}

uint32_t elementLength(uint32_t elementOffset, const MapFile* map) {
    Element e;
    // Offset 0 counts as no element.
    if (elementOffset == 0 || !readElement(map, elementOffset, e)) return 0;
    uint64_t sum = 0;
    // Each piece loses its fraction of a unit before it is added: pieces of 100.9 and 50.9 units
    // give 150, which is 27.78 m and is returned as 27.
    for (size_t i = 1; i < e.points.size(); ++i)
        sum += static_cast<uint64_t>(planarLength(e.points[i - 1], e.points[i], latitudeCosFactor(e.points[i - 1].y)));
    return static_cast<uint32_t>(sum * kMetresPerUnitF);
}

MapPoint elementDirectionAtNode(uint32_t elementOffset, uint32_t node, const MapFile* map) {
    Element e;
    if (!readElement(map, elementOffset, e)) return {0, 0};
    const PointBuffer p = awayFromFarEnd(e, node);
    const MapPoint start = p.front();
    const int32_t f = latitudeCosFactor(start.y);
    for (size_t i = 1; i < p.size(); ++i) {
        const MapPoint d = planarVector(start, p[i], f);
        // Distance is taken straight from the start, not along the line. A planar vector (60, 80)
        // gives exactly 10000 and is passed over; (61, 80) gives 10121 and is taken. The products
        // need 64 bits because a square overflows 32 bits from 46341 on.
        if (int64_t{d.x} * d.x + int64_t{d.y} * d.y > kFarSquaredUnits) return difference(p[i], start);
    }
    return difference(p.back(), start);
}

MapPoint elementVectorAtNode(uint32_t elementOffset, uint32_t node, const MapFile* map) {
    Element e;
    if (!readElement(map, elementOffset, e)) return {0, 0};
    const PointBuffer p = awayFromFarEnd(e, node);
    return difference(pointAtDistance(p, kTwentyMetres), p.front());
}

MapPoint segmentBackVector(const RouteSegment& segment) {
    PointBuffer p;
    if (!segmentPoints(segment, p)) return {0, 0};
    std::reverse(p.begin(), p.end());
    // 107.99136 x 4096, truncated to 442332. The reversal above makes front() the segment's end,
    // so the loop runs backwards from the exit junction.
    const uint64_t limit = static_cast<uint64_t>(kTwentyMetresExact * 4096);
    uint64_t sum = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        const int32_t f = latitudeCosFactor(p[i - 1].y);
        const MapPoint s = planarVector(p[i - 1], p[i], f);
        // Multiplied before the cast, unlike in walkLimit, so a fraction of a unit is kept.
        const uint64_t length = static_cast<uint64_t>(vectorLength(s) * 4096);
        if (sum + length > limit) {
            // `length` cannot be 0 here: `sum` is at most `limit`, so a piece without length fails
            // the test above.
            const uint64_t t = ((limit - sum) << 12) / length;
            return difference(stepAlong(p[i - 1], s, t, f), p.front());
        }
        sum += length;
    }
    return difference(p.back(), p.front());
}

MapPoint segmentExitVector(const RouteSegment& segment) {
    PointBuffer p;
    if (!segmentPoints(segment, p)) return {0, 0};
    const MapPoint start = p.front();
    const int32_t f = latitudeCosFactor(start.y);
    // The first point farther than 20 m in a straight line from the start.
    for (size_t i = 1; i < p.size(); ++i)
        if (planarLength(start, p[i], f) > kTwentyMetres) return difference(p[i], start);
    // No point lies that far off, so the segment's end serves. Nothing is interpolated here: with
    // a long first piece the vector is much longer than 20 m, where segmentBackVector would cut
    // it.
    return difference(p.back(), start);
}

bool appendSegmentGeometry(const RouteSegment& segment, PointBuffer& out, const MapPoint* start, const MapPoint* end) {
    PointBuffer p;
    if (!segmentPoints(segment, p)) return false;
    // Pieces are numbered by their end point: piece k runs from p[k - 1] to
    // p[k]. The points strictly after the start's piece begins and before
    // the end's piece ends lie between the two.
    int first = 0;
    int last = static_cast<int>(p.size()) - 1;
    MapPoint from, to;
    if (start) {
        from = *start;
        // `from` is passed by reference and appended afterwards, so the list gets the projected
        // point. A negative index is raised to 0.
        first = std::max(nearestPointOnPolyline(p, from), 0);
        out.push_back(from);
    }
    if (end) {
        to = *end;
        // The end's piece k finishes at p[k], so the last stored point before the end is p[k - 1].
        last = std::max(nearestPointOnPolyline(p, to), 1) - 1;
    }
    // A start on piece 2 and an end on piece 4 append p[2] and p[3]. With both on piece 3, `first`
    // is 3 and `last` is 2, so no stored point is added between them.
    for (int i = first; i <= last; ++i) out.push_back(p[static_cast<size_t>(i)]);
    if (end) out.push_back(to);
    return true;
}

MapPoint pointAheadOnRoute(const RouteSegment*& segment, MapPoint start, int& index, MapPoint& lastPiece, float metres,
                           float& remaining) {
    remaining = 0;
    lastPiece = {0, 0};
    RouteWalk walk(segment, true);
    if (!walk.begin()) return MapPoint{};
    // Cut to whole units before the shift: 10 m are 53.99 units and become 53 x 4096 = 217088.
    // `metres` must not be negative, since the limit is unsigned.
    const uint64_t limit = static_cast<uint64_t>(metres * kUnitsPerMetre) << 12;
    MapPoint current = walk.first();
    // One unset coordinate is enough to begin at the segment's first point; the incoming `index`
    // is then ignored.
    if (start.x != kUnsetCoordinate && start.y != kUnsetCoordinate) {
        current = start;
        walk.resume(index);
    }
    const WalkEnd end = walkLimit(walk, current, limit, [](MapPoint) {});
    segment = walk.segment();
    index = segment ? walk.travelIndex() : index;
    lastPiece = end.lastPiece;
    // 0 after a cut, because walkLimit sets `sum` to the limit. If 100 m (539 units) are asked for
    // and the route ends after 300 units, 239 x 0.1852 leaves about 44.3 m.
    remaining = static_cast<float>(limit - end.sum) * kMetresPerUnitF / 4096;
    return end.point;
}

std::unique_ptr<GeoPointList> geometryAlongRoute(const RouteSegment* segment, float metres, bool ahead) {
    if (!segment) return nullptr;
    // Looking ahead begins on the following segment, so the last segment of a route has nothing
    // ahead and gives null.
    RouteWalk walk(ahead ? segment->next : segment, ahead);
    if (!walk.begin()) return nullptr;
    auto list = std::make_unique<GeoPointList>();
    const uint64_t limit = static_cast<uint64_t>(metres * kUnitsPerMetre * 4096);
    GeoPointList* out = list.get();
    // Walking backwards, points go in at the front, so both kinds of list read in travel order:
    // the one behind ends at the junction, the one ahead starts there.
    auto add = [out, ahead](MapPoint p) {
        if (ahead)
            out->pushBack(p);
        else
            out->pushFront(p);
    };
    const WalkEnd end = walkLimit(walk, walk.first(), limit, add);
    // walkLimit reports only the starts of pieces; without this the list would lack its final
    // point.
    add(end.point);
    return list;
}

std::unique_ptr<GeoPointList> maneuverGeometry(const RouteSegment& segment, float aheadMetres) {
    std::unique_ptr<GeoPointList> behind = geometryAlongRoute(&segment, kBehindMetres, false);
    std::unique_ptr<GeoPointList> ahead;
    if (aheadMetres != 0) ahead = geometryAlongRoute(&segment, aheadMetres, true);
    if (!behind) return ahead;
    behind->appendList(ahead);
    return behind;
}

void attachManeuverGeometry(RouteSegment& segment, const ManeuverGroupRules& rules) {
    const uint8_t kind = segment.maneuverKind();
    // A nonzero position means a group already holds this segment, so calling this for each
    // segment in route order does not start a second group inside the first.
    if (kind == 0 || kind == 6 || segment.groupPosition != 0) return;
    // Without this rule any segment that got this far starts a group; without `continuesGroup` the
    // group is that segment alone.
    if (rules.startsGroup && !rules.startsGroup(segment)) return;
    float ahead = kBehindMetres;
    std::vector<RouteSegment*> group{&segment};
    for (RouteSegment* s = segment.next; s && rules.continuesGroup && rules.continuesGroup(*s); s = s->next) {
        // The geometry reaches 25 m past the end of the last member: further members of 40 m and
        // 30 m make 25 + 40 + 30 = 95 m.
        ahead += static_cast<float>(s->lengthMetres);
        group.push_back(s);
    }
    std::unique_ptr<GeoPointList> geometry = maneuverGeometry(segment, ahead);
    MapRect box;
    if (geometry && !geometry->empty()) {
        const MapPoint first = geometry->points().front();
        box = {first.x, first.y, first.x, first.y};
        for (MapPoint p : geometry->points()) {
            box.minX = std::min(box.minX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxX = std::max(box.maxX, p.x);
            box.maxY = std::max(box.maxY, p.y);
        }
    }
    MapRect groupBox = group.front()->bounds;
    for (size_t i = 0; i < group.size(); ++i) {
        group[i]->groupPosition = static_cast<uint32_t>(i + 1);
        const MapRect& b = group[i]->bounds;
        groupBox = {std::min(groupBox.minX, b.minX), std::min(groupBox.minY, b.minY), std::max(groupBox.maxX, b.maxX),
                    std::max(groupBox.maxY, b.maxY)};
    }
    RouteSegment* last = group.back();
    last->maneuverGeometry = std::move(geometry);
    last->geometryBounds = box;
    // Overwrites the last member's own rectangle, so the union has to be finished first.
    last->bounds = groupBox;
}

bool maneuverArrowTriangles(const RouteSegment& segment, int widthMetres, int lengthMetres, MapPoint out[6]) {
    const GeoPointList* g = segment.maneuverGeometry.get();
    if (!g || g->count() < 2) return false;
    auto it = g->points().rbegin();
    const MapPoint apex = *it++;
    MapPoint reference = *it++;
    // When the piece before the apex runs exactly along an axis, the direction comes from one
    // point further back, if there is one.
    if ((reference.x == apex.x || reference.y == apex.y) && it != g->points().rend()) reference = *it;
    const int32_t f = latitudeCosFactor(apex.y);
    MapPoint u = planarVector(reference, apex, f);
    normalizeVector(u);
    // `u` turned by 90 degrees at the same length, so +h and -h reach the two base corners.
    const MapPoint normal{-u.y, u.x};
    // `base` moved by `units` along a 4096-long planar direction.
    auto along = [f](MapPoint base, MapPoint dir, double units) {
        // The factor 1024 / f turns planar x back into map x: with f = 512, 10 units along x
        // become 20 in the map. y needs no scaling.
        return MapPoint{static_cast<int32_t>(base.x + dir.x * units / 4096 * 1024 / f),
                        static_cast<int32_t>(base.y + dir.y * units / 4096)};
    };
    const double h = widthMetres / 2.0 * kUnitsPerMetre;
    const double a = lengthMetres * kUnitsPerMetre;
    // Outer triangle: its base lies 16 units behind the apex, its tip the full length ahead of
    // that base.
    const MapPoint b1 = along(apex, u, -16);
    out[0] = along(b1, normal, h);
    out[1] = along(b1, normal, -h);
    out[2] = along(b1, u, a);
    const MapPoint b2 = along(apex, u, 5);
    const double h2 = (widthMetres - 10) / 2.0 * kUnitsPerMetre;
    // The inner triangle is 10 m narrower and shortened in proportion, in whole metres: width 20
    // and length 25 give 10 x 25 / 20 = 12 m. A width of 0 is caught before the division.
    const double a2 = (widthMetres != 0 ? (widthMetres - 10) * lengthMetres / widthMetres : 0) * kUnitsPerMetre;
    out[3] = along(b2, normal, h2);
    out[4] = along(b2, normal, -h2);
    out[5] = along(b2, u, a2);
    return true;
}

bool sameStreetName(const MapFile* mapA, uint32_t elementA, const MapFile* mapB, uint32_t elementB) {
    if (!mapA || !mapB) return false;
    if (mapA == mapB && elementA == elementB) return true;
    if (mapA == mapB) {
        const uint32_t a = mapA->readElementNameRef(elementA);
        // Within one map it is enough to compare name references. Reference 0 matches nothing, so
        // two elements that both give 0 count as different.
        return a != 0 && a == mapA->readElementNameRef(elementB);
    }
    std::string nameA, nameB;
    if (mapA->decodeName(elementA, nameA, MapFile::NameMode::FirstPart, nullptr, nullptr, false) != MapFile::kNameWhole)
        return false;
    if (mapB->decodeName(elementB, nameB, MapFile::NameMode::FirstPart, nullptr, nullptr, false) != MapFile::kNameWhole)
        return false;
    // Across two maps the decoded text decides, and only if both names decoded whole.
    return nameA == nameB;
}

}  // namespace korvel
