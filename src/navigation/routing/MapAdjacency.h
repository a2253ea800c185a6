// Which open maps touch which: one node per usable map (by registry index)
// and undirected edges between maps that name each other as neighbours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

class MapAdjacency {
public:
    // Finds or appends the node of a map; answers its index.
    size_t addMap(uint16_t registryIndex);
    // Adds the edge once, in both nodes' neighbour lists.
    void addEdge(uint16_t a, uint16_t b);
    // True when a chain of touching maps joins the two maps.
    bool mapsConnected(uint16_t a, uint16_t b) const;

    size_t nodeCount() const { return nodes_.size(); }
    // Neighbours of a map, 0 for a map without node.
    size_t neighbourCount(uint16_t registryIndex) const;

private:
    struct Node {
        uint16_t registryIndex = 0;
        std::vector<size_t> neighbours;
    };

    int find(uint16_t registryIndex) const;
    // Breadth-first from a to b over every reachable node.
    bool findNodePath(size_t a, size_t b) const;

    std::vector<Node> nodes_;
};

}  // namespace korvel
