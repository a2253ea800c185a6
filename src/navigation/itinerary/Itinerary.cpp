#include "navigation/itinerary/Itinerary.h"

#include <algorithm>
#include <utility>

#include "core/events/AppEvents.h"
#include "geometry/WorldUnits.h"
#include "navigation/routing/RouteFinder.h"
#include "storage/DBManager.h"

namespace korvel {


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

void Itinerary::extendBounds(MapPoint p) {
    if (p.isUnset()) return;
    if (bounds_.isUnset()) {
        bounds_ = MapRect{p.x, p.y, p.x, p.y};
        return;
    }
    bounds_.minX = std::min(bounds_.minX, p.x);
    bounds_.minY = std::min(bounds_.minY, p.y);
    bounds_.maxX = std::max(bounds_.maxX, p.x);
    bounds_.maxY = std::max(bounds_.maxY, p.y);
}

int Itinerary::assign(std::string name, uint32_t id, std::vector<Waypoint> waypoints, int32_t startIndex) {
    clear();
    name_ = std::move(name);
    id_ = id;
    waypoints_ = std::move(waypoints);
    for (const Waypoint& w : waypoints_) extendBounds(w.position);
    const int32_t count = static_cast<int32_t>(waypoints_.size());
    if (startIndex >= 0 && startIndex < count) {
        current_ = startIndex;
    } else {
        current_ = -1;
        for (int32_t i = 0; i < count && current_ < 0; ++i)
            if (!waypoints_[static_cast<size_t>(i)].visited()) current_ = i;
    }
    state_ = waypoints_.empty() ? ItineraryState::Empty : ItineraryState::Ready;
    return ItineraryResult::Ok;
}

int Itinerary::addWaypoint(const RoadPick& pick, std::string name, uint32_t waypointId, bool visited) {
    if (name_.empty() || id_ == 0) return ItineraryResult::NoNameOrId;
    Waypoint w = Waypoint::fromPick(pick, std::move(name));
    w.waypointId = waypointId;
    if (visited) w.markVisited(Waypoint::kVisitedMark);
    extendBounds(w.position);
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
        for (size_t i = 0; code == 0 && i < waypoints_.size(); ++i) {
            const Waypoint& w = waypoints_[i];
            code = db_.directQuery(DBManager::format("INSERT INTO current_itinerary VALUES (%u, %d, %u, %u, %u);",
                                                     w.waypointId, static_cast<int>(i), w.startTime, w.endTime, id_));
        }
        return code;
    });
    return rc == 0 ? ItineraryResult::Ok : ItineraryResult::DatabaseError;
}

int Itinerary::start() {
    if (state_ == ItineraryState::Empty) return ItineraryResult::IsEmpty;
    if (state_ == ItineraryState::Saved) return ItineraryResult::Ok;
    state_ = ItineraryState::Saved;
    return saveCurrent();
}

void Itinerary::clearSaved() {
    if (db_.isOpen()) db_.directQuery("DELETE FROM current_itinerary;");
}

int Itinerary::setCurrentIndex(int32_t i) {
    if (waypoints_.empty()) return ItineraryResult::NothingToDo;
    if (i < 0 || i >= static_cast<int32_t>(waypoints_.size())) return ItineraryResult::OutOfRange;
    for (int32_t k = 0; k < i; ++k) waypoints_[static_cast<size_t>(k)].markVisited(Waypoint::kVisitedMark);
    waypoints_[static_cast<size_t>(i)].markVisited(0);
    current_ = i;
    return ItineraryResult::Ok;
}

int Itinerary::moveWaypointDown(int32_t i) {
    if (waypoints_.empty()) return ItineraryResult::NothingToDo;
    const int32_t count = static_cast<int32_t>(waypoints_.size());
    if (i < 0 || i >= count) return ItineraryResult::OutOfRange;
    if (i == current_ || i + 1 == current_) return ItineraryResult::CurrentOrBefore;
    if (i + 1 < count) std::swap(waypoints_[static_cast<size_t>(i)], waypoints_[static_cast<size_t>(i + 1)]);
    changed_ = true;
    return ItineraryResult::Ok;
}

uint32_t Itinerary::metresTo(const Waypoint& w, MapPoint at) const {
    const MapPoint p = w.point(host_.adventureMode());
    return static_cast<uint32_t>(geoDistance(p.x, p.y, at.x, at.y) * 1000.0f);
}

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
    changed_ = false;
}

