// One route computation over the routing graphs of the open maps: seeds a
// frontier at each end, runs the label-setting bidirectional best-first
// search over two min-heaps and label tables, and joins the halves into a
// Route. Everything runs on the caller's thread; only the cancel flag may be
// set from another one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/containers/OpenHashMap.h"
#include "mapdata/LinkList.h"
#include "navigation/routing/LabelTable.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteRequest.h"
#include "navigation/routing/SearchHeap.h"

namespace korvel {

class MapEntry;
class RoadAttributes;
class RoutingMaps;

// Worker states of a computation.
namespace SearchState {
inline constexpr uint32_t Idle = 0;
inline constexpr uint32_t Running = 1;
inline constexpr uint32_t Waiting = 2;
inline constexpr uint32_t Cancelled = 7;
inline constexpr uint32_t Done = 8;
inline constexpr uint32_t Failed = 9;
inline constexpr uint32_t TableFull = 13;
}  // namespace SearchState

// What one computation did, for the benchmarks and the tools.
struct SearchStats {
    uint32_t settledNodes = 0;
    uint32_t relaxedLinks = 0;
    size_t peakBytes = 0;
    // Hops over the transit graphs of maps between the two ends, each
    // replaced by the roads it stands for.
    uint32_t transitHops = 0;
};

class RouteSearch {
public:
    // Cost of a link the search must avoid whenever an alternative exists.
    static constexpr float kForbiddenCost = 1048575.0f;
    static constexpr uint32_t kNoNode = 0xFFFFFF;
    static constexpr uint32_t kLevelLimitedAllowance = 50;
    // Road levels run from 0 (most important) to 7.
    static constexpr uint8_t kLeastImportantLevel = 7;
    // A far rejoin aims at old-route segments at least this far ahead and
    // gives up after the time limit.
    static constexpr uint32_t kRejoinFarAhead = 50000;
    static constexpr uint32_t kRejoinFarSeconds = 20;
    // A long-distance search gathers its access points to the main roads
    // and the maps around within this reach of each end.
    static constexpr float kAccessReach = 20000;
    static constexpr uint32_t kAccessStopLimit = 5;
    // Requested label table size of a search between access points and of
    // one transit hop's refinement.
    static constexpr uint32_t kSmallTableSize = 1001;

    explicit RouteSearch(const RoutingMaps& maps) : maps_(maps) {}

    // Runs the request; answers the final state (Done, Failed or
    // Cancelled). The route, when there is one, is in takeResult(). The
    // request's start nodes are written back.
    uint32_t compute(RouteRequest& request, const std::atomic<bool>* cancel);
    std::unique_ptr<Route> takeResult() { return std::move(result_); }
    // Why the last computation found no route (empty when it found one).
    const std::string& message() const { return message_; }
    // The file name of the map whose routing data could not be read when
    // the last computation found no route; empty when none was unreadable.
    const std::string& damagedMap() const { return damagedMap_; }
    const SearchStats& stats() const { return stats_; }
    // The meeting node of the last bidirectional search, used to find a
    // different one for an alternative route.
    uint32_t bestMeetingKey() const { return bestMeetingKey_; }
    uint8_t levelLimit() const { return levelLimit_; }

    // Metres between two world positions: planar within about 28 km, great
    // circle beyond.
    static float estimateDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Whether a restriction code of `link` forbids the way in `pathCode`
    // (link indices at a node, newest lowest, ended by 15).
    static bool isTurnAllowed(uint32_t pathCode, const LinkRecord& link, const RoadAttributes& attributes);
    // Level limit of a computation before the map's own minimum.
    static uint8_t levelLimitFor(int32_t straightDistance);
    // Requested label table size for a straight distance.
    static uint32_t labelTableSize(int32_t straightDistance);

private:
    friend class RejoinSearch;

    struct Label {
        uint32_t predecessor = 0;
        HeapEntry* entry = nullptr;  // null once settled
        float g = 0;
        uint8_t flags = 0;
        float distance = 0;
        float time = 0;
        uint32_t arrivingLink = 0;  // 31 bits; 0 after a map crossing
        uint8_t arrivingLevel = 0;
        // The node's position, read once when the node is first reached.
        MapPoint position;

        bool isStart() const { return (predecessor & kNoNode) == kNoNode; }
        bool settled() const { return entry == nullptr; }
    };

    struct Direction {
        bool forward = true;
        SearchHeap heap;
        LabelTable<Label> labels;
        float largestDistance = 0;
        // The labels of a long-distance search's access search, and whether
        // the search started from its access points.
        LabelTable<Label> accessLabels;
        std::vector<uint32_t> accessPoints;
        bool fromAccess = false;
    };

    // A routing node read from its map.
    struct Node {
        uint32_t key = 0;
        const MapEntry* entry = nullptr;
        LinkList links;
        uint32_t id() const { return key & kNoNode; }
    };

