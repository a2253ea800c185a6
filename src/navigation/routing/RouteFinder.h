// The one owner of routing: holds the route request, validates it, hands it
// to the "RouteFinder" worker, publishes the finished route (shared and never
// changed afterwards), tells its listeners what happened (the guidance that
// follows its routes among them) and decides when and how to compute again.
// It reads where guidance has the vehicle but drives no guidance. Every
// operation runs on the user-interface thread; only the search runs on the
// worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "geometry/MapPoint.h"
#include "mapdata/MapRegistry.h"
#include "navigation/routing/ItineraryLegs.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteEndpoint.h"
#include "navigation/routing/RouteFinderHost.h"
#include "navigation/routing/RouteFinderThread.h"
#include "navigation/routing/RouteGuidance.h"
#include "navigation/routing/RouteListener.h"
#include "navigation/routing/RouteRequest.h"
#include "navigation/routing/RouteSource.h"
#include "navigation/routing/RouteTraffic.h"
#include "navigation/routing/RouteView.h"
#include "navigation/routing/RoutingMaps.h"
#include "navigation/routing/TrafficRouting.h"

namespace korvel {

class Itinerary;

class RouteFinder : public MapSetListener, public RouteView, private TrafficRouting {
public:
    // Pedestrian routes above this straight distance are refused.
    static constexpr uint32_t kPedestrianLimit = 100000;
    static constexpr uint32_t kMinimumDistance = 10;
    static constexpr int32_t kRerouteRetryMs = 2000;

    // Registers with the registry and builds the map tables.
    RouteFinder(MapRegistry& registry, RouteFinderHost& host);
    ~RouteFinder() override;
    RouteFinder(const RouteFinder&) = delete;
    RouteFinder& operator=(const RouteFinder&) = delete;

    int setOrigin(const RoadPick& pick, std::string name = {});
    int setDestinationRoad(const RoadPick& pick, std::string name = {});
    // The destination copied from an endpoint (a waypoint).
    void assignDestination(const RouteEndpoint& endpoint) { destination_ = endpoint; }
    bool setOriginFromPosition();
    // Direct guidance to a point without a route.
    void setDestination(MapPoint target);
    // Message id of the failure, 0 when the request went to the worker.
    uint32_t computeRoute(bool reroute);
    // For tools and tests, which have no event loop: computes a new route
    // as computeRoute(false) does, waits for the worker and takes its result
    // as onRouteComputed does. 0 with the route published; else the
    // refusal's message id, RouteMessage::NotFound (lastFailure() tells
    // why), or kTimedOut when the computation did not end within
    // `timeoutMs` (it is then cancelled).
    static constexpr uint32_t kTimedOut = UINT32_MAX;
    uint32_t computeRouteAndWait(uint32_t timeoutMs);
    // The request of one leg of an itinerary preview, as computeRoute would
    // fill it but without its checks.
    RouteRequest legRequest(const RouteEndpoint& from, const RouteEndpoint& to) const;
    // The itinerary driven with this finder and what the finder tells it;
    // it attaches itself when made and detaches when destroyed. A finished
    // preview leg goes to it instead of onRouteComputed's own handling.
    void setItinerary(Itinerary* itinerary, ItineraryLegs* legs) {
        itinerary_ = itinerary;
        legs_ = legs;
    }
    Itinerary* itinerary() const override { return itinerary_; }
    // Guidance reached the route's end: the route is dropped and, while an
    // itinerary is navigated, the itinerary hears where the vehicle is.
    void onItineraryPosition();
    void recalculate();
    // A new route to the same destination from where the vehicle is (the
    // motion model's road with a fix, else the road under the map's
    // cursor); nothing while a computation or a re-route is under way.
    void recalculateFromPosition();
    void onRouteComputed();
    // The finder's share of a step of the drive, `elapsedMs` after the
    // last: takes a finished computation and retries a pending re-route.
    // True when guidance may follow the route in this step (nothing was
    // taken and no re-route is pending).
    bool step(uint32_t elapsedMs);
    // Takes what a traffic feed handed over while the worker is idle: the
    // session calls it at every step without a route, which step() does
    // with one, so that a feed reaches the traffic table when it arrives.
    void takeTraffic();
    // Guidance starts for real with the vehicle `at` a position: far from
    // the route's origin the vehicle counts as departed, and a re-route
    // computes a new route rather than rejoining the old one.
    void noteGuidanceStart(MapPoint at);
    // Guidance moved on to `segment`: back on the route after a rejoin's
    // detour, the count of re-routes starts again.
    void noteGuidedSegment(const RouteSegment* segment);
    void clearRoute(bool resetRoadBlocks, bool resetGuidanceView);
    bool isIdle() const;

    int addListener(RouteListener* listener) override;
    int removeListener(RouteListener* listener) override;
    // Who hears the progress of the computations started from now on (none:
    // nobody); it must outlive them.
    void setProgressListener(RouteProgressListener* listener) { progress_ = listener; }
    void notifyListeners(const RouteEventRecord& record) override;

