#include "navigation/routing/RouteAnalysis.h"

#include <algorithm>
#include <cmath>

#include "mapdata/ElementReader.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/PointListGeometry.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/TurnAnalyzer.h"
#include "navigation/routing/TurnCode.h"

namespace korvel {

namespace {

MapRect boxOf(const PointBuffer& points) {
    MapRect box;
    for (const MapPoint& p : points) box.include(p);
    return box;
}

// Metres from the segment's start node to a position on it; the whole
// length when the position does not project onto the element.
float travelledTo(const RouteSegment& s, MapPoint position, float whole) {
    float metres = whole;
    if (position.isUnset() || !projectedOffsetOnElement(position, s.elementId(), s.startNode, s.map, metres))
        return whole;
    return std::min(metres, whole);
}

}  // namespace

bool analyzeRoute(Route& route, const RouteRequest& request, const std::atomic<bool>* cancel) {
    route.totalDistance = 0;
    route.totalTime = 0;
    route.bounds = MapRect{};
    uint32_t sequence = 0;
    for (RouteSegment* s = route.head(); s; s = s->next) {
        if (cancel && cancel->load()) return false;
        PointBuffer points;
        if (s->map && s->map->readElementPolyline(s->elementId(), points) != MapFile::kBadElement) {
            s->bounds = boxOf(points);
            route.bounds.include(s->bounds);
        }
        const float whole = static_cast<float>(elementLength(s->elementId(), s->map));
        // A route starting or ending on a link uses only part of it.
        float from = 0;
        float to = whole;
        if (s == route.head() && request.origin.startNode < 0) from = travelledTo(*s, request.origin.position, whole);
        if (s == route.tail() && request.destination.startNode < 0)
            to = travelledTo(*s, request.destination.position, whole);
        const float used = std::max(0.0f, to - from);
        const auto graph = s->entry ? s->entry->routeGraph.get() : nullptr;
        float seconds = used;
        if (!request.pedestrian && graph && s->entry->roadAttributes) {
            const float linkTime = static_cast<float>(graph->linkTime(s->entry->roadAttributes->timeCode(s->link)));
            seconds = whole > 0 ? linkTime * used / whole : linkTime;
        }
        s->lengthMetres = static_cast<uint32_t>(std::lround(used));
        s->time = static_cast<uint32_t>(std::lround(seconds));
        s->sequence = sequence++;
        route.totalDistance += s->lengthMetres;
        route.totalTime += s->time;
        s->cumulativeDistance = route.totalDistance;
        s->cumulativeTime = route.totalTime;
    }
    if (!TurnAnalyzer(request.pedestrian).analyzeSteps(route, cancel)) return false;
    attachTurnArrows(route);
    return true;
}

void attachTurnArrows(Route& route) {
    // Every segment of a step carries its maneuver word; the maneuver itself
    // lies at the end of the step's last segment (whose distance to it is
    // its own length). The pieces the maneuver spans carry the word with no
    // distance left and join its arrow. Silent maneuvers show none.
    ManeuverGroupRules rules;
    rules.startsGroup = [](const RouteSegment& s) {
        return s.maneuverKind() != ManeuverKind::Silent && s.distanceToManeuver != 0 &&
               s.distanceToManeuver == s.lengthMetres;
    };
    rules.continuesGroup = [](const RouteSegment& s) {
        return s.distanceToManeuver == 0 && s.previous && s.maneuver == s.previous->maneuver;
    };
    for (RouteSegment* s = route.head(); s; s = s->next) attachManeuverGeometry(*s, rules);
}

}  // namespace korvel
