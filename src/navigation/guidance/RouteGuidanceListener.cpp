/*
 * Works out which lanes before a maneuver lead along the route and writes them to the shared
 * display record. An instruction event starts a computation: the maneuver's lane records become
 * the lane list, the lane set matching the route gives the start pairs, and a walk along the
 * following segments collects how those pairs connect onwards. Start pairs that do not reach the
 * end of the walk are dropped, and the lanes of the rest are recommended. The results belong to
 * one maneuver, so the link cache and the lane list are emptied before the next computation.
 * Losing the route or starting a reroute withdraws the lanes.
 */
#include "navigation/guidance/RouteGuidanceListener.h"

#include <algorithm>

#include "mapdata/MapEntry.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "mapdata/RouteSegment.h"
#include "navigation/guidance/GuidanceDisplay.h"
#include "navigation/guidance/JunctionLanes.h"
#include "navigation/guidance/ManeuverEvent.h"
#include "navigation/routing/TurnCode.h"

namespace korvel {

namespace {

// 1 when the route runs against the element's stored direction. A
// segment's link is the one listed at the node the segment ends at, whose
// direction bit is set when that node is the element's last one.
uint32_t travelDirection(const RouteSegment& s) {
    // Bit 31 of the link id is inverted: a set bit gives 0, a clear bit gives 1.
    return (s.link.linkId >> 31) ^ 1u;
}

const RoadAttributes* attributesOf(const RouteSegment& s) {
    return s.entry ? s.entry->roadAttributes.get() : nullptr;
}

bool junctionFlag(const RouteSegment& s) {
    const RoadAttributes* a = attributesOf(s);
    return a && a->junctionFlag(s.link);
}

// A turn to one side: straight when nearly straight, the slight arrow when
// it keeps to that side (tested first), the sharp one when sharp.
uint32_t turnArrow(uint8_t flags, uint32_t slight, uint32_t sharp, uint32_t plain) {
    if (flags & ManeuverFlags::NearlyStraight) return LaneArrowBit::Straight;
    if (flags & (ManeuverFlags::Slight | ManeuverFlags::SayKeep)) return slight;
    if (flags & ManeuverFlags::Sharp) return sharp;
    return plain;
}

}  // namespace

RouteGuidanceListener::RouteGuidanceListener(GuidanceDisplay& display) : RouteListener(kEventMask), display_(display) {
    // Reserving space saves regrowing the list for roads of up to ten lanes; it sets no limit.
    laneGuidance_.lanes.reserve(10);
}

// Unlike the junction lookup, this takes the side of a U-turn from the turn's direction, and
// treats passing through or exiting to a side as a slight arrow. Kinds without a case give 0.
uint32_t RouteGuidanceListener::maneuverArrows(uint32_t word) {
    using namespace LaneArrowBit;
    const TurnCode turn = TurnCode::unpack(word);
    const bool right = turn.direction == ManeuverDirection::Right;
    const bool left = turn.direction == ManeuverDirection::Left;
    switch (turn.kind) {
        case ManeuverKind::Turn:
            if (turn.direction == ManeuverDirection::Straight) return Straight;
            if (right) return turnArrow(turn.flags, SlightRight, SharpRight, Right);
            if (left) return turnArrow(turn.flags, SlightLeft, SharpLeft, Left);
            return 0;
        case ManeuverKind::UTurn:
            return left ? UTurnLeft : right ? UTurnRight : 0;
        case ManeuverKind::PassThrough:
        case ManeuverKind::Exit:
            return right ? SlightRight : left ? SlightLeft : 0;
        default:
            return 0;
    }
}

void RouteGuidanceListener::onRouteEvent(const RouteEventRecord& record) {
    switch (record.event) {
        case RouteEvent::GuidanceInstruction:
            // An instruction event without a maneuver withdraws the lanes shown so far.
            if (record.instruction == nullptr) {
                clear();
                return;
            }
            compute(*record.instruction);
            break;
        case RouteEvent::RerouteStarted:
        case RouteEvent::RouteRemoved:
            clear();
            break;
        default:
            break;
    }
}

void RouteGuidanceListener::onAnnouncement(const RouteSegment* maneuver) {
    // Segments are compared by address, so an announcement counts only for the very segment the
    // lanes were computed for, and only if lanes were offered for it.
    if (maneuver != nullptr && maneuver == maneuver_ && lanesOffered_) display_.lanesAnnounced = true;
}

void RouteGuidanceListener::clear() {
    maneuver_ = nullptr;
    lanesOffered_ = false;
    walkComplete_ = false;
    maneuverLaneSets_.sets.clear();
    walkLaneSets_.sets.clear();
    linkTable_.clear();
    laneGuidance_.lanes.clear();
    offer(nullptr);
}

// New lanes (or none) for the pane, copied: the screen keeps them past the
// next instruction.
void RouteGuidanceListener::offer(const LaneGuidance* lanes) {
    display_.laneGuidance = lanes != nullptr ? std::make_shared<const LaneGuidance>(*lanes) : nullptr;
    display_.laneGuidanceChanged = true;
}

void RouteGuidanceListener::compute(const ManeuverEvent& instruction) {
    const RouteSegment* m = instruction.maneuver;
    const TurnCode turn = m ? TurnCode::unpack(m->maneuver) : TurnCode{};
    // Roundabouts and the destination get no lane display, so lanes left from the maneuver before
    // are withdrawn as well.
    if (m == nullptr || turn.direction == ManeuverDirection::Roundabout || turn.kind == ManeuverKind::Destination) {
        clear();
        return;
    }
    maneuver_ = m;
    // The cache is keyed by segment address and the lane list is appended to, so both have to be
    // empty before lanes are computed for another maneuver.
    linkTable_.clear();
    laneGuidance_.lanes.clear();
    walkComplete_ = false;
    if (recommendLanes(*m, instruction.followingEnd)) {
        laneGuidance_.reversed = travelDirection(*m);
        laneGuidance_.maneuverArrows = maneuverArrows(m->maneuver);
        lanesOffered_ = true;
        offer(&laneGuidance_);
    } else {
        lanesOffered_ = false;
        offer(nullptr);
    }
}

bool RouteGuidanceListener::recommendLanes(const RouteSegment& m, const RouteSegment* end) {
    // Without readable lane data for the maneuver's own road there is nothing to show, and the
    // caller withdraws the lanes.
    if (readLaneSets(m, maneuverLaneSets_, &records_) != LaneData::Read) return false;
    for (const LaneRecord& r : records_) {
        LaneGuidance::LaneInfo lane;
        lane.arrows = r.valueB;
        lane.direction = r.flags;
        lane.laneType = r.valueC;
        lane.leftDivider = r.valueD;
        laneGuidance_.lanes.push_back(lane);
    }
    const LaneSet* set = findLaneSet(m, maneuverLaneSets_);
    if (set == nullptr) return true;  // lanes, none recommended

    // This refers into maneuverLaneSets_. The walk reads into walkLaneSets_ instead, which keeps
    // these pairs intact until the lanes are marked.
    const std::vector<Pair>& start = set->pairs;
    std::vector<Pair> surviving = start;
    // The walk reads the end's sets again on its way; here they only tell
    // whether the route's lanes are known up to the next maneuver.
    const bool endKnown = end && readLaneSets(*end, walkLaneSets_, nullptr) == LaneData::Read &&
                          findLaneSet(*end, walkLaneSets_) != nullptr;
    // When the segment after the maneuver lies in a junction, the walk is worth doing even without
    // lane data at the end, since it can stop where the junction ends.
    const bool junction = m.next && junctionFlag(*m.next);
    steps_.clear();
    if (endKnown || junction) {
        walkComplete_ = walkOn(m, end, junction, start);
        if (walkComplete_) prune(surviving, start);
    }
    // If no start pair survives, the route's lanes are all recommended rather than none.
    markRecommended(surviving.empty() ? start : surviving);
    return true;
}

// Follows the route from the segment after the maneuver, composing the
// lane connections of each road with lane data onto those before it (pair
// i before leads on through pair j when its "to" lane is j's "from" lane).
// True when the walk reached a point beyond which the lanes tell nothing.
bool RouteGuidanceListener::walkOn(const RouteSegment& m, const RouteSegment* end, bool junction,
                                   std::vector<Pair> previous) {
    // The direction is remembered from the last segment whose lane set matched, and a bend without
    // lane data has to keep it for the lanes to carry on.
    uint32_t direction = travelDirection(m);
    for (const RouteSegment* s = m.next;; s = s->next) {
        // Running out of route counts as complete only for a walk through a junction; otherwise
        // the end should have been met first.
        if (s == nullptr) return junction;
        if (junction && !junctionFlag(*s)) return true;
        const LaneData data = readLaneSets(*s, walkLaneSets_, nullptr);
        if (data == LaneData::Unreadable) return false;
        if (data == LaneData::None) {
            // Past a plain bend of the road the lanes carry on; a real
            // junction ends what they can tell.
            const LinkList* links = linksAtEnd(*s);
            if (links == nullptr || links->count != 2) return true;
            if (travelDirection(*s) != direction) return false;
        } else if (const LaneSet* set = findLaneSet(*s, walkLaneSets_)) {
            // A step holds index pairs, not lanes. With pairs (0,0) and (1,1) before and (1,0) and
            // (1,2) here, both connections leave lane 1, so the step is (1,0) and (1,1).
            Steps step;
            for (size_t i = 0; i < previous.size(); ++i)
                for (size_t j = 0; j < set->pairs.size(); ++j)
                    if (previous[i].second == set->pairs[j].first)
                        step.emplace_back(static_cast<uint8_t>(i), static_cast<uint8_t>(j));
            steps_.push_back(std::move(step));
            direction = travelDirection(*s);
            // The pairs are copied, because the next read overwrites walkLaneSets_, which this set
            // points into.
            previous = set->pairs;
        }
        if (s == end) return true;
    }
}

void RouteGuidanceListener::prune(std::vector<Pair>& surviving, const std::vector<Pair>& start) const {
    // Going from the back keeps the lower indices of both lists aligned while entries are erased.
    // With steps {(0,0),(1,1)} and {(1,0)}, start pair 1 leads to 1 and then 0 and stays, while
    // pair 0 finds no entry in the second step and goes.
    for (size_t i = start.size(); i-- > 0;) {
        size_t index = i;
        bool reaches = true;
        for (const Steps& step : steps_) {
            const auto next = std::find_if(step.begin(), step.end(), [&](const Pair& p) { return p.first == index; });
            if (next == step.end()) {
                reaches = false;
                break;
            }
            index = next->second;
        }
        if (!reaches) surviving.erase(surviving.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void RouteGuidanceListener::markRecommended(const std::vector<Pair>& pairs) {
    for (const Pair& p : pairs)
        if (p.first < laneGuidance_.lanes.size()) laneGuidance_.lanes[p.first].recommended = true;
}

RouteGuidanceListener::LaneData RouteGuidanceListener::readLaneSets(const RouteSegment& s, LaneSetList& sets,
                                                                    std::vector<LaneRecord>* records) {
    sets.sets.clear();
    if (records) records->clear();
    const RoadAttributes* attributes = attributesOf(s);
    LaneSection* section = s.entry ? s.entry->laneSection.get() : nullptr;
    const uint32_t offset = attributes ? attributes->extA(s.link) : 0;
    // A missing section or offset 0 means the road has no lane data, which the walk may pass;
    // Unreadable makes it give up.
    if (section == nullptr || offset == 0) return LaneData::None;
    if (!section->readLaneSets(offset, sets)) return LaneData::Unreadable;
    if (records && !section->readLaneRecords(sets.recordListOffset, *records)) {
        sets.sets.clear();
        return LaneData::Unreadable;
    }
    return LaneData::Read;
}

const LaneSet* RouteGuidanceListener::findLaneSet(const RouteSegment& s, const LaneSetList& sets) {
    const LaneSet* best = nullptr;
    for (const LaneSet& set : sets.sets) {
        const std::vector<uint8_t>& path = set.arrows;
        if (path.empty() || path.front() != s.linkIndex) continue;
        // Among paths that match the route completely the longest wins, and of equally long ones
        // the first. The pointer returned is good until the list is read again.
        if (best && path.size() <= best->arrows.size()) continue;
        if (matchedLength(s, path) == path.size()) best = &set;
    }
    return best;
}

size_t RouteGuidanceListener::matchedLength(const RouteSegment& s, const std::vector<uint8_t>& path) {
    const RouteSegment* at = &s;
    // Counting starts at 1 because the caller has already compared the first link. Each further
    // entry must be the index of the next segment's link at the node between the two, and the
    // count also stops where the route ends.
    size_t k = 1;
    for (; k < path.size() && at->next; ++k, at = at->next) {
        const LinkList* links = linksAtEnd(*at);
        if (links == nullptr || links->indexOfSegment(at->next->elementId()) != path[k]) break;
    }
    return k;
}

const LinkList* RouteGuidanceListener::linksAtEnd(const RouteSegment& s) {
    for (const auto& [segment, links] : linkTable_)
        if (segment == &s) return &links;
    RoadGraphSection* graph = s.entry ? s.entry->routeGraph.get() : nullptr;
    LinkList links;
    // A failed read is not cached, so it is tried again on the next request.
    if (graph == nullptr || s.node >= graph->nodeCount() || !graph->readNode(s.node, links)) return nullptr;
    return &linkTable_.emplace_back(&s, links).second;
}

}  // namespace korvel
