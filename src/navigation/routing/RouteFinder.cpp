/*
 * Takes a route request from two endpoints to a published route. computeRoute checks and fills the
 * request, chooses a search mode and starts the worker; step later finds the worker finished, and
 * onRouteComputed takes the result, publishes it and tells the listeners. A pending re-route goes
 * back through recalculate. Three routes are kept apart for this: the published one, the withdrawn
 * one that guidance may still point into, and a private copy that a rejoin search works on. A
 * running computation is cancelled and waited for before the request is replaced.
 */
#include "navigation/routing/RouteFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/PointListGeometry.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"

namespace korvel {

namespace {

constexpr double kPi = 3.14159265358979323846;
// In metres of straight distance; from here on a new route is searched in the long-distance mode.
constexpr uint32_t kLongDistance = 100000;
constexpr float kDepartureKm = 1.0f;
constexpr int32_t kNearRoadRadius = 250;
// The voice item said when a new route is being computed.
const std::string kCalculationItem = "route_calculation";

// The guidance read while nothing follows the finder's routes: no vehicle
// on any route.
class NoGuidance : public RouteGuidance {
public:
    void startGuidance(const Route&) override {}
    void simulateRoute(const Route&) override {}
    void startSimulation() override {}
    void stopGuidance() override {}
    void startDirectGuidance(MapPoint, MapPoint) override {}
    void simulateDirect(MapPoint, MapPoint) override {}
    void refreshGuidanceInfo() override {}
    MapPoint directDestination() const override { return {}; }
    void update(uint32_t) override {}
    uint8_t stateFlags() const override { return 0; }
    uint8_t savedStateFlags() const override { return 0; }
    void setSavedStateFlags(uint8_t) override {}
    const RouteSegment* currentSegment() const override { return nullptr; }
    const RouteSegment* maneuverSegment() const override { return nullptr; }
    // It follows any finder and never arrives.
    bool pairWith(RouteFinder*) override { return true; }
    bool takeArrival() override { return false; }
    MapPoint position() const override { return {}; }
    std::shared_ptr<const VehicleOnRoute> vehicleOnRoute() const override { return noVehicleOnRoute(); }
};

// The context is the progress listener that fillRequest or legRequest stored beside this callback.
// Values above 100 are dropped.
void forwardProgress(uint32_t percent, const RouteProgress& progress, void* context) {
    if (percent <= 100) static_cast<RouteProgressListener*>(context)->onRouteProgress(percent, progress);
}

// The segment of `copy` at the place of `segment` in `original`; a segment
// that is not in `original` is one of the copy's own from an earlier attempt.
const RouteSegment* inCopy(const Route* original, const Route* copy, const RouteSegment* segment) {
    if (!original || !copy || !segment) return segment;
    const RouteSegment* c = copy->head();
    // Both lists are walked in step, so the copy must keep the original's segment order.
    for (const RouteSegment* s = original->head(); s && c; s = s->next, c = c->next)
        if (s == segment) return c;
    return segment;
}

SearchEndpoint searchEndpointOf(const RouteEndpoint& e) {
    SearchEndpoint s;
    s.position = e.roadPosition;
    s.nodeId = e.nodeId;
    s.linkId = e.linkId;
    s.mapEntry = e.mapEntry;
    s.startNode = -1;
    return s;
}

// Used in place of a null pointer, so that guidance() can be dereferenced without a check.
const NoGuidance kNoGuidance{};

}  // namespace

RouteFinder::RouteFinder(MapRegistry& registry, RouteFinderHost& host)
    : registry_(registry), host_(host), guidance_(&kNoGuidance) {
    // The worker must exist before reloadMaps below, which asks it for its state.
    worker_ = std::make_unique<RouteFinderThread>(maps_);
    listeners_.reserve(10);
    registry_.addListener(this);
    reloadMaps();
}

// The worker goes before the routes because its request may name oldRoute_ by a raw pointer.
RouteFinder::~RouteFinder() {
    registry_.removeListener(this);
    worker_.reset();
    std::lock_guard<std::recursive_mutex> hold(routeLock_);
    currentRoute_.reset();
    withdrawnRoute_.reset();
    oldRoute_.reset();
}

// The release store pairs with the acquire load in guidance(), so a reader on another thread sees
// a complete object behind the pointer.
void RouteFinder::setGuidance(const RouteGuidance* guidance) {
    guidance_.store(guidance ? guidance : &kNoGuidance, std::memory_order_release);
}

// The returned pointer shares ownership, so a reader's route stays alive after the finder
// withdraws or replaces it.
std::shared_ptr<const Route> RouteFinder::currentRoute() const {
    std::lock_guard<std::recursive_mutex> hold(routeLock_);
    return currentRoute_;
}

void RouteFinder::publish(std::shared_ptr<const Route> route) {
    std::lock_guard<std::recursive_mutex> hold(routeLock_);
    currentRoute_ = std::move(route);
}

// Without a published route this changes nothing: the copy and the withdrawn route of an earlier
// attempt stay and can be rejoined again. chooseMode calls it with the route lock held.
void RouteFinder::withdrawForRejoin() {
    if (!currentRoute_) return;
    oldRoute_ = currentRoute_->copy();
    // The stretch a road block closed is left by the rejoin.
    const std::vector<const RouteSegment*> blocked =
        traffic_ ? traffic_->takeBlockedAhead() : std::vector<const RouteSegment*>();
    // The published route is const, so the blocked flags go on the copy. The lists run in
    // parallel: if the third published segment is blocked, the third segment of the copy gets the
    // flag.
    RouteSegment* c = oldRoute_ ? oldRoute_->head() : nullptr;
    for (const RouteSegment* s = currentRoute_->head(); s && c; s = s->next, c = c->next)
        if (std::find(blocked.begin(), blocked.end(), s) != blocked.end()) c->flags |= SegmentFlags::Blocked;
    withdrawnRoute_ = std::move(currentRoute_);
    currentRoute_.reset();
}

// The search reads these tables, so a computation under way is cancelled and waited for before
// they are rebuilt.
void RouteFinder::reloadMaps() {
    if (worker_->state() == SearchState::Running || worker_->state() == SearchState::Waiting) stopComputation();
    maps_.build(registry_);
}

int RouteFinder::setOrigin(const RoadPick& pick, std::string name) {
    origin_.setFromPick(pick.hit, pick.entry, std::move(name));
    return 1;
}

int RouteFinder::setDestinationRoad(const RoadPick& pick, std::string name) {
    destination_.setFromPick(pick.hit, pick.entry, std::move(name));
    return 1;
}

// A fix of quality 2 or better takes the road from the motion model; otherwise the road nearest to
// guidance's own position is looked up. On failure the earlier origin stays unchanged.
bool RouteFinder::setOriginFromPosition() {
    RoadPick pick;
    if (host_.fix().quality >= 2) {
        pick = host_.motionRoadPosition();
    } else {
        const MapPoint at = guidance().position();
        if (at.x == kUnsetCoordinate || at.y == kUnsetCoordinate) return false;
        pick = host_.nearestRoad(at, kNearRoadRadius);
    }
    if (!pick.valid()) return false;
    setOrigin(pick);
    return true;
}

// No search is started here. The listeners get the straight line and its bounding box; without a
// usable fix the line starts at the centre of the map view, and a message says so.
void RouteFinder::setDestination(MapPoint target) {
    const PositionSample fix = host_.fix();
    const bool fromFix = fix.quality >= 2;
    const MapPoint start = fromFix ? fix.position : host_.mapViewCentre();
    notifyListeners(RouteEventRecord::guideToPoint(DirectTarget{start, target, fromFix}));
    routeBounds_ = MapRect{std::min(start.x, target.x), std::min(start.y, target.y), std::max(start.x, target.x),
                           std::max(start.y, target.y)};
    notifyListeners(RouteEventRecord::routeOverview(routeBounds_));
    if (host_.itineraryNavigated()) notifyListeners(RouteEvent::ItineraryDestinationChanged);
    if (!fromFix)
        notifyListeners(RouteEventRecord::withMessage(RouteEvent::ShowMessage, RouteMessage::StartWithoutFix));
}

uint32_t RouteFinder::straightDistance(const RouteEndpoint& a, const RouteEndpoint& b, bool useSecond) {
    // Both ends use the same kind of point: if one road position is unset, both places are
    // measured, never a road position against a place.
    const bool roads = !useSecond && a.roadPosition.x != kUnsetCoordinate && b.roadPosition.x != kUnsetCoordinate;
    const MapPoint p = roads ? a.roadPosition : a.position;
    const MapPoint q = roads ? b.roadPosition : b.position;
    // geoDistance gives kilometres, and the cast cuts off the fraction: 0.0129 km becomes 12 m.
    return static_cast<uint32_t>(geoDistance(p.x, p.y, q.x, q.y) * 1000.0f);
}

// Returns 0 or the message id of the first check that fails. Besides checking, it stores the
// straight distance and whether the maps differ, which the later steps read, so it must run before
// fillRequest and chooseMode.
uint32_t RouteFinder::validate(bool reroute) {
    if (!origin_.mapEntry) return RouteMessage::NoOrigin;
    if (!destination_.mapEntry) return RouteMessage::NoDestination;
    const uint32_t distance = straightDistance(origin_, destination_, false);
    // Clamped so that the signed field cannot turn negative.
    request_.straightDistance = static_cast<int32_t>(std::min<uint32_t>(distance, 0x7FFFFFFF));
    // A new route over 8 m is refused, but a re-route over 8 m goes on, since the vehicle may be
    // close to its destination by then.
    if (distance < kMinimumDistance && !reroute) return RouteMessage::TooClose;
    request_.mapsDiffer = origin_.mapEntry->registryIndex != destination_.mapEntry->registryIndex;
    if (request_.mapsDiffer && !maps_.mapsConnected(*origin_.mapEntry, *destination_.mapEntry))
        return RouteMessage::NotConnected;
    // Once the user answered the question about the unsafe roads (the
    // flagged links are avoided), it is not asked again.
    const RouteOptions options = host_.routeOptions();
    if (options.blockUnsafe && !options.avoidFlagged && host_.promptUnsafeRoads()) {
        const MapEntry& map = *destination_.mapEntry;
        LinkList node;
        // One unsafe link at the destination's routing node is enough for the refusal, even if it
        // is not the destination's own link. A map without a graph or road attributes, or a node
        // that cannot be read, passes the check.
        if (map.routeGraph && map.roadAttributes && map.routeGraph->readNode(destination_.nodeId, node)) {
            for (int i = 0; i < node.count; ++i)
                if (map.roadAttributes->unsafeCode(node.links[static_cast<size_t>(i)].link) != 0)
                    return RouteMessage::UnsafeDestination;
        }
    }
    return 0;
}

void RouteFinder::fillRequest() {
    request_.progress = progress_ ? forwardProgress : nullptr;
    request_.progressContext = progress_;
    request_.origin = searchEndpointOf(origin_);
    request_.destination = searchEndpointOf(destination_);
    request_.originDirection = origin_.roadDirection;
    const PositionSample fix = host_.fix();
    // The heading counts only above 5 km/h and while the motion model still has its position.
    request_.headingValid = fix.quality >= 2 && fix.speedKmh > 5.0f && !host_.motionModelLost();
    if (request_.headingValid) {
        // Degrees become a direction in fixed point with 4096 as one, so a heading of 90 gives a
        // sine of 4096 and a cosine of 0.
        const double radians = fix.heading * kPi / 180.0;
        request_.headingSin = static_cast<int32_t>(std::sin(radians) * 4096);
        request_.headingCos = static_cast<int32_t>(std::cos(radians) * 4096);
    }
    const RouteOptions options = host_.routeOptions();
    request_.fastest = options.fastest();
    request_.avoidTolls = options.avoidTolls;
    request_.pedestrian = options.pedestrian();
    request_.avoidFlagged = options.avoidFlagged;
    request_.blockUnsafe = options.blockUnsafe;
}

// A new route is searched from scratch, and so is a re-route within 100 km or after a departure. A
// longer re-route rejoins the old route: with a limit of 2, the first two tries use RejoinNear and
// the third RejoinFar, after which the count starts again at 0. A U-turn retry uses RejoinNear at
// any distance, provided there is a route to rejoin, and does not count as a try.
void RouteFinder::chooseMode(bool reroute) {
    const uint32_t distance = static_cast<uint32_t>(request_.straightDistance);
    request_.oldRoute = nullptr;
    request_.oldHead = nullptr;
    request_.hasOldRoute = false;
    bool useOld = false;
    if (reroute) {
        std::lock_guard<std::recursive_mutex> hold(routeLock_);
        // Exactly 100000 m still counts as near here, yet the mode chosen at the end for that
        // distance is LongDistance.
        const bool near = distance < kLongDistance + 1;
        // Read before the route is withdrawn; it points into the published route and has to be
        // translated to the copy through inCopy.
        const RouteSegment* head = guidance().currentSegment();
        if ((near || rerouteCount >= rerouteLimit || departed) && !uTurnRetry) {
            if (near || rerouteCount < rerouteLimit || departed) {
                departed = false;
            } else {
                withdrawForRejoin();
                head = head ? inCopy(withdrawnRoute_.get(), oldRoute_.get(), head) : request_.oldHead;
                // The empty branch leaves useOld false, which means a full search. It is taken
                // when the count is above the limit, as after a long block, and the vehicle is on
                // no segment or on one that a rejoin had added.
                if ((!head || (head->flags & SegmentFlags::FoundByRejoin)) && rerouteCount > rerouteLimit) {
                } else if (oldRoute_) {
                    useOld = true;
                    request_.mode = SearchMode::RejoinFar;
                    request_.oldHead = head;
                }
            }
            rerouteCount = 0;
        } else if (currentRoute_ || oldRoute_) {
            // After a failed rejoin no route is published, but oldRoute_ is still there and serves
            // for the next try.
            withdrawForRejoin();
            useOld = true;
            request_.mode = SearchMode::RejoinNear;
            request_.oldHead = inCopy(withdrawnRoute_.get(), oldRoute_.get(), head);
            if (!uTurnRetry) ++rerouteCount;
        }
        // Guidance points into the route until the new one starts.
        if (currentRoute_) withdrawnRoute_ = std::move(currentRoute_);
        // Dropped only when the search will not use it; request_.oldRoute was already set to null
        // above.
        if (!useOld) oldRoute_.reset();
    }
    if (useOld) {
        // The request holds a raw pointer, so oldRoute_ must outlive the computation.
        request_.oldRoute = oldRoute_.get();
        request_.hasOldRoute = true;
        request_.uTurnRetry = uTurnRetry;
        return;
    }
    request_.mode = distance < kLongDistance ? SearchMode::Bidirectional : SearchMode::LongDistance;
    if (!reroute) notifyListeners(RouteEventRecord::speak(kCalculationItem));
}

bool RouteFinder::waitForWorker(uint32_t timeoutMs) const {
    return worker_->waitUntil([this] { return !computing(); }, timeoutMs);
}

// The busy flag is asked as well as the state, so a worker that has left Running but is still at
// work counts as computing.
bool RouteFinder::computing() const {
    const uint32_t state = worker_->state();
    return state == SearchState::Waiting || state == SearchState::Running || worker_->isBusy();
}

// The cancel is only a request to the search. False means the worker did not end within the
// timeout, so its request and result must be left alone.
bool RouteFinder::stopComputation() {
    worker_->cancel();
    return waitForWorker(RouteFinderThread::kStopTimeoutMs);
}

void RouteFinder::recalculateFromPosition() {
    if (worker_->state() == SearchState::Running || reroutePending) return;
    clearRoute(false, true);
    // Without a road under the cursor, the computation reports the missing
    // origin itself.
    const bool withFix = host_.fix().quality >= 2;
    const RoadPick pick = withFix ? host_.motionRoadPosition() : host_.mapCursorPick();
    // With a fix but no road under the vehicle nothing is computed, though the old route is
    // already gone.
    if (withFix && !pick.valid()) return;
    setOrigin(pick);
    computeRoute(false);
}

// The route is cleared before the origin is looked up, so a false result leaves no route behind.
bool RouteFinder::recomputeFromPosition() {
    clearRoute(false, true);
    if (!setOriginFromPosition()) return false;
    computeRoute(false);
    return true;
}

void RouteFinder::rerouteAroundBlock(bool longBlock) {
    // Set first, because recalculate returns at once when there is neither a published route nor a
    // pending re-route.
    reroutePending = true;
    notifyListeners(RouteEvent::HaltSimulation);
    // With a limit of 2 a long block sets the count to 3, which lets chooseMode skip the near
    // rejoin and, where needed, give up the old route. A short block starts again at 0, so a
    // distant destination gets the near rejoin first.
    rerouteCount = longBlock ? rerouteLimit + 1 : 0;
    recalculate();
}

void RouteFinder::startWorker(bool reroute) {
    // A re-route leaves the flag as it is, so an answer still owed for an earlier new route
    // carries over to it.
    if (!reroute) answerOwed_ = true;
    worker_->setRequest(request_);
    notifyListeners(RouteEventRecord::withFlag(RouteEvent::FollowMap, reroute));
    worker_->start();
}

bool RouteFinder::failRequest(bool reroute, uint32_t messageId) {
    // A refused retry or re-route that serves a new route the application
    // waits for answers that route with the refusal.
    const bool owed = answerOwed_;
    // Cleared before clearRoute, which would otherwise answer with Cancelled and so send a second
    // result.
    answerOwed_ = false;
    clearRoute(true, true);
    if (reroute) notifyListeners(RouteEvent::ComputationEnded);
    if (owed)
        answerRequest(messageId);
    else if (!host_.itineraryNavigated())
        notifyListeners(RouteEventRecord::withMessage(RouteEvent::ShowMessage, messageId));
    return false;
}

// The flag falls before the listeners are told, so a listener that asks for a new route while
// handling the result keeps the answer owed for that one.
void RouteFinder::answerRequest(uint32_t messageId) {
    answerOwed_ = false;
    notifyListeners(RouteEventRecord::withMessage(RouteEvent::RouteResult, messageId));
}

uint32_t RouteFinder::computeRoute(bool reroute) {
    // A computation still under way is cancelled and ended before the maps
    // are read here and the request is replaced; it polls the flag often.
    if (worker_->state() != SearchState::Idle) stopComputation();
    // A new route takes the place of a re-route still pending: its failure
    // is the new route's, not one more re-route to retry.
    if (!reroute) reroutePending = false;
    if (traffic_) traffic_->forgetRoute();
    if (reroute) notifyListeners(RouteEvent::RerouteStarted);
    uint32_t message = validate(reroute);
    if (message == 0) {
        // The pedestrian option is only known once the request is filled, so its limit is checked
        // afterwards. A straight distance of exactly 100000 m is still accepted.
        fillRequest();
        if (request_.pedestrian && static_cast<uint32_t>(request_.straightDistance) > kPedestrianLimit)
            message = RouteMessage::PedestrianTooLong;
    }
    if (message != 0) {
        failRequest(reroute, message);
        return message;
    }
    // Left until the checks have passed, because it can withdraw the published route.
    chooseMode(reroute);
    startWorker(reroute);
    return 0;
}

uint32_t RouteFinder::computeRouteAndWait(uint32_t timeoutMs) {
    if (const uint32_t message = computeRoute(false); message != 0) return message;
    const bool finished = waitForWorker(timeoutMs);
    // A worker that does not even stop keeps its request and result.
    if (!finished && !stopComputation()) return kTimedOut;
    // Also run after a timeout, so that the cancelled outcome is taken and the worker goes back to
    // Idle.
    onRouteComputed();
    if (!finished) return kTimedOut;
    return currentRoute_ ? 0 : RouteMessage::NotFound;
}

// True when the new route seems to begin against the direction of travel. The vehicle's link is
// looked for in the first five segments; if it is not among them, the route leads elsewhere and
// the answer is also true.
bool RouteFinder::uTurnAhead(const Route& route) const {
    const PositionSample fix = host_.fix();
    // A retry is not checked again, which keeps onRouteComputed from retrying without end.
    if (uTurnRetry || request_.mode == SearchMode::RejoinNear || fix.quality < 2) return false;
    const RoadPick at = host_.motionRoadPosition();
    if (!at.valid()) return false;
    const uint32_t link = at.hit.offset & 0x7FFFFFFF;
    const RouteSegment* found = nullptr;
    int n = 0;
    for (const RouteSegment* s = route.head(); s && n < 5 && !found; s = s->next, ++n)
        if (s->elementId() == link) found = s;
    if (!found) return true;
    if (!(fix.speedKmh > 0)) return false;
    const MapPoint direction = segmentExitVector(*found);
    const double radians = fix.heading * kPi / 180.0;
    // Dot product of the segment's exit direction and the heading, in 64 bits against overflow.
    // Below zero they are more than 90 degrees apart: direction (0, 10) with heading 180 gives 10
    // * -4096 = -40960, a U-turn.
    const int64_t sum = int64_t{direction.x} * static_cast<int64_t>(std::sin(radians) * 4096) +
                        int64_t{direction.y} * static_cast<int64_t>(std::cos(radians) * 4096);
    return sum < 0;
}

// Builds a separate request and leaves request_ untouched. The previewLeg mark makes
// onRouteComputed hand the result to the itinerary instead of publishing it.
RouteRequest RouteFinder::legRequest(const RouteEndpoint& from, const RouteEndpoint& to) const {
    RouteRequest r;
    r.straightDistance = static_cast<int32_t>(std::min<uint32_t>(straightDistance(from, to, false), 0x7FFFFFFF));
    r.mode = static_cast<uint32_t>(r.straightDistance) >= kLongDistance ? SearchMode::LongDistance
                                                                        : SearchMode::Bidirectional;
    r.origin = searchEndpointOf(from);
    r.destination = searchEndpointOf(to);
    const RouteOptions options = host_.routeOptions();
    r.fastest = options.fastest();
    r.avoidTolls = options.avoidTolls;
    r.pedestrian = options.pedestrian();
    r.mapsDiffer = from.mapEntry && to.mapEntry && from.mapEntry->registryIndex != to.mapEntry->registryIndex;
    r.progress = progress_ ? forwardProgress : nullptr;
    r.progressContext = progress_;
    r.previewLeg = true;
    return r;
}

// Takes the outcome of a finished computation exactly once: setting the worker to Idle keeps step
// from calling this again for the same result.
void RouteFinder::onRouteComputed() {
    if (worker_->request().previewLeg && legs_) {
        legs_->onLegComputed();
        return;
    }
    // A computation cancelled after it found its route ends cancelled all the same.
    const uint32_t state = worker_->cancelRequested() ? SearchState::Cancelled : worker_->state();
    std::unique_ptr<Route> route = state == SearchState::Cancelled ? nullptr : worker_->takeResult();
    // Mode, message and damaged map are read before the listeners are told, since a listener may
    // start another computation.
    const SearchMode mode = worker_->request().mode;
    lastFailure_ = route ? std::string() : worker_->message();
    damagedMap_ = route ? std::string() : worker_->search().damagedMap();
    worker_->setState(SearchState::Idle);
    if (traffic_) traffic_->onWorkerIdle();
    if (!route) {
        notifyListeners(RouteEvent::ComputationEnded);
        if (keepRouteOfFailedRetry()) return;
        if (reroutePending && !answerOwed_) {
            // reroutePending stays set here, so step tries again after the retry delay.
            notifyListeners(RouteEvent::RerouteFailed);
        } else {
            // The route the application waits for failed, whichever
            // computation served it last: no re-route is retried for it.
            reroutePending = false;
            answerRequest(state == SearchState::Cancelled ? RouteMessage::Cancelled : RouteMessage::NotFound);
        }
        // chooseMode has already counted this try, so one failed near rejoin takes the count from
        // 0 to 2, and with a limit of 2 the next try is RejoinFar.
        if (mode == SearchMode::RejoinNear) ++rerouteCount;
        // After a failed far rejoin, departed makes step retry without the delay and makes
        // chooseMode search a whole new route.
        if (mode == SearchMode::RejoinFar) departed = true;
        return;
    }
    {
        // The lock is recursive, so publish can take it again. Holding it throughout keeps readers
        // from seeing the new route before traffic control has heard of it.
        std::lock_guard<std::recursive_mutex> hold(routeLock_);
        route->start = origin_.roadPosition;
        route->end = destination_.roadPosition;
        routeBounds_ = route->bounds;
        publish(std::move(route));
        if (traffic_) traffic_->onRoutePublished();
    }
    notifyListeners(RouteEvent::ComputationEnded);
    reroutePending = false;
    rerouteTimer = 0;
    const bool withFix = host_.fix().quality >= 2;
    notifyListeners(RouteEventRecord::withFlag(RouteEvent::FollowRoute, withFix));
    if (withFix) notifyListeners(RouteEvent::GuidanceStarted);
    if (host_.itineraryNavigated()) notifyListeners(RouteEvent::ItineraryDestinationChanged);
    // Released only now, after guidance was told to start on the new route; until then it may
    // point into the withdrawn one.
    withdrawnRoute_.reset();
    oldRoute_.reset();
    request_.oldRoute = nullptr;
    request_.oldHead = nullptr;
    if (uTurnAhead(*currentRoute_)) {
        // The answer is held back: the route just published becomes the one to rejoin, and the
        // retry's outcome is reported instead. If the retry finds nothing, keepRouteOfFailedRetry
        // brings this route back.
        uTurnRetry = true;
        recalculate();
    } else {
        uTurnRetry = false;
        answerRequest(0);
    }
}

// The retry of a new route that began against the direction of travel
// found nothing: the route it was to replace is still good, so it is
// published again and reported found. Otherwise the retry would repeat
// every two seconds and the application, still waiting for the new route,
// would never hear of it.
bool RouteFinder::keepRouteOfFailedRetry() {
    if (!uTurnRetry || !withdrawnRoute_) return false;
    uTurnRetry = false;
    reroutePending = false;
    rerouteTimer = 0;
    oldRoute_.reset();
    request_.oldRoute = nullptr;
    request_.oldHead = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(routeLock_);
        // The bounds are read before the move below empties withdrawnRoute_.
        routeBounds_ = withdrawnRoute_->bounds;
        publish(std::move(withdrawnRoute_));
        if (traffic_) traffic_->onRoutePublished();
    }
    // The retry's start let the vehicle's match go; it finds the route again.
    if (host_.fix().quality >= 2) notifyListeners(RouteEvent::GuidanceStarted);
    answerRequest(0);
    return true;
}

