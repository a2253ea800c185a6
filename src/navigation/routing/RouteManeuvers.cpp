/*
 * Turns a route's segment chain into a list of maneuvers and looks up the facts they are named by.
 * A step is the run of segments up to a maneuver; one walk over the chain adds up lengths and
 * emits an entry at each step's end.
 */
#include "navigation/routing/RouteManeuvers.h"

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadAttributes.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/TurnCode.h"

namespace korvel {

bool endsStep(const RouteSegment& segment) {
    // On the way to the destination only the last segment counts; elsewhere a 120 m segment ends a
    // step when its maneuver is 120 m ahead, not 300.
    if (segment.maneuverKind() == ManeuverKind::Destination) return segment.next == nullptr;
    return segment.distanceToManeuver == segment.lengthMetres;
}

const RouteSegment* stepEnd(const RouteSegment* from) {
    while (from && !endsStep(*from)) from = from->next;
    return from;
}

std::vector<RouteManeuver> routeManeuvers(const Route& route) {
    std::vector<RouteManeuver> maneuvers;
    uint32_t travelled = 0;
    const RouteSegment* stepStart = route.head();
    for (const RouteSegment* s = route.head(); s; s = s->next) {
        travelled += s->lengthMetres;
        if (!endsStep(*s)) continue;
        const bool ring = TurnCode::unpack(s->maneuver).isRoundaboutExit();
        // A roundabout takes the word of the step's first segment, so stepStart moves on only
        // afterwards.
        maneuvers.push_back({s, s->next ? s->next : s, travelled, ring ? stepStart->maneuver : s->maneuver});
        stepStart = s->next;
    }
    return maneuvers;
}

uint32_t roadFormOf(const RouteSegment& segment, const LinkRecord& link) {
    const RoadAttributes* attributes = segment.entry ? segment.entry->roadAttributes.get() : nullptr;
    return attributes ? attributes->linkKind(link) : 0;
}

uint32_t roadFormOf(const RouteSegment& segment) {
    return roadFormOf(segment, segment.link);
}

std::string streetNameOf(const RouteSegment& segment) {
    return roadNameOf(segment.map, segment.elementId());
}

std::string roadNameOf(const MapFile* map, uint32_t element) {
    std::string name;
    if (!map || map->decodeName(element, name, MapFile::NameMode::FirstPart, nullptr, nullptr, true) < 0) name.clear();
    return name;
}

}  // namespace korvel
