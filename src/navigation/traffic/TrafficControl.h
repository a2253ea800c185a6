// What changes the route finder's costs: the traffic table the feed fills,
// the list of traffic events on the current route, the blocked-segment set
// and the five road-block actions. It attaches itself to the finder while it
// lives and follows its route through the finder's hooks. Runs on the
// user-interface thread, but for the two calls that take a feed's events
// from an import's thread (placeTrafficEvent, offerTraffic) and
// offerTrafficCheck; the user-interface thread takes what they offer at its
// next step with the worker idle, with or without a route. The tables are changed only while no computation that
// may read them runs: feed changes that arrive meanwhile wait until the
// worker is idle.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/MapPoint.h"
#include "navigation/routing/RouteTraffic.h"
#include "navigation/routing/TrafficRouting.h"
#include "navigation/traffic/BlockedSegmentSet.h"
#include "navigation/traffic/HonouredCosts.h"
#include "navigation/traffic/RoadBlockPort.h"
#include "navigation/traffic/TrafficOnRoute.h"
#include "navigation/traffic/TrafficSnapshot.h"
#include "navigation/traffic/TrafficTable.h"

namespace korvel {

class MapEntry;
struct RouteSegment;

class TrafficControl : public RouteTraffic, public RoadBlockPort {
public:
    // World units within which a traffic event must lie of a road.
    static constexpr int32_t kMatchRadius = 50;
    // Blocks longer than this make the re-route rejoin far ahead.
    static constexpr uint32_t kLongBlock = 3000;

    explicit TrafficControl(TrafficRouting& routing) : routing_(routing) { routing_.attachTraffic(this); }
    ~TrafficControl() override { routing_.attachTraffic(nullptr); }
    TrafficControl(const TrafficControl&) = delete;
    TrafficControl& operator=(const TrafficControl&) = delete;

    // An event on a link of a map.
    struct PlacedEvent {
        const MapEntry* entry = nullptr;
        uint32_t linkId = 0;
        std::unique_ptr<TrafficEvent> event;
    };

    // The event on the road nearest its position, with its cost; no event
    // without both texts or a road within kMatchRadius. It reads the maps
    // only: any thread.
    PlacedEvent placeTrafficEvent(uint32_t kind, uint32_t severity, MapPoint position, const std::string* title,
                                  const std::string* description, uint32_t startTime, uint32_t endTime) const;
    // From any thread: `events` replace every event at the next idle step of
    // the finder (each stored by addTrafficSegment), and the route is
    // checked against them then.
    void offerTraffic(std::vector<PlacedEvent> events);
    // From any thread: the route is checked at the next idle step.
    void offerTrafficCheck();
    // 1 when stored (or queued until the worker is idle), 0 on failure.
    int addTrafficSegment(const MapEntry& entry, uint32_t linkId, std::unique_ptr<TrafficEvent> event);
    // Destroys every event and stops honouring the table.
    void clearTraffic();
    // Rebuilds the traffic-on-route list and tells the listeners; 0 without
    // a traffic table or a current route.
    int applyTraffic();
    void requestTrafficCheck();
    void setBlockedRoads(const RouteSegment* first, const RouteSegment* end) override;
    // Blocks the current segment and those ahead up to `distance` metres.
    int blockRouteAhead(uint32_t distance);
    // The segments of the route the last block ahead closed, handed once to
    // the re-route that leaves them: it marks them on its copy of the route.
    std::vector<const RouteSegment*> takeBlockedAhead() override { return std::exchange(blockedAhead_, {}); }
    int handleRoadBlock(int action, uint32_t distance) override;

    // The route finder's hooks.
    void onWorkerIdle() override;
    void forgetRoute() override { trafficOnRoute_.clear(); }
    void onRoutePublished() override { applyTraffic(); }
    void onRouteCleared(bool resetRoadBlocks) override;

    const TrafficTable* trafficTable() const { return table_.get(); }
    // The newest traffic event on the segment's link, or null.
    const TrafficEvent* eventOn(const RouteSegment& segment) const;
    // The traffic table and the blocked set as they stand, for the screens
    // and the map drawing: made again, under the route lock, on the first
    // call after either changed.
    std::shared_ptr<const TrafficSnapshot> trafficSnapshot() const override;
    const std::vector<TrafficOnRoute>& trafficOnRoute() const { return trafficOnRoute_; }
    // What the next computation honours.
    const HonouredCosts& honoured() const { return honoured_; }
    bool honoursAny() const override { return honoured_.any(); }
    bool honoursTrafficTable() const override { return table_ && honoured_.traffic == table_.get(); }
    bool trafficCheckPending = false;

private:
    void honour(const TrafficTable* traffic, const BlockedSegmentSet* blocked);
    bool insertBlocked(const RouteSegment& segment);
    void dropBlockedSet();
    int recompute();
    void takeOffered();

    TrafficRouting& routing_;
    std::unique_ptr<TrafficTable> table_;
    // The last snapshot of table_ and blocked_; dropped whenever either
    // changes.
    mutable std::shared_ptr<const TrafficSnapshot> snapshot_;
    std::unique_ptr<BlockedSegmentSet> blocked_;
    std::vector<TrafficOnRoute> trafficOnRoute_;
    std::vector<const RouteSegment*> blockedAhead_;
    HonouredCosts honoured_;
    std::vector<PlacedEvent> pendingEvents_;
    bool pendingClear_ = false;
    // What an import's thread offered, taken at the next idle step.
    std::mutex offerLock_;
    std::optional<std::vector<PlacedEvent>> offered_;
    bool offeredCheck_ = false;
};

}  // namespace korvel