void RouteFinder::recalculate() {
    if (!currentRoute_ && !reroutePending) return;
    reroutePending = true;
    rerouteTimer = 0;
    notifyListeners(RouteEvent::StopSound);
    if (setOriginFromPosition()) {
        request_.alternativeIndex = 0;
        computeRoute(true);
        return;
    }
    // Taken and cleared before clearRoute for the same reason as in failRequest: only one result
    // may be sent.
    const bool owed = answerOwed_;
    answerOwed_ = false;
    clearRoute(true, true);
    notifyListeners(RouteEvent::ComputationEnded);
    if (owed || !host_.itineraryNavigated()) answerRequest(RouteMessage::NoOrigin);
}

bool RouteFinder::step(uint32_t elapsedMs) {
    const uint32_t state = worker_->state();
    if (worker_->isBusy()) return false;
    // Any state other than these three means that a computation has ended and its outcome waits to
    // be taken.
    if (state != SearchState::Idle && state != SearchState::Waiting && state != SearchState::Running) {
        onRouteComputed();
        return false;
    }
    if (state == SearchState::Idle) takeTraffic();
    if (reroutePending) {
        // The delay runs only while the worker is idle, so the search's own time does not count.
        // With steps of 500 ms the fourth one starts the retry.
        if (state == SearchState::Idle) rerouteTimer += static_cast<int32_t>(elapsedMs);
        if (rerouteTimer >= kRerouteRetryMs || departed) {
            rerouteTimer = 0;
            recalculate();
        }
        return false;
    }
    return true;
}

