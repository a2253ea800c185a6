// A computed route: a doubly linked list of segments in travel order, one
// per road link. The route owns its segments.
#pragma once

#include <cstdint>
#include <memory>

#include "mapdata/RouteSegment.h"

namespace korvel {

class Route {
public:
    Route() = default;
    ~Route() { clear(); }
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;

    // Take over the segment data (its link record is moved, not shared) and
    // link it at the head or the tail; answers the new segment.
    RouteSegment* pushFront(RouteSegment&& data);
    RouteSegment* pushBack(RouteSegment&& data);
    // Unlinks and frees one segment of this route (nothing when empty).
    void remove(RouteSegment* segment);
    void popFront();
    // Moves every segment of `other` to the end; `other` is left empty.
    void appendRoute(Route& other);
    // Moves every segment of `other` behind `position` (at the front when
    // `position` is null); `other` is left empty.
    void insertAfter(Route& other, RouteSegment* position);
    // Cuts the run from `first` up to `last` (to the end when null) out of
    // this route into a new one.
    std::unique_ptr<Route> detachFrom(RouteSegment* first, RouteSegment* last);
    // A deep copy (segments and maneuver geometry), for a search that cuts
    // up a route others may still read; null when memory runs out.
    std::unique_ptr<Route> copy() const;
    void clear();

    RouteSegment* head() const { return head_; }
    RouteSegment* tail() const { return tail_; }
    int32_t count() const { return count_; }
    bool empty() const { return head_ == nullptr; }

    // Filled by the route analysis: metres and seconds from the origin to
    // the destination, and the box of every segment's geometry.
    uint32_t totalDistance = 0;
    uint32_t totalTime = 0;
    MapRect bounds;
    // The road positions of the origin and the destination the route was
    // computed between, where its line starts and ends.
    MapPoint start;
    MapPoint end;

private:
    RouteSegment* link(RouteSegment* segment, RouteSegment* after);

    RouteSegment* head_ = nullptr;
    RouteSegment* tail_ = nullptr;
    int32_t count_ = 0;
};

}  // namespace korvel
