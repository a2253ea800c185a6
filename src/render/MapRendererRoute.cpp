// The route stage of a frame: the published route, itinerary preview and
// blocked roads as screen lines, and the turn arrows of the maneuvers shown.
// The route, where guidance has the vehicle, the traffic and the road blocks
// are held by pointer copies of what was published; the itinerary, which
// changes on the user-interface thread, is read under the route lock.
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/PointListGeometry.h"
#include "navigation/itinerary/Itinerary.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteSource.h"
#include "navigation/routing/VehicleOnRoute.h"
#include "navigation/traffic/TrafficSnapshot.h"
#include "navigation/traffic/TrafficView.h"
#include "render/MapRenderer.h"

#include <mutex>

namespace korvel {
namespace {

// Kind bits of a route line.
constexpr uint8_t kActiveKind = 8;
// The kinds of a route line are bits and can be combined: the active piece with a traffic event
// has 8 + 32 = 40, and with the arrow as well 56.
constexpr uint8_t kArrowKind = 16;
constexpr uint8_t kTrafficKind = 32;
// Kinds of an itinerary line: along a road, or straight to a waypoint off it.
constexpr uint8_t kItineraryRoadKind = 0;
// These are plain numbers, not bits: an itinerary line is one or the other.
constexpr uint8_t kItineraryStraightKind = 1;
// An arrow head is two triangles, points 0 to 2 for the border and 3 to 5 for the fill.
constexpr int kArrowHeadPoints = 6;
constexpr uint32_t kImageryFlag = 0x2;

// Boxes that only touch count as overlapping. An unset first box overlaps nothing, so a piece
// without bounds is not drawn.
bool overlaps(const MapRect& a, const MapRect& b) {
    return !a.isUnset() && a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

bool contains(const MapRect& box, MapPoint p) {
    return p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY;
}

// A projected point can lie far off the screen, so it is limited before narrowing: 100000 becomes
// 32767.
int16_t toPixel16(int32_t v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

}  // namespace

// Clips and projects a single line without merging short steps. The top lines join the route's own
// list; the others go to the list of blocked roads. Clipping changes only this function's copies
// of the points.
void MapRenderer::emitClippedLine(MapPoint a, MapPoint b, uint8_t kind, bool top) {
    if (!clipper_.clipSegment(a, b)) return;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    projection_.worldToScreen(a.x, a.y, x0, y0);
    projection_.worldToScreen(b.x, b.y, x1, y1);
    const ScreenLine line{toPixel16(x0), toPixel16(y0), toPixel16(x1), toPixel16(y1), kind};
    if (top) {
        lines.pushTop(line);
    } else {
        blocked.push(line);
    }
}

// Returns the first piece, from the maneuver on, whose maneuver geometry has at least two points,
// or null if there is none.
const RouteSegment* MapRenderer::findArrowPiece(const Route& route, const RouteSegment* maneuver) const {
    // Without guidance the first maneuver of the route shows its arrow. The
    // maneuver is looked for in this route, not followed: guidance may still
    // name a segment of a route that was replaced, and a maneuver of another
    // route marks none of this one's pieces.
    const RouteSegment* start = route.head();
    if (maneuver) {
        while (start && start != maneuver) start = start->next;
        // A maneuver that is not in this route is handed back as a mere address. The caller only
        // compares it with its own pieces and does not read through it.
        if (!start) return maneuver;
    }
    for (const RouteSegment* s = start; s; s = s->next)
        if (s->maneuverGeometry && s->maneuverGeometry->count() >= 2) return s;
    return nullptr;
}

// Draws one piece of the route. The first piece is cut at the route's start and the last at its
// end; an unset point means no cut.
void MapRenderer::emitRoutePiece(const Route& route, const RouteSegment& piece, const RouteSegment* activePiece,
                                 uint8_t kind) {
    const MapPoint* start = piece.previous ? nullptr : &route.start;
    const MapPoint* end = piece.next ? nullptr : &route.end;
    if (start && start->isUnset()) start = nullptr;
    if (end && end->isUnset()) end = nullptr;
    routePoints_.clear();
    // The active piece is drawn in two parts that meet at the vehicle. The part behind loses the
    // active bit but keeps the others, so kind 40 becomes 32; the part ahead keeps its full kind.
    if (&piece == activePiece && !vehiclePosition.isUnset()) {
        // Behind the vehicle the active piece is drawn as travelled.
        if (appendSegmentGeometry(piece, routePoints_, start, &vehiclePosition))
            emitPolyline(routePoints_.data(), routePoints_.size(), minStep, 0, nullptr, kind & ~kActiveKind);
        // Geometry is appended to the buffer, so the part behind must be cleared out before the
        // part ahead is read.
        routePoints_.clear();
        start = &vehiclePosition;
    }
    if (appendSegmentGeometry(piece, routePoints_, start, end))
        emitPolyline(routePoints_.data(), routePoints_.size(), minStep, 0, nullptr, kind);
}

// Turns the current route into screen lines and arrow heads. The lists are emptied first, so that
// a false result leaves nothing of an earlier route. Segments are followed by plain pointers,
// which the shared pointer held here keeps valid during the walk.
bool MapRenderer::buildRouteLines() {
    lines.clear();
    arrowHeads.clear();
    arrowBits = 0;
    if (!routeSource_) return false;
    const std::shared_ptr<const Route> route = routeSource_->currentRoute();
    if (!route || route->empty()) return false;
    // The remembered arrow is a segment of the former route, so it is forgotten when another route
    // is published.
    if (route.get() != arrowRoute_) {
        arrowRoute_ = route.get();
        arrowTarget_ = nullptr;
    }
    const std::shared_ptr<const VehicleOnRoute> guidance = routeSource_->vehicleOnRoute();
    const RouteSegment* activePiece = guidance->following() ? guidance->currentSegment : nullptr;
    const RouteSegment* arrowPiece = findArrowPiece(*route, guidance->maneuverSegment);
    const std::shared_ptr<const TrafficSnapshot> traffic = traffic_ ? traffic_->trafficSnapshot() : nullptr;
    const MapRect& clip = projection_.clip;
    // All pieces are walked, also those out of view, because the remembered arrow may lie on one
    // of them. If it is given up at its piece, a new arrow piece further along is already drawn in
    // the same walk.
    for (const RouteSegment* piece = route->head(); piece; piece = piece->next) {
        uint8_t kind = piece == activePiece ? kActiveKind : 0;
        if (traffic && traffic->eventOn(*piece)) kind |= kTrafficKind;
        // The arrow that was shown stays until the vehicle has left its piece.
        if (arrowTarget_ != arrowPiece &&
            (!arrowTarget_ || (piece == arrowTarget_ && !contains(piece->bounds, vehiclePosition))))
            arrowTarget_ = arrowPiece;
        // During a change both the old and the new arrow piece carry the bit.
        if (piece == arrowPiece || piece == arrowTarget_) kind |= kArrowKind;
        // Only the piece's line depends on its bounds. The arrow is clipped line by line, since
        // its geometry is separate from the piece's.
        if (overlaps(piece->bounds, clip)) emitRoutePiece(*route, *piece, activePiece, kind);
        if (piece->maneuverGeometry && (piece == arrowTarget_ || (kind & kActiveKind))) emitRouteArrow(*piece, kind);
    }
    return true;
}

// Adds the arrow's shaft as top lines, one fewer than it has points, and then its head. If no head
// can be formed, the shaft stays without one.
void MapRenderer::emitRouteArrow(const RouteSegment& piece, uint8_t kind) {
    const std::list<MapPoint>& chain = piece.maneuverGeometry->points();
    for (auto a = chain.begin(), b = std::next(a); b != chain.end(); ++a, ++b) emitClippedLine(*a, *b, kind, true);
    const bool imagery = lod_[0].flags & kImageryFlag;
    MapPoint head[kArrowHeadPoints];
    if (!maneuverArrowTriangles(piece, imagery ? kImageryArrowWidth : kArrowWidth,
                                imagery ? kImageryArrowLength : kArrowLength, head))
        return;
    // The heads lie one behind the other, six points each: with 12 points stored, the new head has
    // index 2.
    const size_t index = arrowHeads.size() / kArrowHeadPoints;
    // The marks are the bits of a 32-bit value, so a head beyond the 32nd is not stored.
    if (index >= 32) return;
    arrowHeads.insert(arrowHeads.end(), head, head + kArrowHeadPoints);
    if (kind & kArrowKind) arrowBits |= 1u << index;
}

// Fills one triangle of every head, starting at its point 0 or 3. For the third head and a start
// of 3, these are points 15 to 17. They are copied to polygon_, as clipping overwrites that buffer
// and the heads are needed for the second pass.
void MapRenderer::fillArrowTriangles(int first, uint32_t colourA, uint32_t colourB) {
    for (size_t i = 0; i * kArrowHeadPoints < arrowHeads.size(); ++i) {
        for (int k = 0; k < 3; ++k) polygon_[k] = arrowHeads[i * kArrowHeadPoints + size_t(first + k)];
        fillClippedPolygon(3, (arrowBits >> i) & 1 ? colourB : colourA);
    }
}

// Paints shafts and heads in the border colours first and then the fills on top, so a border
// remains visible around them. It uses the lines and heads that buildRouteLines left for this
// frame, and must therefore run after the route stage.
void MapRenderer::drawTurnArrows() {
    canvas_->setAntialias(true);
    if (projection_.scale >= kArrowMaxScale) return;
    const ColourPair& active = scheme_->maneuver[0];
    const ColourPair& next = scheme_->maneuver[1];
    canvas_->drawArrowLines(active.border, next.border, 0);
    fillArrowTriangles(0, active.border, next.border);
    canvas_->drawArrowLines(active.fill, next.fill, -3);
    fillArrowTriangles(3, active.fill, next.fill);
    canvas_->setAntialias(quality);
}

// Turns the itinerary preview into lines. The route lock is held to the end, because the legs and
// waypoints are read throughout. Adventure previews are one line through the remaining points,
// complete ones are drawn piece by piece, and other states give nothing.
bool MapRenderer::buildItineraryLines() {
    lines.clear();
    if (!routeSource_) return false;
    std::lock_guard<std::recursive_mutex> hold(routeSource_->routeLock());
    const Itinerary* itinerary = routeSource_->itinerary();
    if (!itinerary || !itinerary->preview()) return false;
    const int state = itinerary->preview()->state;
    if (state == PreviewState::Adventure) {
        routePoints_.clear();
        itinerary->collectRemainingPoints(routePoints_);
        emitPolyline(routePoints_.data(), routePoints_.size(), minStep, 0, nullptr, kItineraryRoadKind);
        return true;
    }
    if (state != PreviewState::Complete) return false;
    const std::vector<LegPiece>& legs = itinerary->legs();
    for (size_t i = 0; i < legs.size(); ++i) {
        const LegPiece& leg = legs[i];
        MapPoint from, to;
        // Neighbouring pieces with the same start index form one leg. With indices 0, 0, 1, the
        // first piece begins leg 0, the second ends it, and the third both begins and ends leg 1.
        const bool firstOfLeg = i == 0 || legs[i - 1].startIndex != leg.startIndex;
        const bool lastOfLeg = i + 1 == legs.size() || legs[i + 1].startIndex != leg.startIndex;
        const bool haveFrom = itinerary->waypointPosition(leg.startIndex, from) == ItineraryResult::Ok;
        const bool haveTo = itinerary->waypointPosition(leg.startIndex + 1, to) == ItineraryResult::Ok;
        if (!leg.mapEntry || !leg.mapEntry->mapFile) {
            // Without a map there is no road geometry, so the two waypoints are joined directly,
            // provided both positions are known.
            if (haveFrom && haveTo) {
                const MapPoint straight[2] = {from, to};
                emitPolyline(straight, 2, minStep, 0, nullptr, kItineraryStraightKind);
            }
            continue;
        }
        // The leg's road element in travel direction, cut at the waypoints
        // where the leg begins and ends.
        RouteSegment piece;
        piece.map = leg.mapEntry->mapFile.get();
        piece.link.linkId = leg.linkId;
        piece.startNode = leg.entryNode;
        routePoints_.clear();
        // Only the outer pieces of a leg are cut at a waypoint; a null point leaves that end of
        // the element whole. A piece without geometry is skipped, and the others are still drawn.
        if (!appendSegmentGeometry(piece, routePoints_, firstOfLeg && haveFrom ? &from : nullptr,
                                   lastOfLeg && haveTo ? &to : nullptr))
            continue;
        emitPolyline(routePoints_.data(), routePoints_.size(), minStep, 0, nullptr, kItineraryRoadKind);
    }
    return true;
}

// Collects the blocked roads from the traffic snapshot, but only while there is a route. The
// result is true as soon as there is a blocked set, even if none of its roads is in view.
bool MapRenderer::buildBlockedLines() {
    blocked.clear();
    if (!routeSource_ || !traffic_ || !routeSource_->currentRoute()) return false;
    const std::shared_ptr<const TrafficSnapshot> traffic = traffic_->trafficSnapshot();
    if (!traffic || !traffic->hasBlockedSet()) return false;
    traffic->forEachBlocked([&](const LinkKey& key, uint32_t roadClass) {
        if (!key.map) return;
        routePoints_.clear();
        // The top bit of the link id is not part of the element's position: 0x80000005 reads the
        // element at 5.
        key.map->readElementPolyline(key.linkId & 0x7FFFFFFF, routePoints_);
        for (size_t k = 1; k < routePoints_.size(); ++k)
            emitClippedLine(routePoints_[k - 1], routePoints_[k], static_cast<uint8_t>(roadClass & 0xFF), false);
    });
    return true;
}

// A published route takes precedence. The itinerary is tried only without one and in overview
// mode, and counts as drawn only if some line was in view. Both use the same list of lines, so
// only one can be shown.
bool MapRenderer::drawRoute() {
    if (buildRouteLines()) {
        canvas_->setAntialias(true);
        canvas_->drawRouteLines(scheme_->route[0].fill, scheme_->route[1].fill);
        return true;
    }
    if (itineraryOverview && buildItineraryLines() && lines.count() > 0) {
        canvas_->setAntialias(true);
        canvas_->drawItineraryLine(scheme_->route[0].fill);
        return true;
    }
    return false;
}

}  // namespace korvel
