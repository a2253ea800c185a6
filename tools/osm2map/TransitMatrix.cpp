#include "TransitMatrix.h"

#include <algorithm>
#include <limits>
#include <queue>

namespace korvel::osm2map {
namespace {

struct Arc {
    uint32_t to;
    double seconds;
    double metres;
};

std::vector<std::vector<Arc>> drivableArcs(const RoadNetwork& network) {
    std::vector<std::vector<Arc>> arcs(network.nodes().size());
    for (const RoadPiece& piece : network.pieces()) {
        const double seconds = piece.lengthMetres * 3.6 / piece.rule.speedKmh;
        arcs[piece.fromNode].push_back(Arc{piece.toNode, seconds, piece.lengthMetres});
        if (piece.rule.oneway == Oneway::Both) {
            arcs[piece.toNode].push_back(Arc{piece.fromNode, seconds, piece.lengthMetres});
        }
    }
    return arcs;
}

// Fastest times (and the distances along them) from one node to all others.
void fastestFrom(uint32_t start, const std::vector<std::vector<Arc>>& arcs, std::vector<double>& seconds,
                 std::vector<double>& metres) {
    constexpr double kUnreached = std::numeric_limits<double>::infinity();
    seconds.assign(arcs.size(), kUnreached);
    metres.assign(arcs.size(), 0);
    using Entry = std::pair<double, uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    seconds[start] = 0;
    queue.emplace(0, start);
    while (!queue.empty()) {
        const auto [time, node] = queue.top();
        queue.pop();
        if (time > seconds[node]) {
            continue;
        }
        for (const Arc& arc : arcs[node]) {
            if (time + arc.seconds < seconds[arc.to]) {
                seconds[arc.to] = time + arc.seconds;
                metres[arc.to] = metres[node] + arc.metres;
                queue.emplace(seconds[arc.to], arc.to);
            }
        }
    }
}

uint32_t packCost(double seconds, double metres) {
    if (seconds == std::numeric_limits<double>::infinity()) {
        return 0xFFFFFFFF;
    }
    const auto time = static_cast<uint32_t>(std::min(seconds + 0.5, 65534.0));
    const auto tens = static_cast<uint32_t>(std::min(metres / 10 + 0.5, 65534.0));
    return time | (tens << 16);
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
        if (degree[node] >= 3 && onMainRoad[node]) {
            candidates.push_back(node);
        }
    }
    TransitMatrix matrix;
    // Spread the chosen junctions evenly over the candidates.
    for (size_t i = 0; i < std::min(limit, candidates.size()); ++i) {
        matrix.nodes.push_back(candidates[i * candidates.size() / std::min(limit, candidates.size())]);
    }
    const auto arcs = drivableArcs(network);
    std::vector<double> seconds;
    std::vector<double> metres;
    for (const uint32_t from : matrix.nodes) {
        fastestFrom(from, arcs, seconds, metres);
        for (const uint32_t to : matrix.nodes) {
            matrix.values.push_back(packCost(seconds[to], metres[to]));
        }
    }
    return matrix;
}

}  // namespace korvel::osm2map
