// Turns the GPS fix, about one a second, into the vehicle position shown at
// every frame: matches each fix to the roads around it with hysteresis so the
// match does not jump between roads, then moves the vehicle along the matched
// road with a kinematic profile that reaches the new match in one second and
// goes on at the GPS speed. In a tunnel it keeps moving without fixes.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/MapPoint.h"
#include "navigation/motion/MatchRecord.h"
#include "navigation/motion/MotionRoads.h"
#include "navigation/positioning/PositionSample.h"
#include "navigation/routing/RouteListener.h"

namespace korvel {

class AppEventPoster;
class FollowedRoute;
class GpsFix;
class MapEntry;
struct RouteSegment;

// A hysteresis counter: an event must repeat `threshold` times in a row.
struct Hysteresis {
    int32_t reset = 0;
    int32_t threshold = 0;
    int32_t counter = 0;

    void toReset() { counter = reset; }
    void fill() { counter = threshold; }
    void up() { counter = counter < threshold ? counter + 1 : threshold; }
    void down() { counter = counter > reset ? counter - 1 : reset; }
    bool reached() const { return counter >= threshold; }
};

class MotionModel : public RouteListener {
public:
    static constexpr int kCandidates = 9;
    static constexpr float kTunnelMinSpeedMs = 13.8f;

    // With an event poster, entering a map of another country posts
    // kEventCountryChanged. With a followed route the model listens to its
    // route events and tells on which of its segments a match lies.
    MotionModel(const MotionRoads& roads, const GpsFix& fix, bool pedestrian = false, AppEventPoster* events = nullptr,
                FollowedRoute* route = nullptr);
    ~MotionModel() override;
    MotionModel(const MotionModel&) = delete;
    MotionModel& operator=(const MotionModel&) = delete;

    void onRouteEvent(const RouteEventRecord& record) override;

    // One frame with map matching; newFix when a fix arrived since the last.
    const MatchRecord& advanceOnRoute(uint32_t elapsedMs, bool newFix);
    // One frame without map matching: the vehicle glides towards each fix.
    const MatchRecord& advanceFree(uint32_t elapsedMs, bool newFix);
    const MatchRecord& advance(uint32_t elapsedMs, bool newFix, bool adventure) {
        return adventure ? advanceFree(elapsedMs, newFix) : advanceOnRoute(elapsedMs, newFix);
    }
    // The fix became invalid; keepMoving while a route is followed.
    void reset(bool keepMoving);

    const MatchRecord& record() const { return record_; }
    // Kinematic state, read by tests.
    float startSpeed() const { return u_; }
    const Hysteresis& switchCounter() const { return switch_; }

private:
    struct Scored {
        RoadPick pick;
        MapPoint vector;
        float distanceScore = 0;
        float directionScore = 0;
        float score() const { return distanceScore + directionScore; }
    };

    MatchRecord matchFix();
    MatchRecord freeRecord() const;
    int32_t searchRadiusMetres() const;
    MapPoint referenceDirection() const;
    void scoreCandidates(const std::vector<RoadPick>& picks, int32_t radiusMetres);
    // The segment of the followed route that the candidate lies on; with a
    // direction, only one that the candidate's piece runs along.
    const RouteSegment* routeSegmentOf(const RoadPick& candidate, const MapPoint* direction) const;
    void markConnected();
    bool isConnectedOrFar(int index) const;
    // Chooses between the current match and `next`; false when the vehicle
    // must not move this frame. `correction` receives k in metres.
    bool chooseMatch(const MatchRecord& next, float& correction);
    bool compareOnRoads(const MatchRecord& next, float& correction);
    void takeMatch(const MatchRecord& next);
    void planSecond(float correction);
    bool moveFrame(uint32_t elapsedMs);
    void applyDistance(float metres);
    void updateRoadInfo();
    bool nextElement(bool forward, Branch& next);
    // The speed limit, tunnel flag and map of a new current element.
    void onElementChanged();
    void smoothHeading(uint32_t elapsedMs);
    bool isSlow() const;
    float fixSpeedMs() const;

    const MotionRoads& roads_;
    const GpsFix& source_;
    // The fix as read under its lock at the start of the frame: the
    // receiver's thread publishes the next one while a frame runs.
    PositionSample fix_;
    bool pedestrian_;
    AppEventPoster* events_;
    FollowedRoute* route_;
    const MapEntry* currentMap_ = nullptr;

    std::vector<Scored> candidates_;
    int best_ = -1;
    std::vector<bool> connected_;
    int32_t previousState_ = MatchRecord::kNone;
    MatchRecord record_;
    bool hasElement_ = false;

    Hysteresis switch_{0, 5, 0};
    Hysteresis direction_{0, 1, 0};
    Hysteresis leave_{0, 5, 0};
    Hysteresis join_{0, 5, 0};
    Hysteresis approach_{0, 10, 0};

    float t_ = 0;      // since the last fix processing
    float T_ = 1.0f;   // since the last fix
    float u_ = 0;      // start speed
    float a_ = 0;      // acceleration
    float aNext_ = 0;  // acceleration after the one-second profile
    float sDone_ = 0;  // distance already applied
    float smoothedHeading_ = 0;
    float unitCarry_ = 0;  // fraction of a world unit not yet walked
    float lastFixSpeed_ = -1.0f;
    bool approachFlag_ = false;
    uint32_t approachTimer_ = 0;
};

}  // namespace korvel