// Traffic data is handed on only while no search runs, since a search reads the cost overrides.
void RouteFinder::takeTraffic() {
    if (traffic_ && worker_->state() == SearchState::Idle && !worker_->isBusy()) traffic_->onWorkerIdle();
}

void RouteFinder::noteGuidanceStart(MapPoint at) {
    const MapPoint o = origin_.roadPosition;
    if (geoDistance(at.x, at.y, o.x, o.y) > kDepartureKm) departed = true;
}

// Detects the step from a detour segment to the first one behind it. With the count at 0 again, a
// distant destination gets its near rejoins back.
void RouteFinder::noteGuidedSegment(const RouteSegment* segment) {
    if (rerouteCount >= 1 && segment && !(segment->flags & SegmentFlags::RejoinDetour) && segment->previous &&
        (segment->previous->flags & SegmentFlags::RejoinDetour))
        rerouteCount = 0;
}

void RouteFinder::clearRoute(bool resetRoadBlocks, bool resetGuidanceView) {
    if (worker_->isBusy() || worker_->state() != SearchState::Idle) {
        // The computation under way, or ended but not taken yet, ends
        // cancelled: its outcome answers a route the application waits for
        // with the cancel, unless a new request takes its place first.
        worker_->cancel();
        if (computing()) {
            resetGuidanceView = false;
            // The road blocks are emptied below; the computation must not read them.
            if (resetRoadBlocks) waitForWorker(RouteFinderThread::kStopTimeoutMs);
        }
    } else if (answerOwed_) {
        // No computation is left to report the outcome, as between two tries of a re-route, so the
        // waiting application is answered here.
        answerRequest(RouteMessage::Cancelled);
    }
    if (traffic_) traffic_->onRouteCleared(resetRoadBlocks);
    if (currentRoute_) {
        std::lock_guard<std::recursive_mutex> hold(routeLock_);
        // Told while the route is still published, so listeners can still read it.
        notifyListeners(RouteEvent::RouteRemoved);
        currentRoute_.reset();
    }
    if (resetRoadBlocks) request_.alternativeIndex = 0;
    reroutePending = false;
    rerouteTimer = 0;
    // Guidance has to stop before the withdrawn route it may point into is released. oldRoute_ is
    // left alone, because a cancelled search may still be reading it.
    notifyListeners(RouteEvent::StopGuidance);
    withdrawnRoute_.reset();
    if (resetGuidanceView) notifyListeners(RouteEvent::ResetGuidanceView);
}

