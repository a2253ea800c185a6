// The road graph of a map: a compressed section of routing nodes, each with
// its links (the node at the far end, the road element, packed attributes).
// How a link's attributes are stored depends on the map's attribute set.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mapdata/AttributeAccessor.h"
#include "mapdata/CompressedSection.h"
#include "mapdata/LinkList.h"

namespace korvel {

class MapFile;

class RoadGraphSection : public CompressedSection {
public:
    static constexpr uint32_t kSectionId = 0x2000;

    // The attribute objects belong to the map; they must outlive the graph.
    RoadGraphSection(const SectionWindow& window, int fileId, const RoadAttributes* attributes,
                     const AttributeAccessor* accessor);

    // Fills `node` with node n and its links; false for an unknown node or a
    // malformed record (lastError() tells which). Safe from several threads:
    // the route finder's worker and the motion model read the same graph.
    bool readNode(uint32_t n, LinkList& node);

    // Number of nodes (the highest node number is nodeCount() - 1).
    uint32_t nodeCount() const { return nodeCount_; }
    const RoadAttributes* attributes() const { return attributes_; }
    const AttributeAccessor* accessor() const { return accessor_; }

    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    float formatVersion() const { return formatVersion_; }
    const std::vector<uint8_t>& block() const { return block_; }
    const std::vector<uint32_t>& table2() const { return table2_; }
    const std::vector<uint32_t>& table3() const { return table3_; }
    // The link tables of the route search: metres of a length code (the
    // second table, low 16 bits, codes below 128) and seconds of a time code
    // (the third table); 0 for a code the map's table does not hold.
    uint32_t linkLength(uint32_t code) const;
    uint32_t linkTime(uint32_t code) const;

protected:
    bool readHeader() override;

private:
    bool readEdge(uint32_t& position, LinkEntry& edge);
    bool readNibbleValue(uint32_t& position, uint32_t& value);
    bool readTable(uint32_t& position, uint32_t count, std::vector<uint32_t>& table);

    const RoadAttributes* attributes_;
    const AttributeAccessor* accessor_;
    std::string title_, subtitle_;
    float formatVersion_ = 0;
    uint32_t nodeTableOffset_ = 0;
    uint32_t nodeCount_ = 0;
    std::vector<uint8_t> block_;
    std::vector<uint32_t> table2_, table3_;
    // The section holds one current page between reads, so a node is read
    // whole by one thread at a time.
    std::mutex readLock_;
};

// A map's road graph with the attribute objects of the map's version, which
// the graph reads through (the graph is declared last, so it goes first).
struct MapRoadGraph {
    RoadAttributeCodec codec;
    std::unique_ptr<RoadGraphSection> graph;
};

// Reads the road graph of an open map. False with the reason in `error` when
// the map has no road graph (graph stays null) or it does not load (graph
// kept, unloaded).
bool openRoadGraph(const MapFile& map, MapRoadGraph& out, std::string& error);

}  // namespace korvel
