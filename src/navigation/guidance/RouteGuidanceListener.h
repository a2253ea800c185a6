// Works out, for each maneuver the route monitor announces, which lanes of
// the road lead along the route and notes them in the route monitor's
// display record for the map screen's lane pane. A map's lane section gives, for a road link, lane connection sets:
// a path of link indices (the link the route enters on, then the link taken
// at each following junction) and the lane pairs (from lane, to lane) that
// connect along it. The lanes whose connections carry on along the route up
// to the following maneuver are recommended.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "mapdata/LaneSection.h"
#include "mapdata/LinkList.h"
#include "navigation/guidance/LaneGuidance.h"
#include "navigation/routing/RouteListener.h"

namespace korvel {

struct GuidanceDisplay;
struct ManeuverEvent;
struct RouteSegment;

class RouteGuidanceListener : public RouteListener {
public:
    static constexpr uint32_t kEventMask =
        RouteEvent::RerouteStarted | RouteEvent::GuidanceInstruction | RouteEvent::RouteRemoved;

    // `display` takes the lanes for the pane and the announcement that
    // shows them.
    explicit RouteGuidanceListener(GuidanceDisplay& display);

    void onRouteEvent(const RouteEventRecord& record) override;
    // The maneuver an announcement is about: the lanes that lead to it show
    // once it is the one they were worked out for.
    void onAnnouncement(const RouteSegment* maneuver);

    // The lane arrow (`LaneArrowBit`) a maneuver word points along; 0 none.
    static uint32_t maneuverArrows(uint32_t maneuverWord);

    const LaneGuidance& laneGuidance() const { return laneGuidance_; }
    // False when lane data that could not be read, or a change of travel
    // direction, cut the last walk short (every start lane then stays
    // recommended).
    bool walkComplete() const { return walkComplete_; }

private:
    using Pair = std::pair<uint8_t, uint8_t>;
    using Steps = std::vector<Pair>;

    // What a road link's lane data holds.
    enum class LaneData { None, Read, Unreadable };

    void clear();
    void compute(const ManeuverEvent& instruction);
    bool recommendLanes(const RouteSegment& maneuver, const RouteSegment* end);
    bool walkOn(const RouteSegment& maneuver, const RouteSegment* end, bool junction, std::vector<Pair> previous);
    void prune(std::vector<Pair>& surviving, const std::vector<Pair>& start) const;
    void markRecommended(const std::vector<Pair>& pairs);

    LaneData readLaneSets(const RouteSegment& s, LaneSetList& sets, std::vector<LaneRecord>* records);
    const LaneSet* findLaneSet(const RouteSegment& s, const LaneSetList& sets);
    size_t matchedLength(const RouteSegment& s, const std::vector<uint8_t>& path);
    // The links at the end of a segment, read once per instruction; null
    // when the road graph cannot give them.
    const LinkList* linksAtEnd(const RouteSegment& s);

    void offer(const LaneGuidance* lanes);

    GuidanceDisplay& display_;
    LaneGuidance laneGuidance_;
    LaneSetList maneuverLaneSets_;
    LaneSetList walkLaneSets_;
    std::vector<LaneRecord> records_;
    std::vector<Steps> steps_;
    // A deque: the links handed out stay where they are while more are read.
    std::deque<std::pair<const RouteSegment*, LinkList>> linkTable_;
    const RouteSegment* maneuver_ = nullptr;
    bool lanesOffered_ = false;
    bool walkComplete_ = false;
};

}  // namespace korvel
