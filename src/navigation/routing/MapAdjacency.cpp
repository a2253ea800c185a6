/*
 * Keeps an undirected graph in a vector of nodes, where each neighbour list holds positions in
 * that vector and not registry indexes. Nodes are only ever appended, so these positions stay
 * valid. Lookups scan linearly, and connection queries search breadth-first.
 */
#include "navigation/routing/MapAdjacency.h"

#include <algorithm>
#include <deque>

namespace korvel {

int MapAdjacency::find(uint16_t registryIndex) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].registryIndex == registryIndex) return static_cast<int>(i);
    return -1;
}

size_t MapAdjacency::addMap(uint16_t registryIndex) {
    const int at = find(registryIndex);
    if (at >= 0) return static_cast<size_t>(at);
    nodes_.push_back(Node{registryIndex, {}});
    return nodes_.size() - 1;
}

void MapAdjacency::addEdge(uint16_t a, uint16_t b) {
    // A self-edge returns before addMap, so it creates no node.
    if (a == b) return;
    const size_t na = addMap(a);
    const size_t nb = addMap(b);
    // Taken only after both addMap calls, since an append can reallocate nodes_ and leave the
    // reference dangling.
    std::vector<size_t>& list = nodes_[na].neighbours;
    // Checking one list is enough because each edge is written to both.
    if (std::find(list.begin(), list.end(), nb) != list.end()) return;
    list.push_back(nb);
    nodes_[nb].neighbours.push_back(na);
}

size_t MapAdjacency::neighbourCount(uint16_t registryIndex) const {
    const int at = find(registryIndex);
    return at < 0 ? 0 : nodes_[static_cast<size_t>(at)].neighbours.size();
}

bool MapAdjacency::mapsConnected(uint16_t a, uint16_t b) const {
    const int na = find(a);
    const int nb = find(b);
    // A map without a node is connected to nothing, not even itself.
    if (na < 0 || nb < 0) return false;
    return findNodePath(static_cast<size_t>(na), static_cast<size_t>(nb));
}

// Every node is queued at most once (marked when queued), so the queue never
// holds more than the node count and no neighbour is dropped.
bool MapAdjacency::findNodePath(size_t a, size_t b) const {
    std::vector<bool> seen(nodes_.size(), false);
    std::deque<size_t> queue{a};
    seen[a] = true;
    while (!queue.empty()) {
        const size_t n = queue.front();
        queue.pop_front();
        if (n == b) return true;
        for (size_t m : nodes_[n].neighbours) {
            if (seen[m]) continue;
            seen[m] = true;
            queue.push_back(m);
        }
    }
    return false;
}

}  // namespace korvel