    // What a new or improved label takes over.
    struct Relaxation {
        uint32_t from = 0;
        float g = 0;
        float distance = 0;
        float time = 0;
        uint8_t flags = 0;
        uint32_t link = 0;
        uint8_t level = 0;
    };

    enum LinkCheck { Usable = 0, TurnForbidden = 1, NotPassable = 2, AboveLevel = 3, Forbidden = 6 };
    enum class RelaxResult { Done, TableGrew, TableFull };

    bool searchSameLink();
    std::unique_ptr<Route> searchBidirectional();
    // The search of the request's mode at the current level limit.
    std::unique_ptr<Route> searchInMode(RouteRequest& request);
    std::unique_ptr<Route> searchRejoinFar();
    std::unique_ptr<Route> searchRejoinNear();
    std::unique_ptr<Route> searchLongDistance();
    bool accessSearch(Direction& d, const SearchEndpoint& endpoint);
    bool seedAccessPoints(Direction& d);
    int seedFrontier(Direction& d, SearchEndpoint& endpoint);
    // The cost of turning round before leaving over a link against the
    // heading, added to a seed's distance and time.
    void addTurnAround(const Node& base, uint32_t turnNode, uint32_t startLink, float& distance, float& time);
    bool isTransitMap(const MapEntry* entry) const;
    bool refineTransitHops(Route& route);
    bool refineHop(Route& route, RouteSegment* first, RouteSegment* second, uint8_t& originLevel,
                   uint8_t& destinationLevel);
    bool seedRefinement(Direction& d, SearchEndpoint& endpoint, uint8_t level);
    bool readNode(uint32_t key, Node& node);
    MapPoint nodePosition(const Node& node) const;
    MapPoint farPosition(const Node& node, int link) const;
    float heuristic(MapPoint p, bool forward) const;
    int arrivingIndex(const Node& node, const Label& label) const;
    bool turnAllowed(uint32_t pathCode, const LinkRecord& link, const Node& node) const;
    bool hasUsableExit(const Node& node, const Label& label, bool forward) const;
    LinkCheck checkLink(const Node& node, const Label& label, int candidate, bool forward, uint32_t limit) const;
    float linkCost(const Node& node, int link, bool forward) const;
    bool tollApplies(const Node& node, int link, bool forward) const;
    RelaxResult relaxLink(Direction& d, uint32_t key, float f, const Relaxation& r, MapPoint position);
    bool meets(const Direction& d, const Node& node, const Label& here, float poppedKey) const;
    enum class ExpandResult { Ok, TableFull };
    ExpandResult expand(Direction& d, const Node& node, const Label& here, float poppedKey, uint32_t& limitedUsed);
    ExpandResult expandLinks(Direction& d, const Node& node, const Label& here, uint32_t& limitedUsed);
    ExpandResult expandTransit(Direction& d, const Node& node, const Label& here);
    // The path from a start label of `labels` to `meetKey`; `start` gets
    // the start label's key.
    bool buildForwardPath(const LabelTable<Label>& labels, uint32_t meetKey, Route& route, uint32_t* start = nullptr);
    // The path from `meetKey` to a start label; `end` gets its key.
    bool buildBackwardPath(const LabelTable<Label>& labels, uint32_t meetKey, Route& route, uint32_t* end = nullptr);
    // Puts `first` before `second` (leaving `first` empty), dropping one of
    // two joint segments on the same link.
    static void joinAtSameLink(Route& first, Route& second);
    bool extendFromAccessPoints(Route& forwardHalf, uint32_t forwardStart, Route& backwardHalf, uint32_t backwardEnd);
    std::unique_ptr<Route> joinHalves(uint32_t meetKey);
    RouteSegment makeSegment(const Node& node, int link) const;
    static RouteSegment hopSegment(uint32_t key, const MapEntry* entry);
    void reportProgress(Direction& d, const Label& label);
    void noteMemory();
    bool fail(std::string message);

    const RoutingMaps& maps_;
    RouteRequest* request_ = nullptr;
    const std::atomic<bool>* cancel_ = nullptr;
    Direction forward_;
    Direction backward_;
    std::unique_ptr<Route> result_;
    std::string message_;
    std::string damagedMap_;
    SearchStats stats_;
    uint32_t state_ = SearchState::Idle;
    uint32_t bestMeetingKey_ = 0xFFFFFFFF;
    uint8_t levelLimit_ = 0;
    // Level-limited nodes a search may expand: none while refining and in a
    // long-distance search.
    uint32_t allowance_ = kLevelLimitedAllowance;
    bool refining_ = false;
    // Set when a search ran out of roads at its level limit without the two
    // ends meeting: a wider limit may still connect them.
    bool exhausted_ = false;
    // The heuristic aims at the far end alone (weighted) instead of the
    // balanced potential of the two ends.
    bool targetEstimate_ = false;
    uint32_t progressBase_ = 0;
    uint32_t progressShare_ = 100;
    MapPoint originPosition_;
    MapPoint destinationPosition_;
};

}  // namespace korvel
