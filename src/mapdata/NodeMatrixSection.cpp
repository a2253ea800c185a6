/*
 * Reads one row of a square matrix of values between nodes and adds to each entry what the road
 * graph knows of its column node. load() must succeed first: it checks the sizes, keeps the node
 * list and notes where the matrix starts. readRow() then finds the row by binary search, reads its
 * values and has describeNode() fill in the rest, from the cache if possible and otherwise from
 * the graph.
 */
#include "mapdata/NodeMatrixSection.h"

#include <algorithm>

#include "mapdata/LinkList.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"

namespace korvel {

NodeMatrixSection::NodeMatrixSection(const MapFile& map, RoadGraphSection* graph) : map_(map), graph_(graph) {}

bool NodeMatrixSection::fail(const std::string& message) {
    error_ = message;
    loaded_ = false;
    return false;
}

bool NodeMatrixSection::load() {
    nodes_.clear();
    rows_.clear();
    loaded_ = false;
    uint32_t length = 0;
    const uint32_t at = map_.findSection(kSectionId, &length);
    if (at == 0) return fail("the map has no node matrix");
    if (map_.versionMajor() < 2 || map_.versionMinor() < 10) return fail("node matrix of a map before version 2.10");
    reopen(map_.file(), map_.fileId(), at);
    const uint32_t n = readUint32();
    // The section holds the count, n node ids and n times n values, four bytes each: 3 nodes need
    // 4 + 12 + 36 = 52 bytes.
    const uint64_t needed = 4 + 4 * uint64_t{n} + 4 * uint64_t{n} * n;
    if (failed() || length < 4 || needed > length) return fail("node matrix sizes do not fit its section");
    nodes_.resize(n);
    for (uint32_t& node : nodes_) node = readUint32();
    if (failed()) return fail("node matrix unreadable");
    matrixStart_ = tell();
    rows_.assign(n, Row{});
    loaded_ = true;
    newFormat_ = map_.versionMinor() > 12;
    return true;
}

int NodeMatrixSection::findIndex(uint32_t node) const {
    // Works only while nodes_ is ascending; load() takes the order as the map stores it.
    const auto it = std::lower_bound(nodes_.begin(), nodes_.end(), node);
    return it != nodes_.end() && *it == node ? static_cast<int>(it - nodes_.begin()) : -1;
}

const std::vector<NodeMatrixSection::Row>* NodeMatrixSection::readRow(uint32_t node) {
    const int k = loaded_ ? findIndex(node) : -1;
    if (k < 0) return nullptr;
    // Rows lie one after another in node list order: with 100 nodes, row 3 starts 1200 bytes into
    // the matrix.
    seek(matrixStart_ + 4 * static_cast<uint32_t>(nodes_.size()) * static_cast<uint32_t>(k));
    for (Row& row : rows_) {
        row = Row{};
        // The row's position in rows_ is its column, and columns use the same node order as rows.
        row.node = nodes_[&row - rows_.data()];
        row.value = readUint32();
    }
    if (failed()) return nullptr;
    LinkList links;
    for (Row& row : rows_) describeNode(row, links);
    // The caller gets the shared buffer, which the next readRow() or load() overwrites; copy what
    // must last longer.
    return &rows_;
}

void NodeMatrixSection::describeNode(Row& row, LinkList& links) {
    if (nodeCache_) {
        if (const SlotWords* cached = nodeCache_->find(row.node)) {
            // The word order here must match the insert at the end of this method.
            row.lowestClassBackward = static_cast<uint8_t>((*cached)[0]);
            row.lowestClassForward = static_cast<uint8_t>((*cached)[1]);
            row.extraByte = static_cast<uint8_t>((*cached)[2]);
            row.firstElement = (*cached)[3];
            return;
        }
    }
    // Without a graph or links the defaults stay: class 10 both ways, extra byte 255 and element
    // 0.
    if (graph_ && graph_->readNode(row.node, links) && links.count > 0) {
        row.extraByte = links.extraByte;
        // The top bit is masked off, so 0x80000005 yields element 5.
        row.firstElement = links.links[0].link.linkId & 0x7FFFFFFF;
        const RoadAttributes& a = *graph_->attributes();
        for (int i = 0; i < links.count; ++i) {
            const LinkRecord& link = links.links[i].link;
            const uint8_t roadClass = static_cast<uint8_t>(a.classCode(link));
            // The direction in which a link may be used: 1 forward, 2
            // backward, 3 both.
            const uint32_t direction = a.pairCode(link);
            // A link with direction 3 and class 4 can lower both minima to 4; with direction 1 it
            // touches only the forward one.
            if (direction & 2) row.lowestClassBackward = std::min(row.lowestClassBackward, roadClass);
            if (direction & 1) row.lowestClassForward = std::min(row.lowestClassForward, roadClass);
        }
    }
    // Defaults are stored as well, so a node without links is not looked up in the graph again
    // while the cache holds it.
    if (nodeCache_)
        nodeCache_->insert(row.node,
                           {row.lowestClassBackward, row.lowestClassForward, row.extraByte, row.firstElement});
}

}  // namespace korvel