void RouteFinder::onItineraryPosition() {
    // The itinerary drops the route and goes on from where the vehicle is.
    if (legs_) {
        legs_->onRouteEnd(host_.fix(), host_.motionRoadPosition());
    } else {
        clearRoute(true, true);
    }
}

bool RouteFinder::isIdle() const {
    return worker_->state() == SearchState::Idle && guidance().stateFlags() == 0 && !reroutePending;
}

// Null and repeated listeners are ignored, so each one hears a record once.
int RouteFinder::addListener(RouteListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
    return 0;
}

int RouteFinder::removeListener(RouteListener* listener) {
    const auto at = std::find(listeners_.begin(), listeners_.end(), listener);
    if (at == listeners_.end()) return 0;
    listeners_.erase(at);
    return 1;
}

void RouteFinder::notifyListeners(const RouteEventRecord& record) {
    // A listener may remove itself while it is told.
    const std::vector<RouteListener*> listeners = listeners_;
    // A listener added during this round hears only later records.
    for (RouteListener* listener : listeners)
        if (listener->eventMask & record.event) listener->onRouteEvent(record);
}

std::string RouteFinder::routeSummaryText(bool showOriginal) const {
    uint32_t time = 0;
    uint32_t distance = 0;
    if (showOriginal) {
        time = originalTime;
        distance = originalDistance;
    } else if (currentRoute_) {
        time = currentRoute_->totalTime;
        distance = currentRoute_->totalDistance;
    }
    // The original values are shown only while an alternative is selected.
    if (time == 0 || (showOriginal && request_.alternativeIndex == 0)) return {};
    char buffer[64];
    std::string text = showOriginal ? "( original " : "";
    // 45 gives "45 s", 300 gives "5 min" and 3725 gives "01h:02min"; from 600 seconds on the hour
    // form is used, so 600 reads "00h:10min".
    if (time < 60)
        std::snprintf(buffer, sizeof buffer, "%.0f s", static_cast<double>(time));
    else if (time < 600)
        std::snprintf(buffer, sizeof buffer, "%.0f min", time * 0.016666668);
    else
        std::snprintf(buffer, sizeof buffer, "%02uh:%02umin", time / 3600, time % 3600 / 60);
    text += buffer;
    if (host_.metricUnits()) {
        // Both unit systems switch at 1000 metres: 1000 gives "1000 m" or "1094 yards", 1001 gives
        // "1.0 km" or "0.6 miles".
        if (distance > 1000)
            std::snprintf(buffer, sizeof buffer, " - %.01f km", distance * 0.001);
        else
            std::snprintf(buffer, sizeof buffer, " - %.0f m", static_cast<double>(distance));
    } else if (distance > 1000) {
        std::snprintf(buffer, sizeof buffer, " - %.01f miles", distance * 0.0006213712);
    } else {
        std::snprintf(buffer, sizeof buffer, " - %.0f yards", distance * 1.0936133);
    }
    text += buffer;
    if (showOriginal) text += " )";
    return text;
}

}  // namespace korvel
