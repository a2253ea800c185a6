/*
 * Follows the vehicle, real or simulated, along a route or straight towards a destination, and
 * keeps the guidance display, spoken prompts and listeners up to date. A start method resets the
 * progress and sets the state bits; each update then picks one of four step functions by the
 * simulation and direct bits. On a route, the step places the vehicle on a segment, derives the
 * distances, finds the next maneuver and publishes the result. State 0 means no guidance, and
 * finishing drops the pointers into the route, so code that may have finished must not touch the
 * current segment afterwards.
 */
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/guidance/SignpostTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/PointListGeometry.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadForms.h"
#include "navigation/motion/MatchRecord.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/routing/RouteListener.h"
#include "navigation/routing/RouteManeuvers.h"
#include "navigation/routing/TurnCode.h"

namespace korvel {

namespace {

// The second factor is 1/3600, so 50 km/h becomes about 13.9 m/s.
constexpr float kKmhToMs = 1000.0f * 0.00027777778f;
constexpr uint32_t kClockPeriodMs = 60000;
constexpr uint32_t kRestartWaitMs = 3000;
constexpr float kRestartBeforeEnd = 50;
constexpr int32_t kArrivalMetres = 10;
constexpr int32_t kDirectArrivalMetres = 11;
// Off the route, a car this close to the destination's road position has
// arrived.
constexpr float kArrivalZoneMetres = 25;
constexpr int32_t kSimulationEndMetres = 5;
constexpr int32_t kSimulatedAltitude = 100;
constexpr int kTextTable = 6;
// Status texts of direct guidance.
constexpr int kTextNoFix = 113;
constexpr int kTextArrival = 376;
constexpr int kTextWaiting = 377;
constexpr double kPi = 3.14159265358979323846;
bool isUnset(MapPoint p) {
    return p.x == kUnsetCoordinate || p.y == kUnsetCoordinate;
}

// Metres rounded to 10 m as the guidance display shows them.
int32_t roundedToTens(int32_t metres) {
    // Adding 5 before cutting off rounds to the nearest ten: 44 gives 40 and 45 gives 50.
    return static_cast<int32_t>(static_cast<float>(metres + 5) * 0.1f) * 10;
}

// The speed a road is driven at, from the time the routing graph gives it.
float typicalSpeedMs(const RouteSegment& s) {
    // A segment without time or length falls back to the simulation speed, which also avoids a
    // division by zero.
    if (s.time == 0 || s.lengthMetres == 0) return RouteMonitor::kSimulationSpeedMs;
    return static_cast<float>(s.lengthMetres) / static_cast<float>(s.time);
}

// Compass degrees of a planar vector (x east, y north).
float compassOf(MapPoint v) {
    // East (1,0) gives 90 and west (-1,0) gives 90 - 180 = -90, raised to 270. The final fmod
    // keeps a sum that rounds up to 360 within the range.
    float degrees = 90.0f - static_cast<float>(std::atan2(v.y, v.x) * 180.0 / kPi);
    if (degrees < 0) degrees += 360.0f;
    return std::fmod(degrees, 360.0f);
}

// The local clock time `seconds` from now ("14:05", or "2:05 PM").
std::string arrivalClock(int32_t seconds, bool twelveHours) {
    const std::time_t at = std::time(nullptr) + seconds;
    std::tm local{};
    if (!localtime_r(&at, &local)) return {};
    char text[16];
    if (twelveHours)
        std::snprintf(text, sizeof text, "%d:%02d %s", (local.tm_hour + 11) % 12 + 1, local.tm_min,
                      local.tm_hour < 12 ? "AM" : "PM");
    else
        std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

// The point where the segment's road starts in travel direction.
MapPoint segmentStartPoint(const RouteSegment& s) {
    // A segment without a map gives a default point.
    return s.map ? s.map->readElementEndPoint(s.elementId(), s.startNode) : MapPoint{};
}

}  // namespace

// The announcer and the lane listener are handed this object's own members, and activeList_ points
// at one of them, so the monitor has to stay where it was built.
RouteMonitor::RouteMonitor(GuidanceHost& host, VoiceInstructions& voice, const ConfigValue* section)
    : host_(host),
      announcer_(host, *this, voice, announcements_, laneRecord_),
      activeList_(&announcements_.car),
      laneListener_(display_) {
    announcements_.readConfig(section);
}

RouteMonitor::~RouteMonitor() {
    // The finder was given the address of a member that ends with this object, so it has to be
    // taken back first.
    if (finder_) finder_->removeListener(&laneListener_);
}

// --- Starting and ending ---------------------------------------------------

void RouteMonitor::startOnRoute(const Route& route) {
    firstStep_ = false;
    route_ = &route;
    current_ = route.head();
    // With no maneuver set, the first search treats whatever it finds as new and sends its
    // instruction.
    maneuver_ = nullptr;
    following_ = nullptr;
    event_ = {};
    stepAccumulator_ = 1000;
    simulatedOffset_ = 0;
    travelled_ = 0;
    distanceToManeuver_ = 0;
    speedMs_ = 0;
    speedKmh_ = 0;
    averageSpeed_ = 0;
    sampleCount_ = 0;
    samples_.clear();
    // A negative heading means none yet; the simulation then takes the road's direction at once
    // instead of turning towards it.
    heading_ = -1;
    currentElement_ = 0;
    currentMap_ = nullptr;
    nextElement_ = 0;
    offRouteCounter_ = 0;
    restartAtOrigin_ = false;
    remaining_ = static_cast<int32_t>(route.totalDistance);
    timeToDestination_ = static_cast<int32_t>(route.totalTime);
    info_.timeToDestination = timeToDestination_;
    activeList_ = host_.pedestrian() ? &announcements_.pedestrian : &announcements_.car;
    // The route may start part way along its first road.
    headSkip_ = 0;
    const MapPoint origin = host_.originRoadPosition();
    if (current_ && !isUnset(origin)) {
        const float whole = static_cast<float>(elementLength(current_->elementId(), current_->map));
        const float skip =
            projectedOffsetOnElementExact(origin, current_->elementId(), current_->startNode, current_->map);
        // The skipped part cannot exceed what the route leaves out of the element. For a 300 m
        // element of which the route covers 200 m, the skip lies between 0 and 100 m, and a
        // negative projection becomes 0.
        headSkip_ = std::clamp(skip, 0.0f, std::max(0.0f, whole - static_cast<float>(current_->lengthMetres)));
    }
    storeDestination(false);
}

void RouteMonitor::startGuidance(const Route& route) {
    startOnRoute(route);
    state_ = MonitorState::OnRoute;
    publishVehicle();
}

void RouteMonitor::simulateRoute(const Route& route) {
    const uint8_t old = state_;
    startOnRoute(route);
    speedMs_ = kSimulationSpeedMs;
    speedKmh_ = 50;
    // A simulation stopped for a new route goes on with its earlier state bits, so one that was
    // running keeps running. Any other start waits for startSimulation.
    state_ = (old & MonitorState::Stopped) ? static_cast<uint8_t>(old & ~MonitorState::Stopped)
                                           : MonitorState::Simulation | MonitorState::Waiting;
    position_ = host_.originRoadPosition();
    // This must follow startOnRoute, which zeroes the offset. The simulated offset counts from the
    // start of the whole element, so it begins at the skipped part.
    simulatedOffset_ = headSkip_;
    publishVehicle();
}

void RouteMonitor::startSimulation() {
    // This ends the waiting state of a simulation and leaves other states as they are.
    if ((state_ & MonitorState::Simulation) && (state_ & MonitorState::Waiting))
        state_ &= static_cast<uint8_t>(~MonitorState::Waiting);
    publishVehicle();
}

void RouteMonitor::stopGuidance() {
    finishGuidance(false);
}

void RouteMonitor::startDirect(MapPoint origin, MapPoint destination) {
    directOrigin_ = origin;
    directDestination_ = destination;
    state_ = 0;
    // State and route are both empty when the destination is stored at the end of this method; the
    // null route is what makes storeDestination take the direct destination.
    route_ = nullptr;
    current_ = maneuver_ = restart_ = following_ = nullptr;
    stepAccumulator_ = 1000;
    travelled_ = distanceToManeuver_ = remaining_ = 0;
    speedMs_ = 0;
    speedKmh_ = averageSpeed_ = sampleCount_ = 0;
    samples_.clear();
    currentElement_ = nextElement_ = 0;
    currentMap_ = nullptr;
    offRouteCounter_ = 0;
    info_ = GuidanceInfo{};
    directPosition_ = origin;
    // A full period makes the first step with a usable fix refresh the arrival clock.
    clockAccumulator_ = kClockPeriodMs;
    clockRefresh_ = true;
    bearing_ = 0;
    heading_ = -1;
    storeDestination(false);
}

void RouteMonitor::startDirectGuidance(MapPoint origin, MapPoint destination) {
    startDirect(origin, destination);
    state_ = MonitorState::Direct;
    publishVehicle();
}

void RouteMonitor::simulateDirect(MapPoint origin, MapPoint destination) {
    startDirect(origin, destination);
    state_ = MonitorState::Simulation | MonitorState::Waiting | MonitorState::Direct;
    speedKmh_ = 50;
    speedMs_ = kSimulationSpeedMs;
    // geoDistance gives kilometres here, hence the factor 1000. The distance has to be set before
    // the first step, which checks it for arrival even when no tick is due.
    remaining_ = static_cast<int32_t>(geoDistance(origin.x, origin.y, destination.x, destination.y) * 1000.0f);
    info_.remainingDistance = remaining_;
    timeToDestination_ = kUnknownTime;
    info_.altitude = 0;
    info_.currentRoadName = getString(kTextNoFix, kTextTable);
    position_ = origin;
    publishVehicle();
}

void RouteMonitor::storeDestination(bool clear) {
    // Clearing stores the unset coordinate pair instead of a position.
    MapPoint at{kUnsetCoordinate, kUnsetCoordinate};
    if (!clear)
        at = (state_ & MonitorState::Direct) || route_ == nullptr ? directDestination_ : host_.destinationPosition();
    host_.storeDestination(at);
}

// Ends guidance in an order that matters: the arrival is spoken while the route is still known,
// then the state and route pointers are dropped and published, and only then is the host told to
// go on with its itinerary. Without continuing, a prompt still playing is stopped, unless guidance
// had already ended.
void RouteMonitor::finishGuidance(bool continueItinerary) {
    // Guidance that already ended (at the destination) leaves its arrival
    // prompt to be heard when the route is cleared after it.
    const bool ended = state_ == 0;
    if (continueItinerary) sayArrival();
    state_ = 0;
    // The route may be freed once guidance ended: keep no pointer into it.
    route_ = nullptr;
    current_ = maneuver_ = restart_ = following_ = nullptr;
    event_ = {};
    showLanes(nullptr);
    laneRecord_ = {};
    storeDestination(true);
    display_.northUp = true;
    publishVehicle();
    if (continueItinerary) {
        host_.onItineraryPosition();
        // The arrival is kept for takeArrival only when a finder is paired.
        arrivalPending_ = finder_ != nullptr;
    } else if (!ended) {
        host_.stopSound();
    }
}

// A route whose end the vehicle reached (or passed) before its final prompt
// was due, such as a place a few metres ahead, says the arrival all the
// same, in place of a prompt still playing (the calculation's, or an
// earlier one of the destination).
void RouteMonitor::sayArrival() {
    if (!route_ || (state_ & MonitorState::Direct) || activeList_->empty()) return;
    const RouteSegment* end = route_->tail();
    if (!end || end->maneuverKind() != ManeuverKind::Destination) return;
    // Entry 0 is the final prompt. If the destination is already the next maneuver and that entry
    // is no longer armed, the arrival has been said and is not repeated.
    if (maneuver_ == end && !(*activeList_)[0].armed) return;
    AnnouncementState state;
    state.current = end;
    state.maneuverSegment = end;
    state.currentRoadName = info_.currentRoadName;
    state.nextRoadName = info_.currentRoadName;
    state.announcedBefore = announced_;
    if (host_.soundPlaying()) host_.stopSound();
    announcer_.sayNow(state);
}

bool RouteMonitor::pairWith(RouteFinder* finder) {
    // A monitor paired with one finder refuses another until it is unpaired with null. Pairing the
    // same finder again removes the listener before adding it, so it is not registered twice.
    if (finder && finder_ && finder_ != finder) return false;
    if (finder_) finder_->removeListener(&laneListener_);
    finder_ = finder;
    if (finder_) finder_->addListener(&laneListener_);
    arrivalPending_ = false;
    return true;
}

void RouteMonitor::onAnnouncement(const RouteSegment* maneuver) {
    // The lane listener goes first, so the display already notes the announced lanes when the
    // outer listener is called.
    laneListener_.onAnnouncement(maneuver);
    if (announcementListener_) announcementListener_->onAnnouncement(maneuver);
}

GuidanceDisplay RouteMonitor::takeDisplay() {
    // Taking the record resets its change flags, so a change is handed out once. The reset assigns
    // into the same object, which keeps the lane listener's reference to it valid.
    return std::exchange(display_, GuidanceDisplay{});
}

void RouteMonitor::showLanes(std::shared_ptr<const LaneInfo> lanes) {
    display_.lanes = std::move(lanes);
    display_.lanesChanged = true;
}

std::shared_ptr<const VehicleOnRoute> RouteMonitor::vehicleOnRoute() const {
    // The lock covers only copying the pointer; the snapshot behind it is constant and can be read
    // without the lock.
    std::lock_guard hold(vehicleLock_);
    return vehicle_;
}

void RouteMonitor::publishVehicle() {
    const VehicleOnRoute now{state_, current_, maneuver_};
    std::lock_guard hold(vehicleLock_);
    // A change creates a new snapshot rather than altering the old one, which readers may still
    // hold. The comparison reads through vehicle_, so it must not be null.
    if (*vehicle_ != now) vehicle_ = std::make_shared<const VehicleOnRoute>(now);
}

bool RouteMonitor::takeArrival() {
    // Reading the arrival clears it, so one arrival is reported once.
    const bool arrived = arrivalPending_;
    arrivalPending_ = false;
    return arrived;
}

bool RouteMonitor::leaveRoute() {
    if (state_ == 0) return false;
    state_ |= MonitorState::Stopped;
    // The segments are dropped and the change published before the recalculation is requested, so
    // nobody is shown a position on the route being given up.
    maneuver_ = restart_ = current_ = nullptr;
    publishVehicle();
    host_.recalculate();
    return true;
}

void RouteMonitor::markRecalculating() {
    if (state_ != 0) state_ |= MonitorState::Recalculating;
    publishVehicle();
}

bool RouteMonitor::routeReplaced(const RouteSegment* restart) {
    // Sound stops even when no guidance is active; the rest applies only to active guidance.
    if (host_.soundPlaying()) host_.stopSound();
    if (state_ == 0) return false;
    state_ |= MonitorState::Recalculating | MonitorState::Replaced;
    restart_ = restart;
    // Without a restart segment, guidance resumes at the route's origin. Both markers are consumed
    // by the next step that handles the replaced route.
    restartAtOrigin_ = restart == nullptr;
    restartWait_ = 0;
    publishVehicle();
    return true;
}

uint32_t RouteMonitor::distanceTravelled() const {
    if (state_ & MonitorState::Simulation) return static_cast<uint32_t>(std::max(0.0f, simulatedOffset_));
    return static_cast<uint32_t>(std::max(0, travelled_));
}

MapPoint RouteMonitor::directDestination() const {
    return (state_ & MonitorState::Direct) ? directDestination_ : MapPoint{kUnsetCoordinate, kUnsetCoordinate};
}

MapPoint RouteMonitor::directOrigin() const {
    return (state_ & MonitorState::Direct) ? directOrigin_ : MapPoint{kUnsetCoordinate, kUnsetCoordinate};
}

MapPoint RouteMonitor::directPosition() const {
    return directPosition_;
}

// --- Steps -----------------------------------------------------------------

void RouteMonitor::setReading(const PositionSample& fix, const MatchRecord* match) {
    fix_ = fix;
    // Only the pointer is kept, so the match record has to stay valid through the updates that
    // follow.
    match_ = match;
}

bool RouteMonitor::update(uint32_t elapsedMs, bool force) {
    // Publishing comes after the step, so readers see the state, segment and maneuver the step
    // settled on together.
    const bool active = advance(elapsedMs, force);
    publishVehicle();
    return active;
}

bool RouteMonitor::advance(uint32_t elapsedMs, bool force) {
    if (state_ == 0) return false;
    // After leaving the route nothing moves until a replacement arrives, yet guidance still counts
    // as active.
    if ((state_ & MonitorState::Stopped) && !(state_ & MonitorState::Replaced)) return true;
    stepAccumulator_ += elapsedMs;
    bool tick = false;
    if (stepAccumulator_ > kTickMs) {
        // The remainder is carried over, so uneven update intervals do not slow the ticks down in
        // the long run. A forced tick starts the interval afresh.
        stepAccumulator_ -= kTickMs;
        tick = true;
    } else if (force) {
        stepAccumulator_ = 0;
        tick = true;
    }
    const bool simulation = state_ & MonitorState::Simulation;
    const bool direct = state_ & MonitorState::Direct;
    if (simulation && !direct) {
        simulateOnRoute(elapsedMs, tick);
    } else if (simulation) {
        if (!(state_ & MonitorState::Waiting)) simulateDirectStep(elapsedMs, tick);
    } else if (direct) {
        clockAccumulator_ += elapsedMs;
        if (tick) directStep();
    } else {
        trackRoute(tick);
    }
    return true;
}

float RouteMonitor::skipOf(const RouteSegment& s) const {
    // Only the route's first segment can start part way along its element; elsewhere offsets along
    // element and segment agree.
    return route_ && &s == route_->head() ? headSkip_ : 0;
}

int32_t RouteMonitor::segmentStart(const RouteSegment& s) const {
    // The cumulative distance includes the segment itself: 500 m with a length of 120 m means it
    // starts at 380 m.
    return static_cast<int32_t>(s.cumulativeDistance - s.lengthMetres);
}

void RouteMonitor::trackRoute(bool tick) {
    // After a replacement the display is first moved to the new start, then the markers are
    // cleared so this happens once.
    if ((state_ & MonitorState::Replaced) || restartAtOrigin_) {
        display_.showRouteStart(restart_ ? segmentStartPoint(*restart_) : host_.originRoadPosition());
        restart_ = nullptr;
        restartAtOrigin_ = false;
        state_ &= static_cast<uint8_t>(~(MonitorState::Recalculating | MonitorState::Replaced));
    }
    if (match_ == nullptr || !match_->placed()) return;
    const MatchRecord& match = *match_;
    const PositionSample& fix = fix_;
    // Segment changes and off-route counting wait for a tick with a usable fix; a tunnel match
    // counts as well, since the fix may be missing there.
    if (tick && (fix.quality >= 2 || match.tunnel)) {
        if (!match.routeSegment) {
            if (standsAtDestination(fix.position)) {
                finishGuidance(true);
                return;
            }
            if (match.state == MatchRecord::kFree) return;
            // The faster the car, the fewer ticks off the route are tolerated. At 50 km/h the
            // patience is 4, so the fifth tick in a row asks for a new route; below 10 km/h it
            // takes the ninth. A fix that has just come back skips the wait.
            offRoutePatience_ = fix.speedKmh >= 50 ? 4 : fix.speedKmh >= 10 ? 5 : 8;
            ++offRouteCounter_;
            const bool freshFix = fix.previousQuality < 2 && fix.quality >= 2;
            if (offRouteCounter_ <= offRoutePatience_ && !freshFix) return;
            offRouteCounter_ = 0;
            leaveRoute();
            return;
        }
        current_ = match.routeSegment;
        offRouteCounter_ = 0;
    }
    if (!current_) return;

    MapPoint at = match.position;
    if (match.state == MatchRecord::kFree) at = match.candidate.valid() ? match.candidate.hit.nearest : MapPoint{};
    float offset = 0;
    if (!isUnset(at)) {
        const float along =
            projectedOffsetOnElementExact(at, current_->elementId(), current_->startNode, current_->map);
        if (along < 0) return;  // the road cannot be read
        // Distances along the route start where the route does, so the skipped part of the first
        // element is taken off before clamping to the segment.
        offset = std::clamp(along - skipOf(*current_), 0.0f, static_cast<float>(current_->lengthMetres));
    }
    progressTo(offset);
    // Reaching the destination ends guidance inside progressTo and clears current_, which the
    // lines below would read.
    if (state_ == 0) return;
    if (tick) {
        findNextManeuver();
        distanceToManeuver_ =
            std::max(0, static_cast<int32_t>(current_->distanceToManeuver) - static_cast<int32_t>(offset));
        setSpeedKmh(static_cast<int32_t>(fix.speedKmh));
        publishGuidance(true);
    }
}

// A car that left the route beside its destination (a corner cut short at
// the last turns, a parking place by the road) has arrived: routing it on
// would only send it round the block and back.
bool RouteMonitor::standsAtDestination(MapPoint at) const {
    if (finder_ == nullptr || isUnset(at)) return false;
    const MapPoint end = finder_->destination().roadPosition;
    // A distance in kilometres is turned into metres for the comparison.
    return !isUnset(end) && geoDistance(at.x, at.y, end.x, end.y) * 1000.0f <= kArrivalZoneMetres;
}

// Distance travelled and remaining from the offset along the current
// segment; finishes guidance at the destination.
void RouteMonitor::progressTo(float routeOffset) {
    travelled_ = segmentStart(*current_) + static_cast<int32_t>(routeOffset);
    const auto total = static_cast<int32_t>(route_->totalDistance);
    // With 980 of 1000 m travelled, 20 m remain; running past the total gives 0, not a negative
    // distance.
    remaining_ = travelled_ < total ? total - travelled_ : 0;
    // Both conditions are needed: the distance must be short and the current segment must belong
    // to the destination step.
    if (remaining_ <= kArrivalMetres && current_->maneuverKind() == ManeuverKind::Destination) finishGuidance(true);
}

void RouteMonitor::setSpeedKmh(int32_t kmh) {
    speedKmh_ = kmh;
    speedMs_ = static_cast<float>(kmh) * kKmhToMs;
    addSpeedSample(kmh);
}

void RouteMonitor::addSpeedSample(int32_t kmh) {
    // Standing still is left out of the average, so a stop does not stretch the estimated time.
    if (kmh == 0) return;
    samples_.push_back(kmh);
    if (sampleCount_ < kAverageSamples) {
        ++sampleCount_;
        // Until the window is full this is a running mean: samples 30 and 50 give 30, then 30 + 20
        // / 2 = 40.
        averageSpeed_ += (kmh - averageSpeed_) / sampleCount_;
        return;
    }
    // With the window full, the new sample's share replaces that of the oldest, which then leaves
    // the queue.
    averageSpeed_ += kmh / kAverageSamples - samples_.front() / kAverageSamples;
    samples_.pop_front();
}

// Puts the simulation on a replaced route. The first call places the vehicle and returns true with
// the replaced bit still set, so one step is shown there; later calls hold the simulation until
// the wait is over, then clear the bits and let it run.
bool RouteMonitor::placeRestart(uint32_t elapsedMs) {
    if (restart_) {
        current_ = restart_;
        restart_ = nullptr;
        simulatedOffset_ = 0;
        travelled_ = segmentStart(*current_);
        const auto length = static_cast<float>(current_->lengthMetres);
        if (length > kRestartBeforeEnd) {
            // On a long segment the vehicle restarts 50 m before the end: 200 m of length give an
            // offset of 150 m, and the travelled distance grows by the same amount.
            simulatedOffset_ = length - kRestartBeforeEnd;
            travelled_ += static_cast<int32_t>(simulatedOffset_);
        }
        return true;
    }
    if (restartAtOrigin_) {
        restartAtOrigin_ = false;
        current_ = route_->head();
        simulatedOffset_ = headSkip_;
        travelled_ = 0;
        return true;
    }
    restartWait_ += elapsedMs;
    if (restartWait_ < kRestartWaitMs) return false;
    state_ &= static_cast<uint8_t>(~(MonitorState::Recalculating | MonitorState::Replaced));
    return true;
}

void RouteMonitor::simulateOnRoute(uint32_t elapsedMs, bool tick) {
    if (state_ & MonitorState::Stopped) return;
    if ((state_ & MonitorState::Replaced) && !placeRestart(elapsedMs)) return;
    if (!current_) return;
    const bool replaced = state_ & MonitorState::Replaced;
    // A waiting simulation shows its guidance once, without speech, and stays put. A freshly
    // replaced route passes this point so that its new position is shown.
    if (state_ & MonitorState::Waiting && !replaced) {
        const float offset = simulatedOffset_ - skipOf(*current_);
        distanceToManeuver_ =
            std::max(0, static_cast<int32_t>(current_->distanceToManeuver) - static_cast<int32_t>(offset));
        remaining_ = static_cast<int32_t>(route_->totalDistance) - travelled_;
        if (!firstStep_) {
            publishGuidance(false);
            firstStep_ = true;
        }
        return;
    }
    setSpeedKmh(static_cast<int32_t>(std::ceil(typicalSpeedMs(*current_) * 0.001f * 3600.0f)));
    // The step is in whole metres and at least 1, so short intervals still move the vehicle. At 50
    // km/h, 200 ms give 2.78 m, rounded to 3.
    const auto step = std::max(1, static_cast<int32_t>(static_cast<float>(elapsedMs) * 0.001f * speedMs_ + 0.5f));
    simulatedOffset_ += static_cast<float>(step);

    const RouteSegment* segment = current_;
    int index = 0;
    MapPoint direction;
    float beyond = 0;
    const MapPoint at = pointAheadOnRoute(segment, MapPoint{}, index, direction, simulatedOffset_, beyond);
    // The offset counts from the start of the current element, so the full length of each element
    // passed is taken off before the segment changes.
    for (const RouteSegment* p = current_; p && p != segment; p = p->next)
        simulatedOffset_ -= static_cast<float>(elementLength(p->elementId(), p->map));
    current_ = segment;
    if (current_) {
        const float offset = simulatedOffset_ - skipOf(*current_);
        distanceToManeuver_ =
            std::max(0, static_cast<int32_t>(current_->distanceToManeuver) - static_cast<int32_t>(offset));
        findNextManeuver();
        travelled_ += step - static_cast<int32_t>(beyond);
        remaining_ = static_cast<int32_t>(route_->totalDistance) - travelled_;
        // At the start and after a replacement the heading jumps to the road's direction;
        // otherwise it turns gradually.
        if (heading_ < 0 || replaced) heading_ = compassOf(direction);
        steerHeading(direction, elapsedMs);
        position_ = at;
        display_.moveVehicle(static_cast<int32_t>(heading_), position_);
    }
    const bool arrived = !current_ || travelled_ >= static_cast<int32_t>(route_->totalDistance) - kSimulationEndMetres;
    // A route that has just been replaced is not finished in the same step, even when the restart
    // point lies near its end.
    if (arrived && !(state_ & MonitorState::Replaced)) {
        finishGuidance(true);
        return;
    }
    if (tick || (state_ & MonitorState::Replaced)) publishGuidance(true);
}

// The simulated heading turns towards the road by the whole difference
// in one second.
void RouteMonitor::steerHeading(MapPoint direction, uint32_t elapsedMs) {
    float difference = compassOf(direction) - heading_;
    // The shorter way round is taken: from 350 to 10 degrees the difference of -340 becomes 20,
    // and 500 ms turn the heading by 10, which wraps to 0.
    if (std::fabs(difference) >= 180.0f) difference = difference > 0 ? difference - 360.0f : difference + 360.0f;
    heading_ += difference * static_cast<float>(elapsedMs) / 1000.0f;
    heading_ = std::fmod(heading_, 360.0f);
    if (heading_ < 0) heading_ += 360.0f;
}

void RouteMonitor::directStep() {
    const PositionSample& fix = fix_;
    int32_t distance = 0;
    if (fix.quality < 2) {
        // Losing the fix makes the clock period full again, so the text is renewed at once when
        // the fix returns.
        if (fix.quality != fix.previousQuality) {
            clockAccumulator_ = kClockPeriodMs;
            clockRefresh_ = true;
        }
        bearing_ = fix.heading;
    } else {
        // The arrival clock is renewed about once a minute, since the text need not change with
        // each step.
        if (clockAccumulator_ >= kClockPeriodMs) {
            clockRefresh_ = true;
            clockAccumulator_ -= kClockPeriodMs;
        }
        setSpeedKmh(static_cast<int32_t>(fix.speedKmh));
        const MapPoint p = fix.position;
        distance = static_cast<int32_t>(geoDistance(p.x, p.y, directDestination_.x, directDestination_.y) * 1000.0f);
        remaining_ = distance;
        bearing_ = geoBearing(p.x, p.y, directDestination_.x, directDestination_.y);
    }
    info_.distanceTravelled = travelled_;
    if (averageSpeed_ > 0)
        timeToDestination_ =
            static_cast<int32_t>(static_cast<float>(distance) / (static_cast<float>(averageSpeed_) * kKmhToMs));
    info_.altitude = fix.altitude;
    info_.remainingDistance = roundedToTens(remaining_);
    info_.timeToDestination = timeToDestination_;
    info_.speedKmh = speedKmh_;
    // A negative time means no estimate yet, so a status text takes the place of the arrival
    // clock.
    if (timeToDestination_ < 0) {
        info_.currentRoadName = fix.quality < 2 ? safeFormat("%s", {getString(kTextNoFix, kTextTable)})
                                                : safeFormat("%s...", {getString(kTextWaiting, kTextTable)});
    } else if (clockRefresh_) {
        const bool twelveHours = host_.twelveHourClock();
        info_.currentRoadName =
            safeFormat("%s %s", {getString(kTextArrival, kTextTable), arrivalClock(timeToDestination_, twelveHours)});
    }
    display_.handOn(info_, clockRefresh_);
    clockRefresh_ = false;
    if (fix.quality >= 2) {
        // The first usable fix may have no earlier position to measure from; it then only sets the
        // starting point.
        if (!isUnset(directPosition_))
            travelled_ += static_cast<int32_t>(
                geoDistance(directPosition_.x, directPosition_.y, fix.position.x, fix.position.y) * 1000.0f);
        directPosition_ = fix.position;
    }
    // The fix is required because the remaining distance starts at 0 and stays there until a fix
    // has been used; without this test guidance would end on its first step.
    if (fix.quality >= 2 && remaining_ < kDirectArrivalMetres) finishGuidance(true);
}

void RouteMonitor::simulateDirectStep(uint32_t elapsedMs, bool tick) {
    clockAccumulator_ += elapsedMs;
    if (clockAccumulator_ >= kClockPeriodMs) {
        clockAccumulator_ -= kClockPeriodMs;
        clockRefresh_ = true;
    }
    bearing_ = geoBearing(directPosition_.x, directPosition_.y, directDestination_.x, directDestination_.y);
    // The last factor converts metres to map units, about 5.4 to the metre: 100 ms at 10 m/s are 1
    // m, or 5.4 units.
    const float step = static_cast<float>(elapsedMs) * speedMs_ * 0.001f * 5.399568f;
    const double radians = bearing_ * kPi / 180.0;
    // A unit of longitude is shorter than one of latitude by the cosine of
    // the latitude: east-west steps take more of them.
    const double eastScale = 1024.0 / latitudeCosFactor(directPosition_.y);
    directPosition_.x += static_cast<int32_t>(std::sin(radians) * step * eastScale);
    directPosition_.y += static_cast<int32_t>(std::cos(radians) * step);
    position_ = directPosition_;
    if (tick) {
        const MapPoint o = directOrigin_, d = directDestination_, p = directPosition_;
        // Progress is measured straight from the origin rather than summed from the steps, so the
        // whole units cut off in each step do not add up in the shown distance.
        travelled_ = static_cast<int32_t>(geoDistance(o.x, o.y, p.x, p.y) * 1000.0f);
        info_.distanceTravelled = travelled_;
        info_.altitude = kSimulatedAltitude;
        remaining_ = static_cast<int32_t>(geoDistance(o.x, o.y, d.x, d.y) * 1000.0f) - travelled_;
        timeToDestination_ = static_cast<int32_t>(static_cast<float>(remaining_) / speedMs_);
        info_.remainingDistance = roundedToTens(remaining_);
        info_.timeToDestination = timeToDestination_;
        info_.speedKmh = speedKmh_;
        if (clockRefresh_) info_.currentRoadName = getString(kTextNoFix, kTextTable);
        display_.handOn(info_, clockRefresh_);
        clockRefresh_ = false;
    }
    display_.moveVehicle(bearing_, position_);
    // The remaining distance changes only on a tick, so arrival is noticed at the first tick
    // within the limit.
    if (remaining_ < kArrivalMetres) finishGuidance(true);
}

// --- Maneuvers, names and the guidance record -----------------------------------

void RouteMonitor::findNextManeuver() {
    // Inside a junction the maneuver already chosen is kept.
    if (current_->distanceToManeuver == 0) return;  // inside a junction
    const RouteSegment* m = stepEnd(current_);
    if (!m || m == maneuver_) return;
    maneuver_ = m;
    // A new maneuver starts with its prompts armed and nothing announced; the same maneuver
    // returns above and keeps what was already said.
    activeList_->rearm();
    announced_ = false;
    event_ = {m, nullptr, nullptr};
    showLanes(JunctionLaneLookup::lookup(m));
    // This reads the lanes from the display record, so it has to follow showLanes.
    laneRecord_ = signpostTexts(display_.lanes.get());
    following_ = findFollowing();
    if (following_) {
        event_.followingEnd = stepEnd(following_);
    }
    publishVehicle();
    // Listeners receive the address of a member, which must be complete by now: the lane listener
    // uses the following end to decide how far to walk.
    host_.notifyListeners(RouteEventRecord::guidanceInstruction(&event_));
}

const RouteSegment* RouteMonitor::findFollowing() const {
    if (host_.pedestrian() || !maneuver_->next) return nullptr;
    const int32_t seconds = announcer_.voiceTextToSpeech() ? 5 : 4;
    // The window is the distance driven in 4 or 5 seconds plus a reach by road speed. At 50 km/h
    // with 4 seconds that is 55 m, and on a middling road about 93 m more, so a maneuver within
    // roughly 148 m counts.
    auto window = static_cast<int32_t>(speedMs_ * static_cast<float>(seconds));
    const RouteSegment* s = maneuver_->next;
    while (s && s->distanceToManeuver == 0) s = s->next;
    if (!s) return nullptr;
    // A roundabout exit belongs to its entry and is returned however far away it is.
    if (TurnCode::unpack(s->maneuver).isRoundaboutExit()) return s;
    // The reach added for the road's speed is in map units (about 185, 93
    // or 19 m): only a maneuver close behind the next is said with it.
    const float roadSpeed = typicalSpeedMs(*s);
    const float reachUnits = roadSpeed > 28 ? 1000.0f : roadSpeed < 15 ? 100.0f : 500.0f;
    window += static_cast<int32_t>(reachUnits * kMetresPerUnitF);
    return static_cast<int32_t>(s->distanceToManeuver) < window ? s : nullptr;
}

bool RouteMonitor::updateRoadNames() {
    bool changed = false;
    const uint32_t element = current_->elementId();
    // The name is read again only when the element changes and the street does too. The map is
    // compared as well, because the elements of two maps cannot be told apart by id alone.
    if (element != currentElement_ && (currentElement_ == 0 || current_->map != currentMap_ ||
                                       !sameStreetName(currentMap_, currentElement_, current_->map, element))) {
        info_.currentRoadName = streetNameOf(*current_);
        changed = true;
    }
    currentElement_ = element;
    currentMap_ = current_->map;

    const RouteSegment* next = nullptr;
    // The next road is the one the driver ends up on, so the pieces that merely lead there are
    // skipped: U-turn segments, the roundabout ring with its link roads, or junction interiors and
    // link roads. For the destination it is the last segment.
    if (maneuver_) {
        const TurnCode code = TurnCode::unpack(maneuver_->maneuver);
        if (code.kind == ManeuverKind::Destination) {
            next = route_->tail();
        } else if (code.kind == ManeuverKind::UTurn) {
            next = maneuver_;
            while (next && next->maneuverKind() == ManeuverKind::UTurn) next = next->next;
        } else if (code.direction == ManeuverDirection::Roundabout) {
            next = maneuver_->next;
            while (next && (roadFormOf(*next) == RoadForm::Roundabout || roadFormOf(*next) == RoadForm::LinkRoad))
                next = next->next;
        } else {
            next = maneuver_->next;
            while (next && (next->distanceToManeuver == 0 || roadFormOf(*next) == RoadForm::LinkRoad))
                next = next->next;
        }
    }
    if (!next) {
        // Clearing counts as a change only if a name was shown before.
        if (!info_.nextRoadName.empty()) changed = true;
        info_.nextRoadName.clear();
        nextElement_ = 0;
    } else if (next->elementId() != nextElement_) {
        info_.nextRoadName = streetNameOf(*next);
        nextElement_ = next->elementId();
        changed = true;
    }
    return changed;
}

void RouteMonitor::publishGuidance(bool allowAnnounce) {
    info_.maneuver = current_->maneuver;
    info_.maneuverDistance = current_->distanceToManeuver;
    info_.remainingDistance = roundedToTens(remaining_);
    // Without a speed average the last estimate stays, which at the start is the route's total
    // time.
    if (averageSpeed_ > 0) {
        const int32_t left = segmentStart(*current_) - travelled_ + static_cast<int32_t>(current_->lengthMetres);
        float seconds = left < 1 ? 0 : static_cast<float>(left) / (static_cast<float>(averageSpeed_) * kKmhToMs);
        // The segments ahead count with their planned time. With a total of 600 s and a next
        // segment ending at 240 s that takes 40 s, 600 - 200 = 400 s are added to the time for the
        // rest of this segment.
        if (current_->next)
            seconds += static_cast<float>(route_->totalTime) -
                       static_cast<float>(current_->next->cumulativeTime - current_->next->time);
        // Whole tens keep the shown time from flickering: 417 becomes 410.
        timeToDestination_ = static_cast<int32_t>(seconds) / 10 * 10;
        info_.timeToDestination = timeToDestination_;
    }
    info_.speedKmh = speedKmh_;
    info_.distanceToManeuver = roundedToTens(distanceToManeuver_);
    // The maps carry no per-road speed table.
    info_.speedLimit = 0;
    // This fills the road names in info_, so it has to run before the record is handed on and
    // before a prompt is composed from them.
    const bool namesChanged = updateRoadNames();
    info_.leftHandTraffic = current_->map && current_->map->trafficSide();
    info_.speedsInMph = current_->map && current_->map->speedsInMph();
    display_.handOn(info_, namesChanged);
    // A new prompt waits until the one playing has ended; the next publication tries again.
    if (allowAnnounce && !host_.soundPlaying()) announce(false);
}

bool RouteMonitor::announce(bool force) {
    if (!current_) return false;
    AnnouncementState state;
    state.current = current_;
    state.maneuverSegment = maneuver_;
    state.following = following_;
    state.distanceToManeuver = distanceToManeuver_;
    state.speedMs = speedMs_;
    state.onMotorway = roadFormOf(*current_) == RoadForm::Motorway;
    state.currentRoadName = info_.currentRoadName;
    state.nextRoadName = info_.nextRoadName;
    state.announcedBefore = announced_;
    bool spoken = false;
    const bool result = announcer_.announce(state, *activeList_, force, spoken);
    // The mark is set only when something was spoken and stays until a new maneuver is found, so
    // later prompts know that the maneuver was already mentioned.
    if (spoken) announced_ = true;
    return result;
}

}  // namespace korvel