    // Metres between the endpoints' road positions (their places when
    // `useSecond` or a road position is unset), great circle, truncated.
    static uint32_t straightDistance(const RouteEndpoint& a, const RouteEndpoint& b, bool useSecond);
    // "12 min - 3.4 km" and the like; empty without a route.
    std::string routeSummaryText(bool showOriginal) const;

    void reloadMaps();
    void onMapsReloaded() override { reloadMaps(); }

    // Waits until the worker has left states Waiting and Running; false on
    // time-out. For tools and tests that have no position updates.
    bool waitForWorker(uint32_t timeoutMs) const;

    std::recursive_mutex& routeLock() const override { return routeLock_; }
    // The published route: a pointer copy taken under the route lock.
    std::shared_ptr<const Route> currentRoute() const override;
    const RouteEndpoint& origin() const { return origin_; }
    const RouteEndpoint& destination() const { return destination_; }
    const std::string& destinationName() const override { return destination_.name; }
    RouteRequest& request() { return request_; }
    const RouteFinderThread& worker() const { return *worker_; }
    RouteFinderThread& worker() { return *worker_; }
    const RoutingMaps& maps() const { return maps_; }
    // The guidance following the current route (a stand-in that follows
    // nothing when none is set).
    const RouteGuidance& guidance() const { return *guidance_.load(std::memory_order_acquire); }
    std::shared_ptr<const VehicleOnRoute> vehicleOnRoute() const override { return guidance().vehicleOnRoute(); }
    // The guidance that now follows the routes, read where the vehicle is
    // on the route; none: nothing follows them. The drawing thread reads
    // it through the route source while the session swaps it: the pointer
    // is published whole.
    void setGuidance(const RouteGuidance* guidance);
    // What the traffic stage reaches of the finder; it attaches itself here.
    TrafficRouting& trafficRouting() { return *this; }
    const MapRect& routeBounds() const { return routeBounds_; }
    // Why the last computation failed, as the worker said.
    const std::string& lastFailure() const { return lastFailure_; }
    // The map whose routing data could not be read when the last
    // computation failed (its file name); empty after any other end.
    const std::string& damagedMap() const { return damagedMap_; }

    int32_t rerouteCount = 0;
    int32_t rerouteLimit = 2;
    bool departed = false;
    bool uTurnRetry = false;
    bool reroutePending = false;
    int32_t rerouteTimer = 0;
    uint32_t originalTime = 0;
    uint32_t originalDistance = 0;

private:
    // What traffic control reaches of the finder.
    bool computing() const override;
    bool stopComputation() override;
    bool rerouting() const override { return reroutePending; }
    void setCostOverrides(const RouteCostOverrides* overrides) override { request_.costOverrides = overrides; }
    uint32_t alternative() const override { return request_.alternativeIndex; }
    void setAlternative(uint32_t index) override { request_.alternativeIndex = index; }
    RoadPick nearestRoad(MapPoint position, int32_t radius) const override {
        return host_.nearestRoad(position, radius);
    }
    uint32_t clockSeconds() const override { return host_.clockSeconds(); }
    const RouteSegment* guidedSegment() const override { return guidance().currentSegment(); }
    bool recomputeFromPosition() override;
    void rerouteAroundBlock(bool longBlock) override;
    void attachTraffic(RouteTraffic* traffic) override { traffic_ = traffic; }

    uint32_t validate(bool reroute);
    void fillRequest();
    void chooseMode(bool reroute);
    bool uTurnAhead(const Route& route) const;
    void startWorker(bool reroute);
    bool failRequest(bool reroute, uint32_t messageId);
    // Tells the application what became of the new route it waits for (0:
    // the route stands, else the message id); it waits no more.
    void answerRequest(uint32_t messageId);
    void publish(std::shared_ptr<const Route> route);
    // Takes the route off publication for a re-route; the search rejoins a
    // copy of it, since readers may still hold the published one.
    void withdrawForRejoin();
    bool keepRouteOfFailedRetry();

    MapRegistry& registry_;
    RouteFinderHost& host_;
    std::atomic<const RouteGuidance*> guidance_;
    RoutingMaps maps_;
    std::unique_ptr<RouteFinderThread> worker_;
    std::vector<RouteListener*> listeners_;
    RouteProgressListener* progress_ = nullptr;
    RouteEndpoint origin_;
    RouteEndpoint destination_;
    mutable std::recursive_mutex routeLock_;
    std::shared_ptr<const Route> currentRoute_;
    // The route taken off publication for a re-route, which guidance still
    // points into until the new route starts, and the copy of it the search
    // rejoins (owned here while the request names it).
    std::shared_ptr<const Route> withdrawnRoute_;
    std::unique_ptr<Route> oldRoute_;
    MapRect routeBounds_;
    RouteRequest request_;
    std::string lastFailure_;
    std::string damagedMap_;
    RouteTraffic* traffic_ = nullptr;
    // A new route was asked for and the application waits for it (the
    // routing confirmation is open): every computation that serves it (the
    // first, a retry from the vehicle's road, a re-route or a new request
    // that takes its place) leads to exactly one RouteResult: the route,
    // the failure's message or the cancel.
    bool answerOwed_ = false;
    Itinerary* itinerary_ = nullptr;
    ItineraryLegs* legs_ = nullptr;
};

}  // namespace korvel
