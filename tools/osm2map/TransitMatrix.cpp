/*
 * Turns the road network into a table of shortest drivable distances between selected nodes. The
 * selection, made here from main-road junctions or handed in by the caller, goes through one
 * Dijkstra search per node over arcs built once from the pieces. The distances are collected first
 * and packed into 32-bit values afterwards, because each value joins the results of two searches.
 */
#include "TransitMatrix.h"

#include <algorithm>
#include <limits>
#include <queue>

namespace korvel::osm2map {
namespace {

struct Arc {
    uint32_t to;
    double metres;
};

std::vector<std::vector<Arc>> drivableArcs(const RoadNetwork& network) {
    std::vector<std::vector<Arc>> arcs(network.nodes().size());
    for (const RoadPiece& piece : network.pieces()) {
        arcs[piece.fromNode].push_back(Arc{piece.toNode, piece.lengthMetres});
        // Any other one-way value leaves just the arc from fromNode to toNode, so distances may
        // differ by direction.
        if (piece.rule.oneway == Oneway::Both) {
            arcs[piece.toNode].push_back(Arc{piece.fromNode, piece.lengthMetres});
        }
    }
    return arcs;
}

// Shortest distances from one node to all others, into `metres` (one
// buffer serves every search of a matrix).
void shortestFrom(uint32_t start, const std::vector<std::vector<Arc>>& arcs, std::vector<double>& metres) {
    metres.assign(arcs.size(), std::numeric_limits<double>::infinity());
    using Entry = std::pair<double, uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    metres[start] = 0;
    queue.emplace(0, start);
    while (!queue.empty()) {
        const auto [distance, node] = queue.top();
        queue.pop();
        // A node is queued again whenever its distance drops; entries left from before the drop
        // are skipped here.
        if (distance > metres[node]) {
            continue;
        }
        for (const Arc& arc : arcs[node]) {
            if (distance + arc.metres < metres[arc.to]) {
                metres[arc.to] = distance + arc.metres;
                queue.emplace(metres[arc.to], arc.to);
            }
        }
    }
}

// A distance half: whole metres, kNoTransitCost when there is no way or it is
// too long for 16 bits.
uint32_t halfCost(double metres) {
    // The bound keeps rounding off the marker: 65534.4 gives 65534, while 65534.5 would round to
    // 65535. Infinity fails the test too, so it never reaches the cast.
    return metres < kNoTransitCost - 0.5 ? static_cast<uint32_t>(metres + 0.5) : kNoTransitCost;
}

}  // namespace

TransitMatrix buildTransitMatrix(const RoadNetwork& network, size_t limit) {
    std::vector<int> degree(network.nodes().size(), 0);
    std::vector<bool> onMainRoad(network.nodes().size(), false);
    for (const RoadPiece& piece : network.pieces()) {
        for (const uint32_t node : {piece.fromNode, piece.toNode}) {
            ++degree[node];
            onMainRoad[node] = onMainRoad[node] || piece.rule.roadClass <= RoadClass::Secondary;
        }
    }
    std::vector<uint32_t> candidates;
    for (uint32_t node = 0; node < degree.size(); ++node) {
        // The degree counts piece ends, so a piece that loops back to its node counts twice.
        if (degree[node] >= 3 && onMainRoad[node]) {
            candidates.push_back(node);
        }
    }
    // Spread the chosen junctions evenly over the candidates.
    std::vector<uint32_t> chosen;
    for (size_t i = 0; i < std::min(limit, candidates.size()); ++i) {
        // With 100 candidates and limit 48 this takes indexes 0, 2, 4, 6, 8 and so on to 97.
        // Indexes strictly rise, which keeps the nodes ascending and distinct.
        chosen.push_back(candidates[i * candidates.size() / std::min(limit, candidates.size())]);
    }
    return transitMatrixOf(network, std::move(chosen));
}

TransitMatrix transitMatrixOf(const RoadNetwork& network, std::vector<uint32_t> nodes) {
    TransitMatrix matrix;
    matrix.nodes = std::move(nodes);
    const auto arcs = drivableArcs(network);
    // Of each search only the distances to the matrix's nodes are kept.
    const size_t count = matrix.nodes.size();
    std::vector<double> metres;
    std::vector<double> between(count * count);
    for (size_t k = 0; k < count; ++k) {
        shortestFrom(matrix.nodes[k], arcs, metres);
        for (size_t j = 0; j < count; ++j) between[k * count + j] = metres[matrix.nodes[j]];
    }
    for (size_t k = 0; k < count; ++k) {
        for (size_t j = 0; j < count; ++j) {
            // 1200.4 m there and no way back gives 0xFFFF04B0.
            matrix.values.push_back(halfCost(between[k * count + j]) | (halfCost(between[j * count + k]) << 16));
        }
    }
    return matrix;
}

}  // namespace korvel::osm2map
