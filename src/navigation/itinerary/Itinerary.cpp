/*
 * Drives one list of waypoints and separately previews another. Starting picks the next open
 * waypoint and routes to it; each arrival moves current_ on, rewrites the database rows and has
 * the host route again, until none is left and list and rows are cleared. The preview has its own
 * list, totals and leg pieces: computeNextLeg hands one leg to the route finder's worker,
 * onLegComputed collects it and chooses the following one, and another computeNextLeg call starts
 * that. Both sides use the same route finder.
 */
#include "navigation/itinerary/Itinerary.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include "core/events/AppEvents.h"
#include "core/text/DistanceText.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/RouteFinder.h"
#include "storage/DBManager.h"

namespace korvel {

namespace {

bool onMaps(const Waypoint& w) {
    return w.mapEntry != nullptr;
}

}  // namespace

Itinerary::Itinerary(RouteFinder& finder, ItineraryHost& host, DBManager& database)
    : finder_(finder), host_(host), db_(database) {
    finder_.setItinerary(this, this);
}

Itinerary::~Itinerary() {
    // Another itinerary may have registered since; its registration must stay.
    if (finder_.itinerary() == this) finder_.setItinerary(nullptr, nullptr);
}

// Empties the driven list in memory only: the database rows, the id and the preview stay. current_
// becomes 0, which is out of range for an empty list, so users of current_ check it against the
// size.
void Itinerary::clear() {
    name_.clear();
    waypoints_.clear();
    waypoints_.shrink_to_fit();
    current_ = 0;
    reached_ = 0;
    changed_ = false;
    state_ = ItineraryState::Empty;
    bounds_ = MapRect{};
}

int Itinerary::assign(std::string name, uint32_t id, std::vector<Waypoint> waypoints, int32_t startIndex) {
    clear();
    name_ = std::move(name);
    id_ = id;
    waypoints_ = std::move(waypoints);
    for (const Waypoint& w : waypoints_) bounds_.include(w.position);
    const int32_t count = static_cast<int32_t>(waypoints_.size());
    if (startIndex >= 0 && startIndex < count) {
        current_ = startIndex;
    } else {
        // Stays -1 when each waypoint is already visited or the list is empty.
        current_ = -1;
        for (int32_t i = 0; i < count && current_ < 0; ++i)
            if (!waypoints_[static_cast<size_t>(i)].visited()) current_ = i;
    }
    state_ = waypoints_.empty() ? ItineraryState::Empty : ItineraryState::Ready;
    return ItineraryResult::Ok;
}

int Itinerary::addWaypoint(const RoadPick& pick, std::string name, uint32_t waypointId, bool visited) {
    // Both come from assign. clear() empties the name, so after it this refuses until a list is
    // assigned again.
    if (name_.empty() || id_ == 0) return ItineraryResult::NoNameOrId;
    Waypoint w = Waypoint::fromPick(pick, std::move(name));
    w.waypointId = waypointId;
    if (visited) w.markVisited(Waypoint::kVisitedMark);
    bounds_.include(w.position);
    waypoints_.push_back(std::move(w));
    state_ = ItineraryState::Ready;
    return ItineraryResult::Ok;
}

int Itinerary::saveCurrent() {
    if (state_ == ItineraryState::Empty) return ItineraryResult::IsEmpty;
    if (!db_.isOpen()) return ItineraryResult::DatabaseError;
    // The old rows go only together with the new ones being written.
    // The rows hold numbers only.
    const int rc = db_.transaction([this] {
        int code = db_.directQuery("DELETE FROM current_itinerary;");
        // The first failing statement ends the loop, and its code goes back to the transaction.
        // The index is stored with each row, which keeps the order of the list.
        for (size_t i = 0; code == 0 && i < waypoints_.size(); ++i) {
            const Waypoint& w = waypoints_[i];
            code = db_.directQuery(DBManager::format("INSERT INTO current_itinerary VALUES (%u, %d, %u, %u, %u);",
                                                     w.waypointId, static_cast<int>(i), w.startTime, w.endTime, id_));
        }
        return code;
    });
    return rc == 0 ? ItineraryResult::Ok : ItineraryResult::DatabaseError;
}

int Itinerary::stop() {
    if (state_ == ItineraryState::Empty) return ItineraryResult::IsEmpty;
    if (state_ == ItineraryState::Saved) return ItineraryResult::Ok;
    // From here on keepSaved does nothing. The host is told that no itinerary is driven even if
    // the write fails; only the return value carries that failure.
    state_ = ItineraryState::Saved;
    const int result = saveCurrent();
    host_.drivenItinerarySaved(ItineraryResult::NothingToDo);
    return result;
}

void Itinerary::clearSaved() {
    if (db_.isOpen()) db_.directQuery("DELETE FROM current_itinerary;");
    host_.drivenItinerarySaved(ItineraryResult::NothingToDo);
}

void Itinerary::keepSaved() {
    // Callers may call this after a step that could have cleared the list: the state is then Empty
    // and nothing is written or reported.
    if (state_ != ItineraryState::Navigating) return;
    host_.drivenItinerarySaved(saveCurrent() == ItineraryResult::Ok ? ItineraryResult::Ok
                                                                    : ItineraryResult::DatabaseError);
}

int Itinerary::setCurrentIndex(int32_t i) {
    if (waypoints_.empty()) return ItineraryResult::NothingToDo;
    if (i < 0 || i >= static_cast<int32_t>(waypoints_.size())) return ItineraryResult::OutOfRange;
    // Those before i are closed, so a later search can't go back to them, and i itself is
    // reopened. changed_ is left alone, so an unedited list keeps this choice when navigation
    // starts.
    for (int32_t k = 0; k < i; ++k) waypoints_[static_cast<size_t>(k)].markVisited(Waypoint::kVisitedMark);
    waypoints_[static_cast<size_t>(i)].markVisited(0);
    current_ = i;
    return ItineraryResult::Ok;
}

int Itinerary::moveWaypointDown(int32_t i) {
    if (waypoints_.empty()) return ItineraryResult::NothingToDo;
    const int32_t count = static_cast<int32_t>(waypoints_.size());
    if (i < 0 || i >= count) return ItineraryResult::OutOfRange;
    // Neither the current waypoint nor the one that would swap with it may move, as current_ is an
    // index and would then mean another waypoint. With current_ 2, moving 1 or 2 is refused, while
    // 3 changes places with 4.
    if (i == current_ || i + 1 == current_) return ItineraryResult::CurrentOrBefore;
    if (i + 1 < count) std::swap(waypoints_[static_cast<size_t>(i)], waypoints_[static_cast<size_t>(i + 1)]);
    changed_ = true;
    return ItineraryResult::Ok;
}

int Itinerary::setVisited(int32_t i, bool visited) {
    if (i < 0 || i >= static_cast<int32_t>(waypoints_.size())) return ItineraryResult::OutOfRange;
    waypoints_[static_cast<size_t>(i)].markVisited(visited ? host_.clockSeconds() : 0);
    changed_ = true;
    return ItineraryResult::Ok;
}

uint32_t Itinerary::metresTo(const Waypoint& w, MapPoint at) const {
    const MapPoint p = w.point(host_.adventureMode());
    // geoDistance gives kilometres. The fraction of a metre is cut, so 10.9 m becomes 10 and still
    // counts as near.
    return static_cast<uint32_t>(geoDistance(p.x, p.y, at.x, at.y) * 1000.0f);
}

// Changes the list while searching: open waypoints near the point are marked visited until one
// farther away ends the search. Those after it are not looked at, even if they are near.
int32_t Itinerary::findNextWaypoint(MapPoint at) {
    for (size_t i = 0; i < waypoints_.size(); ++i) {
        Waypoint& w = waypoints_[i];
        if (w.visited()) continue;
        if (metresTo(w, at) > kNearMetres) return static_cast<int32_t>(i);
        w.markVisited(host_.clockSeconds());
    }
    return -1;
}

void Itinerary::selectNextFromView() {
    current_ = findNextWaypoint(host_.viewCursor());
    // The choice is fresh, so navigateToCurrent need not search again.
    changed_ = false;
}

// Needs a valid current_ and, in the route finder, an origin set beforehand. Returns 0 on success,
// else the error code.
uint32_t Itinerary::routeToCurrent() {
    const Waypoint& w = waypoints_[static_cast<size_t>(current_)];
    finder_.assignDestination(w);
    return finder_.computeRoute(false);
}

// clear() sets the state to Empty, so a keepSaved that follows can't write the rows again.
void Itinerary::endIfNoneLeft() {
    if (current_ >= 0 && current_ < static_cast<int32_t>(waypoints_.size())) return;
    clear();
    clearSaved();
}

// Accepts only a Ready list; one that was saved or is being driven goes through navigateToCurrent.
// A waypoint that can't be routed to is given up and the next one chosen, but not routed to here:
// the host gets the error instead.
int Itinerary::startNavigation(const RoadPick& start) {
    if (state_ != ItineraryState::Ready) return ItineraryResult::NothingToDo;
    const bool adventure = host_.adventureMode();
    finder_.clearRoute(true, true);
    if (!adventure) finder_.setOrigin(start);
    // Adventure mode does no map matching, so it measures from the picked point itself and not
    // from the nearest point on a road.
    current_ = findNextWaypoint(adventure ? start.hit.query : start.hit.nearest);
    if (current_ < 0) {
        clearSaved();
        return ItineraryResult::NothingToDo;
    }
    Waypoint& w = waypoints_[static_cast<size_t>(current_)];
    w.startTime = host_.clockSeconds();
    // Set before the final keepSaved, which writes only while navigating.
    state_ = ItineraryState::Navigating;
    if (adventure) {
        finder_.setDestination(w.position);
    } else if (const uint32_t error = routeToCurrent(); error != 0) {
        w.markVisited(Waypoint::kVisitedMark);
        current_ = findNextWaypoint(start.hit.nearest);
        if (current_ < 0) {
            clear();
            clearSaved();
        } else {
            host_.routeCalculation(error);
        }
    }
    // The rows it replaces (another tour's, or this one's) go only together
    // with these being written.
    keepSaved();
    return ItineraryResult::Ok;
}

// Starts or resumes towards current_ from any state but Empty. When no route is found the waypoint
// counts as visited and the next is selected; if there is none, list and rows are cleared before
// the host hears of the error.
int Itinerary::navigateToCurrent(const RoadPick& location) {
    if (state_ == ItineraryState::Empty) return ItineraryResult::IsEmpty;
    const bool adventure = host_.adventureMode();
    // After an edit the old index may point at another waypoint, so the search runs again from the
    // vehicle's place.
    if (changed_) current_ = findNextWaypoint(location.hit.nearest);
    if (current_ < 0 || current_ >= static_cast<int32_t>(waypoints_.size())) return ItineraryResult::NothingToDo;
    state_ = ItineraryState::Navigating;
    Waypoint& w = waypoints_[static_cast<size_t>(current_)];
    w.startTime = host_.clockSeconds();
    if (adventure) {
        finder_.setDestination(w.position);
    } else {
        finder_.clearRoute(true, true);
        finder_.setOrigin(location);
        if (const uint32_t error = routeToCurrent(); error != 0) {
            w.markVisited(Waypoint::kVisitedMark);
            current_ = findNextWaypoint(location.hit.nearest);
            endIfNoneLeft();
            host_.routeCalculation(error);
        }
    }
    keepSaved();
    return ItineraryResult::Ok;
}

// Closes the current waypoint and moves on past those that need no route. If waypoint 1 is
// reached, 2 is 8 m away and 3 is 500 m away, 2 is marked visited and 3 becomes current.
void Itinerary::onPosition(MapPoint at) {
    if (state_ != ItineraryState::Navigating) return;
    const int32_t count = static_cast<int32_t>(waypoints_.size());
    if (current_ < 0 || current_ >= count) return;
    // Without a position the vehicle is taken to stand at the waypoint it was driving to.
    if (at.isUnset()) at = waypoints_[static_cast<size_t>(current_)].point(host_.adventureMode());
    const uint32_t now = host_.clockSeconds();
    waypoints_[static_cast<size_t>(current_)].endTime = now;
    ++reached_;
    for (++current_; current_ < count; ++current_) {
        Waypoint& w = waypoints_[static_cast<size_t>(current_)];
        // Open means not started, or started without an end.
        const bool open = w.startTime == 0 || (w.endTime == 0 && w.endTime != w.startTime);
        if (!open) continue;
        if (metresTo(w, at) > kNearMetres) break;
        w.markVisited(now);
    }
    // The last stop is behind: the list and its rows go, so that the next start doesn't offer a
    // finished itinerary.
    if (current_ >= count) {
        host_.postEvent(kEventShowMessage, kArrivedText);
        clear();
        clearSaved();
        return;
    }
    // Saved before the host is asked to route on, so the rows already show the arrival.
    keepSaved();
    host_.routeCalculation(0);
}

void Itinerary::onRouteEnd(const PositionSample& fix, const RoadPick& motionRoad) {
    // The route goes even when no itinerary is being driven.
    finder_.clearRoute(true, true);
    if (state_ != ItineraryState::Navigating) return;
    MapPoint at;
    // With a lower quality the point stays unset, and onPosition falls back to the waypoint.
    if (fix.quality >= 2) at = motionRoad.valid() ? motionRoad.hit.nearest : fix.position;
    onPosition(at);
}

// Gives up the current waypoint and selects the next one as seen from the map view's cursor, not
// from the vehicle. The host gets the message before an exhausted list is cleared.
void Itinerary::skipWaypoint(uint32_t message) {
    if (state_ != ItineraryState::Navigating) return;
    if (current_ >= 0 && current_ < static_cast<int32_t>(waypoints_.size()))
        waypoints_[static_cast<size_t>(current_)].markVisited(Waypoint::kVisitedMark);
    selectNextFromView();
    host_.routeCalculation(message);
    endIfNoneLeft();
    keepSaved();
}

bool Itinerary::stopsAfterCurrent() const {
    if (state_ != ItineraryState::Navigating || current_ < 0) return false;
    // The start is clamped to the size, as current_ + 1 may lie beyond the end and an iterator
    // past it would be undefined behaviour.
    return std::any_of(waypoints_.begin() + std::min<size_t>(size_t(current_) + 1, waypoints_.size()), waypoints_.end(),
                       [](const Waypoint& w) { return !w.visited(); });
}

// Appends to the vector without clearing it.
int Itinerary::collectPoints(std::vector<MapPoint>& points) const {
    if (waypoints_.empty()) return ItineraryResult::NothingToDo;
    for (const Waypoint& w : waypoints_) points.push_back(w.point(host_.adventureMode()));
    return ItineraryResult::Ok;
}

int Itinerary::collectRemainingPoints(std::vector<MapPoint>& points) const {
    if (!preview_) return ItineraryResult::NothingToDo;
    const bool adventure = host_.adventureMode();
    for (const Waypoint& w : preview_->waypoints)
        if (w.startTime == 0) points.push_back(w.point(adventure || !onMaps(w)));
    return ItineraryResult::Ok;
}

int Itinerary::waypointPosition(int32_t i, MapPoint& out) const {
    if (!preview_ || preview_->waypoints.empty()) return ItineraryResult::NothingToDo;
    if (i < 0 || i >= static_cast<int32_t>(preview_->waypoints.size())) return ItineraryResult::NoSuchWaypoint;
    const Waypoint& w = preview_->waypoints[static_cast<size_t>(i)];
    out = w.point(!onMaps(w));
    return ItineraryResult::Ok;
}

// Adds a leg without the worker: one piece with no link or map. The time is whole seconds at
// kStraightSpeed, so 1300 m take 100 s.
void Itinerary::addStraightLeg(int32_t startIndex, const Waypoint& to, uint32_t metres) {
    legs_.push_back(LegPiece{startIndex, 0, nullptr, 0});
    previewBounds_.include(to.position);
    ++straightLegs_;
    totalTime_ += static_cast<int32_t>(metres / kStraightSpeed);
    totalLength_ += metres;
}

void Itinerary::dropPreview() {
    preview_.reset();
    legs_.clear();
}

// Replaces any earlier preview. Straight legs before the first one to be routed are added at once;
// onLegComputed adds the later ones when it gets to them, which keeps the pieces in driving order.
int Itinerary::computePreview(std::string name, uint32_t id, std::vector<Waypoint> waypoints) {
    {
        // The pieces are dropped under the route lock, which onLegComputed also holds while it
        // adds to them.
        std::lock_guard<std::recursive_mutex> hold(finder_.routeLock());
        dropPreview();
    }
    const bool adventure = host_.adventureMode();
    preview_ = std::make_unique<WaypointList>();
    preview_->name = std::move(name);
    preview_->id = id;
    preview_->waypoints = std::move(waypoints);
    totalLength_ = 0;
    totalTime_ = 0;
    straightLegs_ = 0;
    previewBounds_ = MapRect{};
    // Refers to the list inside the preview, because the parameter has been moved from.
    const std::vector<Waypoint>& list = preview_->waypoints;
    uint32_t crowFly = 0;
    int32_t legs = 0;
    int32_t from = -1, to = -1;
    for (size_t i = 1; i < list.size(); ++i) {
        const uint32_t d = RouteFinder::straightDistance(list[i - 1], list[i], adventure);
        crowFly += d;
        // A hop of up to 10 m makes no leg, though it still adds to the crow-fly sum.
        if (d <= kNearMetres) continue;
        ++legs;
        // The first leg to be routed is known; from here on legs are only counted.
        if (from >= 0) continue;
        if (adventure || (onMaps(list[i - 1]) && onMaps(list[i]))) {
            from = static_cast<int32_t>(i - 1);
            to = static_cast<int32_t>(i);
        } else {
            addStraightLeg(static_cast<int32_t>(i - 1), list[i], d);
        }
    }
    if (list.size() < 2) return ItineraryResult::NothingToDo;
    legsToRoute_ = legs - straightLegs_;
    legsRouted_ = 0;
    if (adventure) {
        // Adventure mode needs no worker: the preview is finished at once, with the crow-fly sum
        // as its length and -1 for no travel time.
        previewStatus_ = PreviewStatus::Done;
        totalLength_ = crowFly;
        totalTime_ = -1;
        preview_->state = PreviewState::Adventure;
        for (const Waypoint& w : list) previewBounds_.include(w.position);
        host_.postEvent(kEventItineraryChanged, 0);
        return ItineraryResult::Ok;
    }
    if (from >= 0) {
        preview_->current = to;
        preview_->previous = from;
        preview_->state = PreviewState::Computing;
        previewStart_ = list[static_cast<size_t>(from)].roadPosition;
        previewStatus_ = PreviewStatus::Computing;
        computeNextLeg();
        return ItineraryResult::Ok;
    }
    // No leg needs the roads, so the straight pieces are already the whole preview.
    preview_->state = PreviewState::Complete;
    previewStatus_ = PreviewStatus::Done;
    host_.postEvent(kEventItineraryChanged, 0);
    return ItineraryResult::Ok;
}

// Asks for the leg from `previous` to `current`. Clearing the waiting flag first means it is set
// again only by a refusal.
bool Itinerary::computeNextLeg() {
    legWaiting_ = false;
    if (!preview_ || preview_->state != PreviewState::Computing) return false;
    // The worker's request is written only while no computation runs.
    if (finder_.worker().state() != SearchState::Idle || finder_.worker().isBusy()) {
        legWaiting_ = true;
        return false;
    }
    const Waypoint& from = preview_->waypoints[static_cast<size_t>(preview_->previous)];
    const Waypoint& to = preview_->waypoints[static_cast<size_t>(preview_->current)];
    finder_.worker().setRequest(finder_.legRequest(from, to));
    finder_.worker().start();
    return true;
}

// Takes over one finished leg under the route lock, then looks for the next pair to route. A
// cancelled or failed leg drops the whole preview, not just that leg.
void Itinerary::onLegComputed() {
    std::lock_guard<std::recursive_mutex> hold(finder_.routeLock());
    RouteFinderThread& worker = finder_.worker();
    const bool cancelled = worker.state() == SearchState::Cancelled;
    std::unique_ptr<Route> route = worker.takeResult();
    // Done on each path, since computeNextLeg refuses to start while the worker is not Idle.
    worker.setState(SearchState::Idle);
    if (!preview_ || cancelled || !route) {
        if (cancelled) previewStatus_ = PreviewStatus::Cancelled;
        dropPreview();
        host_.postEvent(kEventItineraryChanged, 0);
        return;
    }
    for (const RouteSegment* s = route->head(); s; s = s->next) {
        const MapEntry* entry = s->entry;
        const RoadAttributes* a = entry ? entry->roadAttributes.get() : nullptr;
        // Counted from the waypoint just before the target, which need not be `previous`: if
        // waypoint 2 lies within 10 m of 1 and is skipped, the leg from 1 to 3 carries index 2.
        // The map entry is kept as a plain pointer and is not owned.
        legs_.push_back(LegPiece{preview_->current - 1, s->elementId(), entry,
                                 static_cast<uint8_t>(a ? a->classCode(s->link) : 0), s->startNode});
        previewBounds_.include(s->bounds);
        // Length and time need both the road attributes and the routing graph; a link lacking
        // either is still drawn into the pieces but adds nothing to the totals.
        if (a && entry->routeGraph) {
            totalLength_ += entry->routeGraph->linkLength(a->lengthCode(s->link)) & 0xFFFF;
            totalTime_ += static_cast<int32_t>(entry->routeGraph->linkTime(a->timeCode(s->link)));
        }
    }
    ++legsRouted_;
    const std::vector<Waypoint>& list = preview_->waypoints;
    int32_t from = preview_->current;
    preview_->current = -1;
    // A near waypoint is passed over and `from` stays put, so the next distance is measured from
    // the same place. A straight leg moves `from` to its end.
    for (int32_t j = from + 1; j < static_cast<int32_t>(list.size()); ++j) {
        const Waypoint& w = list[static_cast<size_t>(j)];
        const uint32_t d = RouteFinder::straightDistance(list[static_cast<size_t>(from)], w, false);
        if (d <= kNearMetres) continue;
        if (onMaps(list[static_cast<size_t>(from)]) && onMaps(w)) {
            preview_->previous = from;
            preview_->current = j;
            break;
        }
        addStraightLeg(j - 1, w, d);
        from = j;
    }
    // -1 means that the loop found no further road leg. Otherwise the state stays Computing, and
    // the event marks that a leg has arrived and another is due.
    if (preview_->current < 0) {
        preview_->state = PreviewState::Complete;
        previewStatus_ = PreviewStatus::Done;
        host_.postEvent(kEventItineraryChanged, 0);
    } else {
        host_.postEvent(kEventItineraryRouteUpdate, 0);
    }
}

int Itinerary::discardPreview() {
    if (!preview_ || preview_->waypoints.empty()) return ItineraryResult::NothingToDo;
    std::lock_guard<std::recursive_mutex> hold(finder_.routeLock());
    // Cancelled before the preview goes. If the worker still reports that leg, onLegComputed finds
    // no preview and discards the result.
    if (preview_->state == PreviewState::Computing) finder_.worker().cancel();
    dropPreview();
    legsToRoute_ = 0;
    legsRouted_ = 0;
    return ItineraryResult::Ok;
}

std::string Itinerary::routeLengthAndTimeText() const {
    return lengthAndTimeText(totalLength_, totalTime_, host_.distanceUnits());
}

// Up to ten minutes only minutes are shown: 540 s gives "09 min". From there hours come too: 3720
// s gives "01h:02min". Leftover seconds are cut.
std::string Itinerary::lengthAndTimeText(uint32_t metres, int32_t seconds, const std::string& distanceUnits) {
    std::string text = formatDistanceByUnits(static_cast<float>(metres), 1, 0, distanceUnits) + " ";
    char time[32];
    if (seconds < 60) return text + "< 1 min";
    if (seconds < 600)
        std::snprintf(time, sizeof time, "%02d min", seconds / 60);
    else
        std::snprintf(time, sizeof time, "%02dh:%02dmin", seconds / 3600, seconds % 3600 / 60);
    return text + time;
}

}  // namespace korvel
