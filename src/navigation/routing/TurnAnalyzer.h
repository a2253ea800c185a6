// Turns a found route into maneuvers: at every junction along it, measures
// the directions of the roads that meet there and decides whether the driver
// needs an instruction (turn, keep, exit, roundabout, U-turn), writing the
// maneuver word and the metres to it into every segment of the step it ends.
// The last step ends at the destination.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "geometry/MapPoint.h"
#include "mapdata/LinkList.h"

namespace korvel {

class Route;
struct RouteSegment;

class TurnAnalyzer {
public:
    explicit TurnAnalyzer(bool pedestrian) : pedestrian_(pedestrian) {}

    // Writes the maneuver words and distances of every segment; expects the
    // segment lengths filled. False when the cancel flag ended it.
    bool analyzeSteps(Route& route, const std::atomic<bool>* cancel);

private:
    // The outcome of one junction: no maneuver (`code` 0), or the word of
    // the step that ends there and the segment the next step starts at.
    struct Maneuver {
        uint32_t code = 0;
        RouteSegment* next = nullptr;
    };

    Maneuver analyzeJunction(RouteSegment& s);
    bool readJunction(const RouteSegment& s, const RouteSegment& t);
    Maneuver uTurn(const RouteSegment& s, RouteSegment& t) const;
    Maneuver roundabout(RouteSegment& t) const;
    Maneuver turn(RouteSegment& t, int competitor) const;
    int competitorClass(const RouteSegment& s, const RouteSegment& t, int b) const;
    bool onFarSide(const RouteSegment& s, const RouteSegment& t, int b) const;
    uint8_t turnDirection() const;
    void countTurns(RouteSegment* stepStart, RouteSegment& maneuver, uint32_t range, bool compareNames) const;
    static void assignStep(RouteSegment* first, RouteSegment* last, uint32_t code, uint32_t sum);

    int64_t dot(int a, int b) const;
    int64_t dotWithIn(MapPoint v) const;

    bool pedestrian_;
    LinkList junction_;
    std::array<MapPoint, LinkList::kCapacity> vectors_{};
    MapPoint inVector_;
    int in_ = -1;
    int out_ = -1;
    int64_t d_ = 0;
};

}  // namespace korvel
