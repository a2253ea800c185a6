/*
 * Moves a vehicle along the roads between GPS fixes. On a new fix, advanceOnRoute looks up nearby
 * roads, scores them, lets counters decide whether the shown road is kept or switched, and turns
 * the gap to the matched point into a speed profile. The frames then walk record_ along the
 * element's points by that profile and on to the next element at its end. advanceFree heads
 * straight for the fix without roads. Both change the same record_ and share the profile state: u_
 * and a_ give its speed and acceleration, t_ its time, sDone_ the metres walked and T_ the time
 * since the last fix.
 */
#include "navigation/motion/MotionModel.h"

#include <algorithm>
#include <cmath>

#include "core/events/AppEvents.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RouteSegment.h"
#include "navigation/motion/FollowedRoute.h"
#include "navigation/positioning/GpsFix.h"

namespace korvel {

namespace {

constexpr uint32_t kEventMask = RouteEvent::RerouteStarted | RouteEvent::RouteRemoved | RouteEvent::GuidanceStarted;
constexpr float kUnitsPerMetre = 5.399568f;
constexpr float kKmhToMs = 0.27777778f;
constexpr float kCosScale = 5.9604645e-8f;       // 1 / 4096²
constexpr int64_t kFreeSquaredDistance = 40000;  // about 37 m
// The cosine of about 45.6 degrees, scaled like the dot product of two vectors of length 4096.
constexpr int64_t kAlignedDot = static_cast<int64_t>(0.7 * 4096 * 4096);
// This is 1 - cos 15°, the form in which directionScore measures an angle.
constexpr float kWithin15Degrees = 0.034074172f;
constexpr int kQueryCapacity = 10;
// The one wider search when no road lies within the search radius. The maps
// carry no search radius of their own, so this floor is the widest one.
constexpr int32_t kFallbackRadiusMetres = 2000;
constexpr uint32_t kApproachTimeout = 30000;
// A branch of the same street wins within about 30.7 degrees of the way on.
constexpr int64_t kSameStreetDot = static_cast<int64_t>(0.86 * 4096 * 4096);
// Route segments searched for a match around the monitor's current one.
constexpr int kSegmentsBack = 10;
constexpr int kSegmentsAhead = 10;

// Planar difference b - a: x shrunk by the latitude's cosine.
MapPoint planar(MapPoint a, MapPoint b) {
    // The cosine factor is scaled to 1024, hence the shift by 10. The product is formed in 64 bits
    // because a wide x difference times the factor can exceed 32.
    const int64_t dx = (int64_t{b.x} - a.x) * latitudeCosFactor(a.y) >> 10;
    return {static_cast<int32_t>(dx), b.y - a.y};
}

float length(MapPoint v) {
    return std::hypot(static_cast<float>(v.x), static_cast<float>(v.y));
}

// v scaled to length 4096.
MapPoint unitVector(MapPoint v) {
    const float len = length(v);
    if (len == 0) return {0, 0};
    return {static_cast<int32_t>(std::lround(v.x * 4096.0f / len)),
            static_cast<int32_t>(std::lround(v.y * 4096.0f / len))};
}

int64_t dot(MapPoint a, MapPoint b) {
    return int64_t{a.x} * b.x + int64_t{a.y} * b.y;
}

MapPoint reversed(MapPoint v) {
    return {-v.x, -v.y};
}

float compassAngle(MapPoint v) {
    // atan2 counts from the x axis against the clock, a compass from the y axis with it: {4096, 0}
    // gives 90, and {-4096, 0} gives 90 - 180 = -90, so 270.
    float angle = 90.0f - std::atan2(static_cast<float>(v.y), static_cast<float>(v.x)) * 57.29578f;
    if (angle < 0) angle += 360.0f;
    return angle >= 360.0f ? angle - 360.0f : angle;
}

// Moves `from` towards `to` by `fraction` of the way.
MapPoint along(MapPoint from, MapPoint to, float fraction) {
    return {from.x + static_cast<int32_t>(std::lround((int64_t{to.x} - from.x) * fraction)),
            from.y + static_cast<int32_t>(std::lround((int64_t{to.y} - from.y) * fraction))};
}

// A fix starts a new second once a second has passed since the last one;
// the frame times add up in floats, so a millisecond short still counts.
constexpr float kFixSecond = 0.999f;

bool sameElement(const RoadPick& a, const RoadPick& b) {
    // Offset 0 stands for no element, so two empty picks do not count as the same road.
    return a.entry == b.entry && a.hit.offset == b.hit.offset && a.hit.offset != 0;
}

}  // namespace

// The first sample is taken at once, so that a route event before the first frame finds a reading
// in fix_. A route that is given must outlive the model, because the destructor still calls it to
// remove the listener.
MotionModel::MotionModel(const MotionRoads& roads, const GpsFix& fix, bool pedestrian, AppEventPoster* events,
                         FollowedRoute* route)
    : RouteListener(kEventMask),
      roads_(roads),
      source_(fix),
      fix_(fix.sample()),
      pedestrian_(pedestrian),
      events_(events),
      route_(route) {
    if (route_) route_->addListener(this);
}

MotionModel::~MotionModel() {
    if (route_) route_->removeListener(this);
}

void MotionModel::onRouteEvent(const RouteEventRecord& record) {
    if (record.event != RouteEvent::GuidanceStarted) {
        // The segment belongs to the route being replaced or removed, so the pointer is dropped
        // before the walk can follow it further.
        record_.routeSegment = nullptr;
        switch_.threshold = 5;
        return;
    }
    // Guidance starts on a new route: find the match on it at once.
    if (record_.candidate.valid()) {
        // A free vehicle or a missing heading gives no direction to test, so the first segment
        // found on the element is taken, whichever way it runs.
        if (record_.state != MatchRecord::kFree && fix_.heading >= 0) {
            const MapPoint heading = headingVector(fix_.heading, kUnsetCoordinate);
            record_.routeSegment = routeSegmentOf(record_.candidate, &heading);
        } else {
            record_.routeSegment = routeSegmentOf(record_.candidate, nullptr);
        }
    }
    // Following the route needs more patience before a switch of road.
    switch_.threshold = 10;
}

// Finds the route segment on the candidate's element near the monitored one. The search goes back
// up to 10 segments and then forward to 10 past the monitored one: if just 3 lie behind, it visits
// steps 0 to 13. With a direction, a segment running against it is passed over, which tells apart
// the two passes of a route that uses a road both ways.
const RouteSegment* MotionModel::routeSegmentOf(const RoadPick& candidate, const MapPoint* direction) const {
    const RouteSegment* s = route_ ? route_->monitoredSegment() : nullptr;
    if (!s || !candidate.valid()) return nullptr;
    int back = 0;
    for (; back < kSegmentsBack && s->previous; ++back) s = s->previous;
    const uint32_t element = candidate.hit.offset & 0x7FFFFFFF;
    for (int step = 0; s && step <= kSegmentsAhead + back; ++step, s = s->next) {
        if (s->entry != candidate.entry || s->elementId() != element) continue;
        if (!direction) return s;
        // The piece's vector runs in the element's point order; the segment
        // runs against it when it ends at the element's first node.
        MapPoint piece = candidate.hit.segmentVector;
        if (candidate.hit.firstNode == s->node) piece = reversed(piece);
        if (dot(piece, *direction) > 0) return s;
    }
    return nullptr;
}

bool MotionModel::isSlow() const {
    return fix_.speedKmh <= (pedestrian_ ? 2.0f : 4.0f);
}

float MotionModel::fixSpeedMs() const {
    return std::max(fix_.speedKmh, 0.0f) * kKmhToMs;
}

int32_t MotionModel::searchRadiusMetres() const {
    // Off the roads with fewer than two candidates at the last match, the search widens to 200 m.
    // Otherwise an accuracy of 50 to 199 is the radius itself, and any other value gives 50: 120
    // stays 120, while 20 becomes 50.
    if (previousState_ == MatchRecord::kFree && candidates_.size() < 2) return 200;
    const int32_t accuracy = fix_.accuracy;
    return accuracy >= 50 && accuracy <= 199 ? accuracy : 50;
}

MapPoint MotionModel::referenceDirection() const {
    // At low speed the GPS heading is not used; the direction in which the vehicle is shown stands
    // in for it.
    if (!isSlow() && fix_.heading >= 0) return headingVector(fix_.heading, kUnsetCoordinate);
    return unitVector(record_.direction);
}

// Rates the picks by distance and direction against the way of travel, lower being better, and
// leaves the index of the best in best_, or -1 without picks. Candidates keep the order of the
// picks, which connected_ relies on later.
void MotionModel::scoreCandidates(const std::vector<RoadPick>& picks, int32_t radiusMetres) {
    const MapPoint reference = referenceDirection();
    const float radiusUnits = static_cast<float>(radiusMetres) * 5.0f;
    candidates_.clear();
    best_ = -1;
    for (const RoadPick& pick : picks) {
        Scored c{pick, unitVector(pick.hit.segmentVector)};
        const int64_t along = dot(c.vector, reference);
        const uint8_t code = pick.hit.direction;
        // Turns the vector the way the road may be driven. Code 2 runs against the point order,
        // code 3 takes whichever sense suits the travel, and code 0 is turned away from it, so
        // that its direction score is at least 1.
        if (code == 2 || (code == 3 && along < 0) || (code == 0 && along > 0)) c.vector = reversed(c.vector);
        // The score is 0 on the road and 1 at the search radius: with 50 m, or 250 units, a road
        // 125 units away gets 0.25. A road from the wider fallback search can exceed 1.
        c.distanceScore = static_cast<float>(pick.hit.squaredDistance) / (radiusUnits * radiusUnits);
        // This is 1 minus the cosine of the angle: 0 along the travel, 1 across it and 2 against
        // it.
        c.directionScore = 1.0f - static_cast<float>(dot(c.vector, reference)) * kCosScale;
        candidates_.push_back(c);
        if (best_ < 0 || c.score() < candidates_[best_].score()) best_ = static_cast<int>(candidates_.size()) - 1;
    }
}

MatchRecord MotionModel::freeRecord() const {
    MatchRecord r;
    r.state = MatchRecord::kFree;
    r.position = fix_.position;
    r.speedKmh = static_cast<uint32_t>(std::max(fix_.speedKmh, 0.0f));
    if (fix_.speedKmh > 0 && fix_.heading >= 0) {
        r.direction = headingVector(fix_.heading, kUnsetCoordinate);
        r.heading = static_cast<float>(fix_.heading);
    } else if (record_.state == MatchRecord::kNone) {
        r.direction = record_.direction;
        r.heading = record_.heading;
    } else {
        r.direction = {0, 4096};
        r.heading = 0;
    }
    // Tunnel and speed limit carry over, since they are read anew when the element changes and not
    // at each match.
    r.tunnel = record_.tunnel;
    r.speedLimitKmh = record_.speedLimitKmh;
    return r;
}

// Proposes a record for the current fix without touching record_; chooseMatch decides whether it
// is taken. The order matters: markConnected reads the candidates just scored and the element
// still shown.
MatchRecord MotionModel::matchFix() {
    const MapPoint at = fix_.position;
    const int32_t radius = searchRadiusMetres();
    std::vector<RoadPick> picks(kQueryCapacity);
    int found = roads_.findNear(at, radius * 5, picks.data(), kQueryCapacity);
    if (found == 0) {
        // One pick is enough for the wide search. The scores below still use the narrow radius.
        if (kFallbackRadiusMetres > radius) found = roads_.findNear(at, kFallbackRadiusMetres * 5, picks.data(), 1);
    }
    picks.resize(static_cast<size_t>(std::clamp(found, 0, kQueryCapacity)));
    scoreCandidates(picks, radius);
    markConnected();

    MatchRecord r = freeRecord();
    if (best_ < 0) return r;
    const Scored& best = candidates_[best_];
    bool onRoad;
    // The first case that applies decides. An accuracy of -1 puts the vehicle on the road
    // regardless of distance; otherwise a road more than 200 units away leaves it free. A nearer
    // road counts without a heading, and with one it must lie within about 45 degrees of the
    // travel.
    if (fix_.accuracy == -1)
        onRoad = true;
    else if (static_cast<int64_t>(best.pick.hit.squaredDistance) > kFreeSquaredDistance)
        onRoad = false;
    else if (fix_.heading < 0)
        onRoad = true;
    else
        onRoad = dot(best.vector, referenceDirection()) >= kAlignedDot;

    // Candidate and route segment are set for a free match too, because chooseMatch lets a segment
    // speak for staying on the road.
    r.candidate = best.pick;
    const MapPoint travel = referenceDirection();
    r.routeSegment = routeSegmentOf(best.pick, &travel);
    if (onRoad) {
        r.state = MatchRecord::kOnRoad;
        r.position = best.pick.hit.nearest;
        r.direction = best.vector;
        r.heading = compassAngle(best.vector);
    }
    return r;
}

// Marks the candidates that can be reached from either end of the shown element by way of other
// candidates. If the element ends at P, one candidate runs from P to Q and another from Q to R,
// both are marked, provided their directions allow it; pedestrians may take any direction. Each
// candidate is marked once at most, so the loop ends.
void MotionModel::markConnected() {
    connected_.assign(candidates_.size(), false);
    if (!hasElement_) return;
    std::vector<MapPoint> reached{record_.candidate.hit.firstPoint, record_.candidate.hit.lastPoint};
    // Points reached so far; each newly marked candidate adds its far end.
    for (size_t next = 0; next < reached.size(); ++next) {
        // Copied, not referenced, because the push_back below may move the vector's storage.
        const MapPoint p = reached[next];
        for (size_t i = 0; i < candidates_.size(); ++i) {
            if (connected_[i]) continue;
            const NearRoadHit& hit = candidates_[i].pick.hit;
            const bool fromA = hit.firstPoint == p && (pedestrian_ || hit.direction == 1 || hit.direction == 3);
            const bool fromB = hit.lastPoint == p && (pedestrian_ || hit.direction == 2 || hit.direction == 3);
            if (!fromA && !fromB) continue;
            connected_[i] = true;
            reached.push_back(fromA ? hit.lastPoint : hit.firstPoint);
        }
    }
}

bool MotionModel::isConnectedOrFar(int index) const {
    if (index >= 0 && static_cast<size_t>(index) < connected_.size() && connected_[index]) return true;
    // Without a shown position there is nothing to stay connected to, so any candidate will do.
    if (record_.position.isUnset()) return true;
    const MapPoint gap = planar(record_.position, fix_.position);
    return length(gap) * 5.0f >= 200.0f;
}

// Weighs the new match against the shown record and takes it over once a counter is reached.
// Returns false when the vehicle was set down directly on a free fix, so that this frame does not
// walk as well. The correction is the signed distance in metres that planSecond has to make up.
bool MotionModel::chooseMatch(const MatchRecord& next, float& correction) {
    correction = 0;
    const int32_t current = record_.state;
    if (current == MatchRecord::kNone) switch_.fill();
    if (next.state == MatchRecord::kFree) {
        if (current == MatchRecord::kFree) {
            leave_.fill();
            takeMatch(next);
            return false;
        }
        // A free match whose nearest road still belongs to the route counts against leaving the
        // road; one without a segment counts towards it.
        if (next.routeSegment) {
            record_.routeSegment = next.routeSegment;
            leave_.down();
        } else {
            leave_.up();
        }
    } else if (current == MatchRecord::kOnRoad) {
        leave_.toReset();
        join_.toReset();
        if (!compareOnRoads(next, correction)) return false;
    } else if (current == MatchRecord::kFree) {
        join_.fill();
    }
    if (switch_.reached() || leave_.reached() || join_.reached()) takeMatch(next);
    return true;
}

// Compares the shown element with the best candidate while both records are on roads. It fills or
// raises switch_ when the road should change; otherwise it computes the correction along the road
// that is kept.
bool MotionModel::compareOnRoads(const MatchRecord& next, float& correction) {
    const auto k = std::find_if(candidates_.begin(), candidates_.end(),
                                [&](const Scored& c) { return sameElement(c.pick, record_.candidate); });
    const Scored& best = candidates_[best_];
    // The shown element is no longer among the candidates. In a tunnel, or when the best road is
    // neither connected nor far, a road on the route fills the counter at once and another one
    // raises it.
    if (k == candidates_.end()) {
        if (!isConnectedOrFar(best_) || record_.tunnel) {
            if (next.routeSegment)
                switch_.fill();
            else
                switch_.up();
        } else {
            switch_.up();
            // A connected or distant road outside a tunnel gets through at a count of 5, even
            // where following a route has set the threshold to 10.
            if (switch_.counter >= 5) switch_.fill();
        }
        return true;
    }
    const int kIndex = static_cast<int>(k - candidates_.begin());
    // K's piece is where the fix lies; the shown vehicle may be on another
    // piece of the element, before or after it, and walks on from its own.
    const NearRoadHit walked = record_.candidate.hit;
    record_.candidate = k->pick;
    record_.candidate.hit.segmentIndex = walked.segmentIndex;
    record_.candidate.hit.segmentVector = walked.segmentVector;
    bool considerSwitch = false;
    // This cannot be negative, as best has the lowest score. Shown 1.4 against best 0.2 gives 1.2
    // and fills the counter if the road is connected or far and no tunnel is shown; 0.8 against
    // 0.2 gives 0.6 and raises it by one match.
    const float d = k->score() - best.score();
    if (kIndex != best_) {
        if (d >= 0.5f) {
            // Below a lead of 0.5, a best road within 15 degrees of the travel is watched first.
            // The first such match starts the watch, later ones raise approach_, and matches in
            // which the shown road is best again lower it.
            considerSwitch = true;
        } else if (best.directionScore <= kWithin15Degrees) {
            if (approachFlag_) {
                approach_.up();
            } else if (isConnectedOrFar(best_)) {
                approachFlag_ = true;
                approachTimer_ = 0;
                approach_.toReset();
            }
            if (approach_.reached()) {
                switch_.fill();
                considerSwitch = true;
            }
        }
    } else if (approachFlag_ && approach_.counter > 0) {
        --approach_.counter;
    }

    if (considerSwitch) {
        if (isConnectedOrFar(best_) && !record_.tunnel && d >= 1.0f)
            switch_.fill();
        else
            switch_.up();
        return true;
    }
    switch_.toReset();
    // Matches whose road vector opposes the shown direction add up, so that a single reading does
    // not turn the vehicle round.
    if (dot(k->vector, record_.direction) > 0)
        direction_.down();
    else
        direction_.up();
    if (!direction_.reached()) {
        const MapPoint gap = planar(record_.position, k->pick.hit.nearest);
        correction = length(gap) * kMetresPerUnitF;
        // A matched point behind the vehicle gives a negative correction, which makes the next
        // second slower instead of moving the vehicle back.
        if (dot(gap, record_.direction) < 0) correction = -correction;
    } else {
        // The road now runs against the vehicle: take its direction at once.
        direction_.counter = 0;
        // The piece index and vector kept further up belong to the old place, so they are replaced
        // along with the position. The route segment goes too, as it was chosen for the opposite
        // direction.
        record_.position = k->pick.hit.nearest;
        record_.direction = k->vector;
        record_.candidate.hit.segmentIndex = k->pick.hit.segmentIndex;
        record_.candidate.hit.segmentVector = k->pick.hit.segmentVector;
        record_.routeSegment = nullptr;
    }
    return true;
}

void MotionModel::takeMatch(const MatchRecord& next) {
    // The old pick is copied before record_ is overwritten, as it is needed to tell whether the
    // element changed. onElementChanged runs after the assignment because it reads the new
    // candidate and route segment.
    const RoadPick previous = record_.candidate;
    const bool hadElement = hasElement_;
    record_ = next;
    hasElement_ = next.state != MatchRecord::kFree && next.candidate.valid();
    if (hasElement_ && (!hadElement || !sameElement(previous, next.candidate))) onElementChanged();
    switch_.toReset();
    leave_.toReset();
    join_.toReset();
}

void MotionModel::updateRoadInfo() {
    const RoadInfo info = roads_.roadInfo(record_.candidate);
    record_.speedLimitKmh = info.speedLimitKmh;
    record_.tunnel = info.tunnel;
    if (info.tunnel) {
        // Switching takes the most matches in a tunnel, where the threshold is 15, against 10 on a
        // route and 5 elsewhere.
        switch_.threshold = 15;
        approachFlag_ = false;
    } else {
        switch_.threshold = record_.routeSegment ? 10 : 5;
    }
}

// Sets u_ and a_ so that one second covers the fix speed plus the correction and ends at the fix
// speed. With v = 10 and a correction of 4, the target is 14, u_ is 18 and a_ is -8, which gives
// 18 - 4 = 14 m. A negative target brakes to a stop within the second: 10 m/s covers 5 m.
void MotionModel::planSecond(float correction) {
    const float v = fixSpeedMs();
    const float target = v + correction;
    if (target < 0) {
        u_ = v;
        a_ = -v;
    } else if (target > 0) {
        u_ = 2.0f * target - v;
        a_ = v - u_;
    } else {
        u_ = v;
        a_ = aNext_;
    }
    // The acceleration between the last two fixes carries the vehicle on
    // after this second; t is already 0 when the profile ended before the
    // fix, so the time since the last fix measures it, and without a
    // previous speed there is none to keep.
    aNext_ = lastFixSpeed_ >= 0 && T_ > 0 ? (v - lastFixSpeed_) / T_ : 0;
    // Stored after aNext_ is computed, which still needs the previous speed: 15 after 10 m/s with
    // T_ at 2 s gives 2.5 m/s². T_ is likewise cleared afterwards.
    lastFixSpeed_ = v;
    t_ = 0;
    T_ = 0;
    sDone_ = 0;
}

const MatchRecord& MotionModel::advanceOnRoute(uint32_t elapsedMs, bool newFix) {
    fix_ = source_.sample();
    bool moves = true;
    // A fix that comes too early or has a quality below 2 is not matched, and the current profile
    // runs on.
    if (newFix && T_ >= kFixSecond && fix_.quality >= 2) {
        previousState_ = record_.state;
        const MatchRecord next = matchFix();
        float correction = 0;
        moves = chooseMatch(next, correction);
        planSecond(correction);
    }
    if (moves && moveFrame(elapsedMs))
        smoothHeading(elapsedMs);
    else
        T_ += static_cast<float>(elapsedMs) / 1000.0f;
    if (approachFlag_) {
        approachTimer_ += elapsedMs / 1000;
        if (approachTimer_ >= kApproachTimeout) approachFlag_ = false;
    }
    return record_;
}

// Walks the part of the profile that falls into this frame and tells whether the vehicle moved.
// sDone_ holds the metres already walked, so each frame adds the difference.
bool MotionModel::moveFrame(uint32_t elapsedMs) {
    const float dt = static_cast<float>(elapsedMs) / 1000.0f;
    t_ += dt;
    bool moved = false;
    if (T_ < 1.0f && t_ >= 1.0f) {
        // The planned second ends in this frame: what is left of its distance is walked, and a new
        // profile starts from the fix speed with the acceleration last measured. With u_ = 18, a_
        // = -8 and 12 m done, 2 m remain.
        const float rest = a_ / 2.0f + u_ - sDone_;
        if (rest > 0) {
            applyDistance(rest);
            moved = true;
        }
        sDone_ = 0;
        t_ = 0;
        a_ = aNext_;
        u_ = fixSpeedMs();
    } else {
        const float s = u_ * t_ + a_ * t_ * t_ / 2.0f;
        // When braking makes the formula turn back, s falls below sDone_ and the vehicle waits, so
        // it does not roll backwards.
        if (s > sDone_) {
            applyDistance(s - sDone_);
            sDone_ = s;
            moved = true;
        }
    }
    T_ += dt;
    return moved;
}

// Walks the vehicle the given metres along its element and the ones that follow. Without an
// element, or when its points cannot be read, it stays where it is.
void MotionModel::applyDistance(float metres) {
    if (!hasElement_ || metres == 0) return;
    if (fix_.heading >= 0 && !record_.tunnel) {
        const MapPoint heading = headingVector(fix_.heading, kUnsetCoordinate);
        // At 60 degrees or more between the shown direction and the GPS heading the vehicle waits
        // for a match to sort it out. A tunnel skips the test.
        if (dot(unitVector(record_.direction), heading) <= static_cast<int64_t>(0.5 * 4096 * 4096)) return;
    }
    std::vector<MapPoint> points;
    if (!roads_.elementPoints(record_.candidate, points) || points.size() < 2) return;
    // Piece i joins points i - 1 and i, so valid indices run from 1 to the last point; a stale
    // index is pulled into that range.
    auto index = static_cast<int64_t>(
        std::clamp<uint32_t>(record_.candidate.hit.segmentIndex, 1, static_cast<uint32_t>(points.size() - 1)));
    bool forward = dot(planar(points[index - 1], points[index]), record_.direction) >= 0;
    // Whole units are walked; the fraction carries to the next frame so that
    // short frames at low speed still add up.
    float remaining = std::floor(metres * kUnitsPerMetre + unitCarry_);
    unitCarry_ = metres * kUnitsPerMetre + unitCarry_ - remaining;
    MapPoint position = record_.position;
    while (remaining > 0) {
        const MapPoint target = forward ? points[index] : points[index - 1];
        const MapPoint gap = planar(position, target);
        const float span = length(gap);
        // Two equal points have no direction between them, so the old one is kept.
        if (span > 0) record_.direction = unitVector(gap);
        // As remaining is above 0 here, a piece of zero length fails this test and the division
        // below has a nonzero span. The fraction is measured in planar units but holds for raw
        // coordinates as well.
        if (remaining <= span) {
            position = along(position, target, remaining / span);
            break;
        }
        position = target;
        remaining -= span;
        const int64_t nextIndex = forward ? index + 1 : index - 1;
        if (nextIndex >= 1 && nextIndex < static_cast<int64_t>(points.size())) {
            index = nextIndex;
            continue;
        }
        // The end of the element: on along the next one, or wait here for
        // the next match when there is none.
        Branch next;
        std::vector<MapPoint> nextPoints;
        // nextElement changes the route segment, so the old one is kept to be put back if the next
        // element proves unreadable.
        const RouteSegment* segment = record_.routeSegment;
        if (!nextElement(forward, next)) break;
        if (!roads_.elementPoints(next.pick, nextPoints) || nextPoints.size() < 2) {
            record_.routeSegment = segment;  // still on the last readable road
            break;
        }
        // The position stays at the end just reached; the loop goes on from there with the
        // distance still left.
        points.swap(nextPoints);
        record_.candidate = next.pick;
        forward = next.forward;
        index = forward ? 1 : static_cast<int64_t>(points.size() - 1);
        onElementChanged();
    }
    record_.position = position;
    record_.candidate.hit.segmentIndex = static_cast<uint32_t>(index);
    // The piece under the vehicle, in point order, for the route lookup.
    record_.candidate.hit.segmentVector = planar(points[index - 1], points[index]);
}

// The element the vehicle goes on to at the end of the current one: the
// route's next segment while it follows the route, else the branch that
// points most along the way the vehicle is heading; a branch of the same
// street goes first when it points nearly that way, so that a street that
// bends at a junction is followed rather than a straighter side road.
bool MotionModel::nextElement(bool forward, Branch& next) {
    std::vector<Branch> branches;
    roads_.branchesAt(record_.candidate, forward, branches);
    const RouteSegment* following = record_.routeSegment ? record_.routeSegment->next : nullptr;
    if (following) {
        for (const Branch& b : branches) {
            if (b.pick.entry == following->entry && b.pick.hit.offset == following->elementId()) {
                next = b;
                record_.routeSegment = following;
                return true;
            }
        }
    }
    const MapPoint reference =
        fix_.heading >= 0 ? headingVector(fix_.heading, kUnsetCoordinate) : unitVector(record_.direction);
    const Branch* ahead = nullptr;
    const Branch* street = nullptr;
    int64_t aheadDot = 0, streetDot = 0;
    for (const Branch& b : branches) {
        // Cars skip a branch they may not enter, pedestrians do not. The route's own segment was
        // accepted above without this test.
        if (!pedestrian_ && !b.carsMayLeave) continue;
        const int64_t along = dot(b.direction, reference);
        // The first allowed branch is taken even if it points backwards; later ones must point
        // more along the reference.
        if (!ahead || along > aheadDot) {
            ahead = &b;
            aheadDot = along;
        }
        if (along >= kSameStreetDot && (!street || along > streetDot) &&
            roads_.sameStreetName(record_.candidate, b.pick)) {
            street = &b;
            streetDot = along;
        }
    }
    if (!ahead) return false;
    next = street ? *street : *ahead;
    // The vehicle has left the route, so the segment is cleared until a match sets one again.
    record_.routeSegment = nullptr;
    return true;
}

// Runs after record_.candidate and the route segment are set, both when a match is taken and when
// the walk crosses to another element. The country event needs a known previous map, so the first
// map entered raises none.
void MotionModel::onElementChanged() {
    updateRoadInfo();
    const MapEntry* map = record_.candidate.entry;
    if (map && currentMap_ && map != currentMap_ && events_) {
        events_->notify(kEventCountryChanged, map->firstCountry());
    }
    if (map) currentMap_ = map;
}

// Turns the shown heading towards the direction by the share of a second that the frame lasts, the
// short way round. From 350 to 10 the difference is -340, so 20; half a second adds 10 and gives
// 360, which wraps to 0.
void MotionModel::smoothHeading(uint32_t elapsedMs) {
    const float target = compassAngle(record_.direction);
    float difference = target - smoothedHeading_;
    if (difference > 180.0f) difference -= 360.0f;
    if (difference < -180.0f) difference += 360.0f;
    smoothedHeading_ += difference * std::min(static_cast<float>(elapsedMs) / 1000.0f, 1.0f);
    smoothedHeading_ = std::fmod(smoothedHeading_ + 360.0f, 360.0f);
    record_.heading = smoothedHeading_;
}

// Moves the vehicle without roads: a new fix sets direction and speed towards it, and the frames
// carry out the motion. A vehicle that has no place yet is set down on the fix.
const MatchRecord& MotionModel::advanceFree(uint32_t elapsedMs, bool newFix) {
    fix_ = source_.sample();
    if (newFix && T_ >= kFixSecond) {
        const MatchRecord next = freeRecord();
        const MapPoint at = fix_.position;
        const float gapMetres =
            record_.state == MatchRecord::kNone ? 0 : length(planar(record_.position, at)) * kMetresPerUnitF;
        if (record_.state != MatchRecord::kNone && gapMetres > 5.0f) {
            // The speed falls from twice the gap to the fix speed within a second, which covers
            // the gap plus half the fix speed: 20 m at 10 m/s gives u_ = 40, a_ = -30 and 25 m. A
            // gap of 5 m or less leaves the vehicle standing.
            u_ = 2.0f * gapMetres;
            a_ = fixSpeedMs() - u_;
            record_.direction = unitVector(planar(record_.position, at));
            record_.speedKmh = next.speedKmh;
        } else {
            u_ = a_ = 0;
            if (record_.state == MatchRecord::kNone) record_ = next;
        }
        t_ = T_ = sDone_ = 0;
    }
    t_ = T_ = t_ + static_cast<float>(elapsedMs) / 1000.0f;
    const float s = a_ * t_ * t_ / 2.0f + u_ * t_;
    if (s > sDone_ && record_.state != MatchRecord::kNone) {
        const float units = (s - sDone_) * kUnitsPerMetre;
        const int32_t f = latitudeCosFactor(record_.position.y);
        // The direction is planar, so the x step is widened by 1024 / f, the reverse of what
        // planar does; y needs no such factor.
        record_.position.x += static_cast<int32_t>(std::lround(record_.direction.x * units / 4096.0f * 1024.0f / f));
        record_.position.y += static_cast<int32_t>(std::lround(record_.direction.y * units / 4096.0f));
        sDone_ = s;
        smoothHeading(elapsedMs);
    }
    return record_;
}

// Clears the matching state after an interruption. With keepMoving the record keeps its place, so
// the vehicle can go on through a tunnel.
void MotionModel::reset(bool keepMoving) {
    if (!keepMoving) {
        // A full second counts as passed, so the next fix is used without waiting.
        T_ = 1.0f;
        switch_.threshold = 5;
        record_.state = MatchRecord::kNone;
        hasElement_ = false;
    } else if (record_.tunnel) {
        t_ = a_ = sDone_ = 0;
        // Below the minimum speed the limit of the road takes over if known: 80 km/h gives about
        // 22.2 m/s. The acceleration is zeroed above, so this speed is held from the start of the
        // new profile.
        if (u_ < kTunnelMinSpeedMs) {
            u_ = record_.speedLimitKmh > 0 ? static_cast<float>(record_.speedLimitKmh) * kKmhToMs : kTunnelMinSpeedMs;
        }
    }
    approachFlag_ = false;
    switch_.toReset();
    leave_.toReset();
    join_.toReset();
    // With no previous state, the next search does not start with the wide radius of a free
    // vehicle.
    previousState_ = MatchRecord::kNone;
}

}  // namespace korvel
