// The search that leads a vehicle that left its route back onto it: a
// forward-only search with integer costs from the vehicle's road that stops
// at nodes of the old route. Each node is kept once per link it was reached
// over, with the link indices of the way there, so that restrictions over
// several links are honoured. Keep-best mode picks the join that makes the
// whole remaining route cheapest; first-join mode stops at the first.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "navigation/routing/Route.h"
#include "navigation/routing/RouteSearch.h"

namespace korvel {

class RejoinSearch {
public:
    // Popped nodes farther than this from the start are cut off.
    static constexpr uint32_t kNearLimit = 3000;
    // The bound of the searches that may go beyond the near limit (after a
    // U-turn), so that a damaged or huge graph cannot keep them running.
    static constexpr uint32_t kHardLimit = 30000;
    // Visited (node, link) pairs before the table counts as full.
    static constexpr size_t kVisitedLimit = 1u << 20;
    // Detours spliced into one route at most, so that restrictions that
    // each detour runs into again cannot keep the walk going.
    static constexpr int kRepairLimit = 16;

    enum class Outcome { Joined = 1, CutOff = 2, NothingCutOff = 3 };

    explicit RejoinSearch(RouteSearch& search) : s_(search) {}

    // Rejoins the request's old route near the vehicle; none when no join
    // was found. `useHeading` limits the start to the direction of travel
    // on a road passable both ways.
    std::unique_ptr<Route> searchRejoinNear(bool useHeading);
    Outcome outcome() const { return outcome_; }

    // Walks a finished route and detours around every turn it makes that a
    // restriction over several links forbids. False when the walk ended
    // early on a node or link it could not read (the route is then kept).
    bool validateRestrictions(Route& route);
    // The way round from the node `startKey` back to itself without
    // leaving over `startLink` (within the near limit): adds its metres and
    // seconds to `distance` and `time`; nothing when there is none.
    void turnAroundCost(uint32_t startKey, uint32_t startLink, float& distance, float& time);
    // Whether the last run chose its start direction by the heading.
    bool headingUsed() const { return headingUsed_; }

private:
    struct RejoinNode {
        uint32_t key = 0;
        // 31 bits; 0 at a start without a link or after a map crossing.
        uint32_t arrivingLink = 0;
        // Link indices of the way here, newest lowest, 15 where unknown.
        uint32_t history = 0xFFFFFFFF;
        uint32_t cost = 0;
        float time = 0;
        uint32_t distance = 0;
        uint8_t level = 0;
        RejoinNode* predecessor = nullptr;
        uint32_t depth = 1;
    };

    struct Entry {
        uint32_t cost;
        uint64_t order;
        RejoinNode* node;
        // The smallest cost on top; equal costs in the order they came.
        bool operator<(const Entry& o) const { return cost != o.cost ? cost > o.cost : order > o.order; }
    };

    struct VisitKey {
        uint32_t node;
        uint32_t link;
        bool operator==(const VisitKey&) const = default;
    };
    struct VisitHash {
        size_t operator()(const VisitKey& k) const { return (uint64_t{k.node} << 32) | k.link; }
    };

    void reset();
    bool collectTargets();
    bool seed(bool useHeading);
    void push(const RejoinNode& node);
    void run(bool keepBest);
    bool joinAllowed(const RejoinNode& n, const RouteSegment& target);
    float remainingCost(const RouteSegment& target) const;
    int rejoinCheckLink(const RouteSearch::Node& node, const RejoinNode& n, int arriving, int candidate) const;
    float rejoinLinkCost(const RouteSearch::Node& node, int candidate) const;
    bool expand(const RouteSearch::Node& node, const RejoinNode& n, int arriving);
    std::unique_ptr<Route> rejoinPath();
    // The way found, from its start to the join, one segment per link.
    std::unique_ptr<Route> foundPath();
    // Detours from the end of `start` to a node of the segments from
    // `violating` on; false when there is none.
    bool repairRestriction(Route& route, RouteSegment*& start, RouteSegment* violating);
    uint32_t keyOf(const RouteSegment& segment) const;

    RouteSearch& s_;
    std::deque<RejoinNode> pool_;
    std::priority_queue<Entry> heap_;
    uint64_t order_ = 0;
    std::unordered_map<VisitKey, RejoinNode*, VisitHash> visited_;
    std::unordered_map<uint32_t, RouteSegment*> targets_;
    // The target of a turn-around: the start node, with no route after it.
    RouteSegment turnTarget_;
    RejoinNode* best_ = nullptr;
    float bestCost_ = 0;
    uint32_t cutOff_ = 0;
    Outcome outcome_ = Outcome::NothingCutOff;
    bool headingUsed_ = false;
    // A detour around a restriction: first join, no near limit.
    bool repairing_ = false;
};

}  // namespace korvel
