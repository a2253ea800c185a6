// The node matrix of a map: a table of 32-bit values between selected nodes
// of its road graph, read row by row during route searches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/containers/SlotTable.h"
#include "datafile/MapReader.h"

namespace korvel {

class MapFile;
class RoadGraphSection;
class LinkList;

class NodeMatrixSection : public MapReader {
public:
    static constexpr uint32_t kSectionId = 0x30001;

    // One entry of a row: the value from the row's node to `node`, and what
    // the road graph says of `node`.
    struct Row {
        uint32_t node = 0;
        uint32_t value = 0;
        uint8_t lowestClassBackward = 10;  // among links usable in direction 2
        uint8_t lowestClassForward = 10;   // among links usable in direction 1
        uint8_t extraByte = 255;
        uint32_t firstElement = 0;  // element of the node's first link
    };

    // The graph must outlive the matrix.
    NodeMatrixSection(const MapFile& map, RoadGraphSection* graph);

    // Reads the node list; false (lastError() set) without the section, for maps
    // before version 2.10 or when the sizes do not fit the section.
    bool load();
    int findIndex(uint32_t node) const;
    // The row of `node`, null when the node is not in the matrix.
    const std::vector<Row>* readRow(uint32_t node);
    // A cache of what the road graph says of each node (null: none), filled
    // by readRow and read before the graph; it must outlive the matrix or be
    // taken away first.
    void setNodeCache(SlotTable<>* cache) { nodeCache_ = cache; }

    uint32_t count() const { return static_cast<uint32_t>(nodes_.size()); }
    // The matrix's nodes, ascending.
    const std::vector<uint32_t>& nodes() const { return nodes_; }
    bool loaded() const { return loaded_; }
    bool newFormat() const { return newFormat_; }
    const std::string& lastError() const { return error_; }

private:
    bool fail(const std::string& message);
    // Fills the row's graph fields of its node, from the cache when it holds
    // the node.
    void describeNode(Row& row, LinkList& links);

    const MapFile& map_;
    RoadGraphSection* graph_;
    std::vector<uint32_t> nodes_;
    uint32_t matrixStart_ = 0;
    std::vector<Row> rows_;
    SlotTable<>* nodeCache_ = nullptr;
    bool loaded_ = false;
    bool newFormat_ = false;
    std::string error_;
};

}  // namespace korvel