uint32_t Itinerary::routeToCurrent() {
    const Waypoint& w = waypoints_[static_cast<size_t>(current_)];
    finder_.assignDestination(w);
    return finder_.computeRoute(false);
}

void Itinerary::endIfNoneLeft() {
    if (current_ >= 0 && current_ < static_cast<int32_t>(waypoints_.size())) return;
    clear();
    clearSaved();
}

int Itinerary::startNavigation(const RoadPick& start) {
    if (state_ != ItineraryState::Ready) return ItineraryResult::NothingToDo;
    const bool adventure = host_.adventureMode();
    clearSaved();
    finder_.clearRoute(true, true);
    if (!adventure) finder_.setOrigin(start);
    current_ = findNextWaypoint(adventure ? start.hit.query : start.hit.nearest);
    if (current_ < 0) return ItineraryResult::NothingToDo;
    Waypoint& w = waypoints_[static_cast<size_t>(current_)];
    w.startTime = host_.clockSeconds();
    state_ = ItineraryState::Navigating;
    if (adventure) {
        finder_.setDestination(w.position);
        return ItineraryResult::Ok;
    }
    const uint32_t error = routeToCurrent();
    if (error != 0) {
        w.markVisited(Waypoint::kVisitedMark);
        current_ = findNextWaypoint(start.hit.nearest);
        if (current_ < 0) {
            clear();
            clearSaved();
        } else {
            host_.routeCalculation(error);
        }
    }
    return ItineraryResult::Ok;
}

int Itinerary::navigateToCurrent(const RoadPick& location) {
    if (state_ == ItineraryState::Empty) return ItineraryResult::IsEmpty;
    const bool adventure = host_.adventureMode();
    if (changed_) current_ = findNextWaypoint(location.hit.nearest);
    if (current_ < 0 || current_ >= static_cast<int32_t>(waypoints_.size())) return ItineraryResult::NothingToDo;
    state_ = ItineraryState::Navigating;
    Waypoint& w = waypoints_[static_cast<size_t>(current_)];
    w.startTime = host_.clockSeconds();
    if (adventure) {
        finder_.setDestination(w.position);
        return ItineraryResult::Ok;
    }
    finder_.clearRoute(true, true);
    finder_.setOrigin(location);
    const uint32_t error = routeToCurrent();
    if (error != 0) {
        w.markVisited(Waypoint::kVisitedMark);
        current_ = findNextWaypoint(adventure ? location.hit.query : location.hit.nearest);
        endIfNoneLeft();
        host_.routeCalculation(error);
    }
    return ItineraryResult::Ok;
}

void Itinerary::onPosition(MapPoint at) {
    if (state_ != ItineraryState::Navigating) return;
    const int32_t count = static_cast<int32_t>(waypoints_.size());
    if (current_ < 0 || current_ >= count) return;
    if (at.isUnset()) at = waypoints_[static_cast<size_t>(current_)].point(host_.adventureMode());
    const uint32_t now = host_.clockSeconds();
    waypoints_[static_cast<size_t>(current_)].endTime = now;
    ++reached_;
    for (++current_; current_ < count; ++current_) {
        Waypoint& w = waypoints_[static_cast<size_t>(current_)];
        const bool open = w.startTime == 0 || (w.endTime == 0 && w.endTime != w.startTime);
        if (!open) continue;
        if (metresTo(w, at) > kNearMetres) break;
        w.markVisited(now);
    }
    if (current_ >= count) {
        host_.postEvent(kEventShowMessage, kArrivedText);
        clear();
        clearSaved();
        return;
    }
    host_.routeCalculation(0);
}

void Itinerary::skipWaypoint(uint32_t message) {
    if (state_ != ItineraryState::Navigating) return;
    if (current_ >= 0 && current_ < static_cast<int32_t>(waypoints_.size()))
        waypoints_[static_cast<size_t>(current_)].markVisited(Waypoint::kVisitedMark);
    selectNextFromView();
    host_.routeCalculation(message);
    endIfNoneLeft();
}

int Itinerary::collectPoints(std::vector<MapPoint>& points) const {
    if (waypoints_.empty()) return ItineraryResult::NothingToDo;
    for (const Waypoint& w : waypoints_) points.push_back(w.point(host_.adventureMode()));
    return ItineraryResult::Ok;
}

}  // namespace korvel
