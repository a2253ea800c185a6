/*
 * Keeps the segment list consistent while segments are added, removed, or moved between routes.
 * Moves relink the existing segments, so pointers to them stay valid and only their owner changes.
 * Each operation updates head, tail and count together, while the totals and bounds are left for
 * the route analysis to refresh.
 */
#include "navigation/routing/Route.h"

#include <new>
#include <utility>

namespace korvel {

RouteSegment* Route::link(RouteSegment* segment, RouteSegment* after) {
    segment->previous = after;
    // The successor is read before `after` is relinked below; a null `after` means the front.
    segment->next = after ? after->next : head_;
    if (segment->next)
        segment->next->previous = segment;
    else
        tail_ = segment;
    if (after)
        after->next = segment;
    else
        head_ = segment;
    ++count_;
    return segment;
}

RouteSegment* Route::pushFront(RouteSegment&& data) {
    // When memory runs out the answer is null and the list is unchanged.
    RouteSegment* segment = new (std::nothrow) RouteSegment(std::move(data));
    return segment ? link(segment, nullptr) : nullptr;
}

RouteSegment* Route::pushBack(RouteSegment&& data) {
    RouteSegment* segment = new (std::nothrow) RouteSegment(std::move(data));
    return segment ? link(segment, tail_) : nullptr;
}

// The segment must belong to this route, and pointers to it dangle afterwards.
void Route::remove(RouteSegment* segment) {
    if (!segment || !head_) return;
    if (segment->previous)
        segment->previous->next = segment->next;
    else
        head_ = segment->next;
    if (segment->next)
        segment->next->previous = segment->previous;
    else
        tail_ = segment->previous;
    --count_;
    delete segment;
}

void Route::popFront() {
    remove(head_);
}

void Route::appendRoute(Route& other) {
    insertAfter(other, tail_);
}

void Route::insertAfter(Route& other, RouteSegment* position) {
    if (&other == this || !other.head_) return;
    RouteSegment* first = other.head_;
    RouteSegment* last = other.tail_;
    // Saved before the splice overwrites the link to it. In an empty route both `position` and
    // `following` are null, so head and tail are both set.
    RouteSegment* following = position ? position->next : head_;
    first->previous = position;
    last->next = following;
    if (position)
        position->next = first;
    else
        head_ = first;
    if (following)
        following->previous = last;
    else
        tail_ = last;
    count_ += other.count_;
    // Without this `other` would free the moved segments in its destructor.
    other.head_ = other.tail_ = nullptr;
    other.count_ = 0;
}

// `last` must not lie before `first`. A null `first` gives an empty route, and a failed allocation
// gives null with this route untouched.
std::unique_ptr<Route> Route::detachFrom(RouteSegment* first, RouteSegment* last) {
    std::unique_ptr<Route> cut(new (std::nothrow) Route());
    if (!cut || !first) return cut;
    if (!last) last = tail_;
    int32_t n = 1;
    // Counts both ends: for a run of three, n goes from 1 to 3 before `last` stops the loop.
    for (RouteSegment* s = first; s != last && s; s = s->next) ++n;
    RouteSegment* before = first->previous;
    RouteSegment* after = last->next;
    if (before)
        before->next = after;
    else
        head_ = after;
    if (after)
        after->previous = before;
    else
        tail_ = before;
    count_ -= n;
    first->previous = nullptr;
    // Ends the cut run, so that clearing it cannot run on into segments this route still owns.
    last->next = nullptr;
    cut->head_ = first;
    cut->tail_ = last;
    cut->count_ = n;
    return cut;
}

namespace {

// Every field but the links along the route; the maneuver geometry anew.
RouteSegment copyOf(const RouteSegment& s) {
    // A field added to RouteSegment has to be added here as well, or copies lose it silently.
    RouteSegment c;
    c.startNode = s.startNode;
    c.node = s.node;
    c.map = s.map;
    c.entry = s.entry;
    c.link = s.link;
    c.maneuver = s.maneuver;
    c.distanceToManeuver = s.distanceToManeuver;
    c.lengthMetres = s.lengthMetres;
    c.time = s.time;
    c.cumulativeTime = s.cumulativeTime;
    c.cumulativeDistance = s.cumulativeDistance;
    c.bounds = s.bounds;
    if (s.maneuverGeometry) c.maneuverGeometry = std::make_unique<GeoPointList>(*s.maneuverGeometry);
    c.geometryBounds = s.geometryBounds;
    c.groupPosition = s.groupPosition;
    c.sequence = s.sequence;
    c.history = s.history;
    c.linkIndex = s.linkIndex;
    c.flags = s.flags;
    return c;
}

}  // namespace

std::unique_ptr<Route> Route::copy() const {
    std::unique_ptr<Route> route(new (std::nothrow) Route());
    if (!route) return nullptr;
    for (const RouteSegment* s = head_; s; s = s->next)
        if (!route->pushBack(copyOf(*s))) return nullptr;
    route->totalDistance = totalDistance;
    route->totalTime = totalTime;
    route->bounds = bounds;
    route->start = start;
    route->end = end;
    return route;
}

void Route::clear() {
    while (head_) {
        // Read before the delete, which takes the link with it.
        RouteSegment* next = head_->next;
        delete head_;
        head_ = next;
    }
    tail_ = nullptr;
    count_ = 0;
}

}  // namespace korvel
