/*
 * Cuts a route into steps and writes into its segments the maneuver that ends their step and the
 * distance left to it. The main loop walks the segments, adds up lengths and examines the node at
 * the end of each; a junction either lets the step go on or ends it and names the segment where
 * the next one starts. Reading a junction fills the members for its links, their directions and
 * the route's way in and out, and the checks that follow work on these, so it has to come first.
 * Turn counts are added once a step has its word.
 */
#include "navigation/routing/TurnAnalyzer.h"

#include <algorithm>
#include <cmath>

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/PointListGeometry.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadForms.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteManeuvers.h"
#include "navigation/routing/TurnCode.h"

namespace korvel {

namespace {

// Direction vectors are scaled to this length; a dot product of two of them
// is compared with 4096² × cos(angle).
constexpr double kUnitLength = 4096.0;
// A greater product means a smaller angle, so "within" tests use >=. For 60 degrees the limit is
// 16777216 × 0.5 = 8388608.
constexpr int64_t kWithin60Degrees = 8388608;
constexpr int64_t kWithin45Degrees = 11863169;
constexpr int64_t kWithin30Degrees = 14529070;
constexpr int64_t kWithin20Degrees = 15765382;
constexpr int64_t kWithin11Degrees = 16468971;
constexpr int64_t kBeyond120Degrees = -8388607;
constexpr int64_t kBeyond160Degrees = -15765381;

// Routing levels from this one on are service roads and the like, which
// never count as a side road before a turn.
constexpr uint32_t kMinorLevel = 4;

// Turn counts look back this far before a turn and before a motorway exit.
constexpr uint32_t kTurnCountRange = 300;
constexpr uint32_t kExitCountRange = 600;
// A connecting piece this short is taken together with the road after it.
constexpr uint32_t kShortConnector = 10;

MapPoint scaled(MapPoint v) {
    const double length = std::hypot(static_cast<double>(v.x), static_cast<double>(v.y));
    // A zero vector stays zero; its product with any direction is 0, which reads as a right angle.
    if (length == 0) return {0, 0};
    return {static_cast<int32_t>(std::lround(v.x * kUnitLength / length)),
            static_cast<int32_t>(std::lround(v.y * kUnitLength / length))};
}

MapPoint reversed(MapPoint v) {
    return {-v.x, -v.y};
}

int64_t dotOf(MapPoint a, MapPoint b) {
    return int64_t{a.x} * b.x + int64_t{a.y} * b.y;
}

// Whether b lies to the right of a. Collinear vectors that differ count as
// right when a points east (or due south), equal vectors as left.
bool rightOf(MapPoint a, MapPoint b) {
    // With y growing northwards, a = (1, 0) and b = (0, -1) give -1: south lies to the right of
    // east.
    const int64_t cross = int64_t{a.x} * b.y - int64_t{a.y} * b.x;
    if (cross != 0) return cross < 0;
    if (a.x == b.x && a.y == b.y) return false;
    return a.x > 0 || (a.x == 0 && a.y < 0);
}

bool sameVector(MapPoint a, MapPoint b) {
    return a.x == b.x && a.y == b.y;
}

uint32_t elementOf(const LinkRecord& link) {
    return link.linkId & 0x7FFFFFFF;
}

// The direction of a segment's road leaving the node it starts at.
MapPoint leavingDirection(const RouteSegment& s) {
    return scaled(elementDirectionAtNode(s.elementId(), s.startNode, s.map));
}

bool readNodeAtEnd(const RouteSegment& s, LinkList& links) {
    RoadGraphSection* graph = s.entry ? s.entry->routeGraph.get() : nullptr;
    return graph && s.node < graph->nodeCount() && graph->readNode(s.node, links);
}

const RoadAttributes* attributesOf(const RouteSegment& s) {
    return s.entry ? s.entry->roadAttributes.get() : nullptr;
}

uint32_t levelOf(const RouteSegment& s, const LinkRecord& link) {
    const RoadAttributes* a = attributesOf(s);
    // Without attributes the level is 0, so such a road is not taken for a minor one.
    return a ? a->level(link) : 0;
}

// A link as listed at a node can be driven away from that node.
bool drivableFromNode(const RouteSegment& at, const LinkRecord& link) {
    const RoadAttributes* a = attributesOf(at);
    return a && (a->accessCode(link) & 1);
}

bool sameStreet(const RouteSegment& s, uint32_t element) {
    return sameStreetName(s.map, s.elementId(), s.map, element);
}

bool leftHandTraffic(const RouteSegment& s) {
    return s.map && s.map->trafficSide();
}

uint32_t wordOf(uint8_t kind, uint8_t direction, uint8_t flags, uint8_t count) {
    return TurnCode{kind, direction, flags, count}.pack();
}

uint8_t uTurnDirection(const RouteSegment& s) {
    return leftHandTraffic(s) ? ManeuverDirection::Right : ManeuverDirection::Left;
}

// Every segment from `first` on becomes part of the way to the destination.
void destinationFrom(RouteSegment* first) {
    uint32_t remaining = 0;
    // The distance includes the segment's own length: pieces of 100, 50 and 30 metres get 180, 80
    // and 30.
    for (RouteSegment* p = first; p; p = p->next) remaining += p->lengthMetres;
    for (RouteSegment* p = first; p; p = p->next) {
        p->maneuver = wordOf(ManeuverKind::Destination, 0, 0, 0);
        p->distanceToManeuver = remaining;
        remaining -= p->lengthMetres;
    }
}

}  // namespace

// Returns false when cancelled, which leaves the route only partly marked.
bool TurnAnalyzer::analyzeSteps(Route& route, const std::atomic<bool>* cancel) {
    for (RouteSegment* p = route.head(); p; p = p->next) {
        p->maneuver = 0;
        p->distanceToManeuver = 0;
        p->flags &= static_cast<uint8_t>(~SegmentFlags::MotorwayContinues);
    }
    RouteSegment* stepStart = route.head();
    uint32_t sum = 0;
    for (RouteSegment* s = stepStart; s;) {
        if (cancel && cancel->load()) return false;
        sum += s->lengthMetres;
        const Maneuver m = analyzeJunction(*s);
        // Code 0 means nothing to announce here: the step and its sum run on into the next
        // segment.
        if (m.code == 0) {
            s = s->next;
            continue;
        }
        assignStep(stepStart, s, m.code, sum);
        const TurnCode code = TurnCode::unpack(m.code);
        // The counting reads the direction from the word just assigned and changes the count in
        // it, so it has to follow assignStep.
        if (code.kind == ManeuverKind::Turn) countTurns(stepStart, *s, kTurnCountRange, true);
        if (code.kind == ManeuverKind::Exit && code.direction != ManeuverDirection::Roundabout)
            countTurns(stepStart, *s, kExitCountRange, false);
        // Pieces the maneuver spans (a short connector, the way back of a
        // U-turn ahead) carry its word with no distance left; a roundabout
        // numbered its own segments.
        if (code.kind != ManeuverKind::PassThrough) {
            for (RouteSegment* p = s->next; p && p != m.next; p = p->next) {
                p->maneuver = m.code;
                p->distanceToManeuver = 0;
            }
        }
        stepStart = s = m.next;
        sum = 0;
    }
    // What lies after the last maneuver leads to the destination. When the route ends inside a
    // roundabout, stepStart is null here and roundabout() has marked the rest already.
    if (stepStart) destinationFrom(stepStart);
    return true;
}

// The sum covers first to last, so with lengths of 200 and 100 metres the two segments get 300 and
// 100.
void TurnAnalyzer::assignStep(RouteSegment* first, RouteSegment* last, uint32_t code, uint32_t sum) {
    uint32_t before = 0;
    for (RouteSegment* p = first; p; p = p->next) {
        p->maneuver = code;
        p->distanceToManeuver = sum - before;
        before += p->lengthMetres;
        if (p == last) break;
    }
}

bool TurnAnalyzer::readJunction(const RouteSegment& s, const RouteSegment& t) {
    // With fewer than three links there is no side road to compare with, and the junction gives no
    // maneuver.
    if (!readNodeAtEnd(s, junction_) || junction_.count < 3) return false;
    // The stored link index is used only if it still names the segment's own element; otherwise
    // the link is searched for.
    in_ = s.linkIndex < junction_.count && elementOf(junction_.links[s.linkIndex].link) == s.elementId()
              ? s.linkIndex
              : junction_.indexOfSegment(s.elementId());
    out_ = junction_.indexOfSegment(t.elementId());
    if (in_ < 0 || out_ < 0) return false;
    for (int i = 0; i < junction_.count; ++i)
        vectors_[i] = scaled(elementDirectionAtNode(elementOf(junction_.links[i].link), s.node, s.map));
    // The vectors point away from the node, so the arriving one is turned round to give the
    // direction of travel. Arriving eastwards, it changes from (-4096, 0) to (4096, 0), and a road
    // straight on gives the greatest product.
    inVector_ = reversed(vectors_[in_]);
    d_ = dot(in_, out_);
    return true;
}

int64_t TurnAnalyzer::dot(int a, int b) const {
    return dotOf(a == in_ ? inVector_ : vectors_[a], b == in_ ? inVector_ : vectors_[b]);
}

int64_t TurnAnalyzer::dotWithIn(MapPoint v) const {
    return dotOf(inVector_, v);
}

// The order matters: a U-turn goes before everything else, and the roundabout tests keep ring
// junctions away from the comparison with side roads.
TurnAnalyzer::Maneuver TurnAnalyzer::analyzeJunction(RouteSegment& s) {
    RouteSegment* t = s.next;
    if (!t || !readJunction(s, *t)) return {};
    if (const Maneuver m = uTurn(s, *t); m.code) return m;
    // Inside a roundabout nothing new starts.
    if (roadFormOf(s) == RoadForm::Roundabout) return {};
    if (roadFormOf(*t) == RoadForm::Roundabout) return roundabout(*t);
    int competitor = 0;
    // The first link that competes decides, in the order the node lists them; the classes are not
    // ranked against each other.
    for (int b = 0; b < junction_.count && competitor == 0; ++b)
        if (b != in_ && b != out_) competitor = competitorClass(s, *t, b);
    if (competitor == 0) return {};
    // Staying on the motorway is no maneuver beside a class 2 branch; only a real change of
    // direction, class 1 or 4, is still announced.
    if (roadFormOf(s) == RoadForm::Motorway && roadFormOf(*t) == RoadForm::Motorway && competitor != 1 &&
        competitor != 4) {
        s.flags |= SegmentFlags::MotorwayContinues;
        return {};
    }
    return turn(*t, competitor);
}

TurnAnalyzer::Maneuver TurnAnalyzer::uTurn(const RouteSegment& s, RouteSegment& t) const {
    if (t.elementId() == s.elementId() && t.map == s.map)
        return {wordOf(ManeuverKind::UTurn, uTurnDirection(s), ManeuverFlags::TurnAround, 1), &t};
    // Across a short piece and back: a U-turn ahead on the same street.
    RouteSegment* back = t.next;
    // The road after t has to run more than 160 degrees against the travel direction, on the same
    // map and street. Returning it as the next start makes t part of the maneuver.
    if (back && dotWithIn(leavingDirection(*back)) < kBeyond160Degrees && back->map == s.map &&
        sameStreet(s, back->elementId()))
        return {wordOf(ManeuverKind::UTurn, uTurnDirection(s), 0, 1), back};
    return {};
}

TurnAnalyzer::Maneuver TurnAnalyzer::roundabout(RouteSegment& t) const {
    struct Passed {
        RouteSegment* segment;
        uint32_t exitsBefore;
    };
    std::vector<Passed> ring;
    uint32_t exits = 0;
    RouteSegment* r = &t;
    for (; r && roadFormOf(*r) == RoadForm::Roundabout; r = r->next) {
        // Exits are counted at the end node of each ring segment, so the node where the route
        // enters adds none. A segment whose node cannot be read stays in the ring but adds no
        // exit.
        ring.push_back({r, exits});
        LinkList links;
        if (!readNodeAtEnd(*r, links)) continue;
        for (int i = 0; i < links.count; ++i) {
            const LinkRecord& link = links.links[i].link;
            if (roadFormOf(*r, link) != RoadForm::Roundabout && drivableFromNode(*r, link)) ++exits;
        }
    }
    if (!r) {
        // The route ends inside the roundabout.
        destinationFrom(&t);
        return {wordOf(ManeuverKind::PassThrough, ManeuverDirection::Roundabout, 0, 0), nullptr};
    }
    const uint8_t exitNumber = static_cast<uint8_t>(std::min<uint32_t>(exits, 255));
    uint32_t remaining = 0;
    for (const Passed& p : ring) remaining += p.segment->lengthMetres;
    for (const Passed& p : ring) {
        const uint8_t flags = TurnCode::unpack(p.segment->maneuver).flags;
        // The number is that of the exits still ahead, the one taken included. With one exit at
        // the end of each of three ring segments, they get 3, 2 and 1. The inner minimum keeps the
        // number from falling below 0 once the total is capped at 255.
        p.segment->maneuver = wordOf(ManeuverKind::Exit, ManeuverDirection::Roundabout, flags,
                                     static_cast<uint8_t>(exitNumber - std::min<uint32_t>(p.exitsBefore, exitNumber)));
        p.segment->distanceToManeuver = remaining;
        remaining -= p.segment->lengthMetres;
    }
    // This word goes to the segments leading up to the roundabout, while the ring segments keep
    // their own Exit words. The next step starts at the first segment outside the ring.
    return {wordOf(ManeuverKind::PassThrough, ManeuverDirection::Roundabout, 0, exitNumber), r};
}

TurnAnalyzer::Maneuver TurnAnalyzer::turn(RouteSegment& t, int competitor) const {
    TurnCode code{ManeuverKind::Turn, turnDirection(), 0, 1};
    RouteSegment* next = &t;
    if (competitor == 5) code.kind = ManeuverKind::Exit;
    // After a connector of at most 10 metres the next step starts on the road behind it. If that
    // road leaves within 45 degrees of the arrival direction, the sharp bend of the connector is
    // only a shift sideways and the turn is marked slight.
    if ((competitor == 1 || competitor == 4) && t.lengthMetres <= kShortConnector && t.next) {
        next = t.next;
        if (dotWithIn(leavingDirection(*next)) >= kWithin45Degrees) code.flags = ManeuverFlags::Slight;
    }
    if (competitor == 2) code.flags = ManeuverFlags::Slight;
    // Added to the flags rather than set, so that Slight survives beside it.
    if (d_ >= kWithin20Degrees) code.flags |= ManeuverFlags::NearlyStraight;
    return {code.pack(), next};
}

// Beyond 60 degrees the bend itself gives the side. Below that the choice between the roads ahead
// decides: if the route bends 30 degrees left while the only other road ahead bends 50 degrees
// left, the route is the right one of the two and the result is Right.
uint8_t TurnAnalyzer::turnDirection() const {
    const MapPoint out = vectors_[out_];
    const uint8_t side = rightOf(inVector_, out) ? ManeuverDirection::Right : ManeuverDirection::Left;
    if (d_ <= kWithin60Degrees) return side;
    int total = 0, right = 0, near = 0;
    for (int o = 0; o < junction_.count; ++o) {
        if (o == in_ || o == out_) continue;
        const int64_t e = dotWithIn(vectors_[o]);
        // Roads at a right angle or further back are no alternative for going ahead.
        if (e <= 0) continue;
        ++total;
        if (rightOf(vectors_[o], out)) ++right;
        if (e >= kWithin11Degrees) ++near;
    }
    if (total == 0) return side;
    if (right == total) return ManeuverDirection::Right;
    if (right == 0) return ManeuverDirection::Left;
    // Reached only with other roads on both sides of the route; one of them within 11 degrees
    // would make "straight" ambiguous, and the geometric side is used instead.
    if (d_ >= kWithin11Degrees && near == 0) return ManeuverDirection::Straight;
    return side;
}

bool TurnAnalyzer::onFarSide(const RouteSegment& s, const RouteSegment& t, int b) const {
    const RoadAttributes* a = attributesOf(s);
    // Applies only while the route keeps to its street and that street is open both ways (access
    // code 3).
    if (!a || a->accessCode(s.link) != 3 || !sameStreet(s, t.elementId())) return false;
    const MapPoint out = vectors_[out_];
    // rightOf() calls equal vectors left, which would put a branch in the very direction of the
    // route on the far side.
    if (sameVector(out, vectors_[b])) return false;
    // The far side is that of the oncoming lane: left of the route in right-hand traffic, right of
    // it in left-hand traffic.
    return leftHandTraffic(s) ? rightOf(out, vectors_[b]) : !rightOf(out, vectors_[b]);
}

// Tells whether branch b makes going from s to t worth announcing: 0 no, 1 a turn, 2 a slight one,
// 4 a turn beyond 120 degrees, 5 a motorway exit. The angle of the route itself picks the rule,
// and the straighter it runs, the more the branch has to offer.
int TurnAnalyzer::competitorClass(const RouteSegment& s, const RouteSegment& t, int b) const {
    const LinkRecord& branch = junction_.links[b].link;
    const int64_t e = dotWithIn(vectors_[b]);
    const bool drivable = pedestrian_ || drivableFromNode(s, branch);
    const bool sameST = sameStreet(s, t.elementId());
    const uint32_t majorLevel = std::max(levelOf(s, s.link), levelOf(t, t.link));
    // Higher levels are lesser roads. For a route going from level 1 to level 2, a branch of level
    // 4 or more is minor.
    const bool minorBranch = levelOf(s, branch) >= majorLevel + 2;
    const bool motorwayExit = roadFormOf(s) == RoadForm::Motorway && roadFormOf(s, branch) == RoadForm::Motorway &&
                              roadFormOf(t) == RoadForm::LinkRoad;
    if (d_ >= kWithin11Degrees) {
        // The route goes practically straight on, so a branch matters only if it also leads ahead.
        // Between 11 and 45 degrees it must in addition carry the name of the street the vehicle
        // is on, as the driver might follow that.
        if (e < kWithin45Degrees || !drivable || onFarSide(s, t, b)) return 0;
        if (e < kWithin11Degrees && !sameStreet(s, elementOf(branch))) return 0;
        return motorwayExit ? 5 : 2;
    }
    if (d_ >= kWithin45Degrees) {
        if (!drivable) return 0;
        if (e >= kWithin60Degrees) {
            if (onFarSide(s, t, b) || minorBranch) return 0;
            if (motorwayExit) return 5;
            // A bend of 40 degrees into another street beside a branch at 50 degrees is class 1;
            // at 25 degrees, or on the same street, it would be class 2.
            return d_ >= kWithin30Degrees || sameST ? 2 : 1;
        }
        // A branch beyond 60 degrees counts only when the route changes to a street that also
        // continues along that branch, and not when coming from a link road.
        if (sameST || roadFormOf(s) == RoadForm::LinkRoad) return 0;
        if (sameStreet(t, elementOf(branch))) return d_ >= kWithin30Degrees ? 2 : 1;
        return 0;
    }
    // On a bend of 45 to 60 degrees that stays on its street, far-side and distant minor branches
    // are ignored. Other bends this sharp become a turn whether or not the branch can be driven.
    if (d_ >= kWithin60Degrees && sameST) {
        if (onFarSide(s, t, b)) return 0;
        if (e < kWithin11Degrees && minorBranch) return 0;
    }
    return d_ < kBeyond120Degrees ? 4 : 1;
}

// Walks back from the maneuver towards the start of the step and raises the count at each junction
// with a side road on the turn's side. If there is one at both of the last two nodes before the
// maneuver's segment, the segments get 3, 2 and 1 in driving order.
void TurnAnalyzer::countTurns(RouteSegment* stepStart, RouteSegment& maneuver, uint32_t range,
                              bool compareNames) const {
    const uint8_t side = TurnCode::unpack(maneuver.maneuver).direction;
    const RouteSegment* into = maneuver.next;
    uint8_t count = 1;
    // The node looked at next lies this far before the maneuver, so the segment ending in it is
    // examined only while the distance is below the range.
    uint32_t distance = maneuver.lengthMetres;
    RouteSegment* p = &maneuver;
    while (p != stepStart && distance < range) {
        p = p->previous;
        LinkList links;
        // The segments not reached yet then keep the count of 1 from the turn's own word.
        if (!readNodeAtEnd(*p, links)) return;
        if (links.count > 2) {
            const MapPoint travel = reversed(scaled(elementDirectionAtNode(p->elementId(), p->node, p->map)));
            for (int b = 0; b < links.count; ++b) {
                const LinkRecord& link = links.links[b].link;
                const uint32_t element = elementOf(link);
                if (element == p->elementId() || (p->next && element == p->next->elementId())) continue;
                if (levelOf(*p, link) >= kMinorLevel) continue;
                // For a turn, a side road that cannot be entered still counts if its name differs
                // from the street turned into; for an exit only drivable ones count.
                const bool otherStreet = compareNames && into && !sameStreet(*into, element);
                if (!drivableFromNode(*p, link) && !otherStreet) continue;
                const MapPoint v = scaled(elementDirectionAtNode(element, p->node, p->map));
                const bool right = rightOf(travel, v);
                if ((side == ManeuverDirection::Right && right) || (side == ManeuverDirection::Left && !right)) {
                    if (count < 255) ++count;
                    // One junction adds at most one, however many side roads leave it on that
                    // side.
                    break;
                }
            }
        }
        p->maneuver = withTurnCount(p->maneuver, count);
        distance += p->lengthMetres;
    }
    // Segments further back than the range all take the final count.
    while (p != stepStart) {
        p = p->previous;
        p->maneuver = withTurnCount(p->maneuver, count);
    }
}

}  // namespace korvel
