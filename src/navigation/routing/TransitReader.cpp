/*
 * Lists the hops across a map for a search, each with its cost and the routing level it meets. The
 * first request opens the matrix and works out two levels per matrix node from the road graph;
 * later requests read one row and combine it with those levels. An opening that fails is not tried
 * again, and requests then return false.
 */
#include "navigation/routing/TransitReader.h"

#include <algorithm>

#include "mapdata/LinkList.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"

namespace korvel {

namespace {
// A level above every real one: the node has no link that way.
constexpr uint8_t kNoLevel = 0xFF;
constexpr uint32_t kNoHalfCost = 0xFFFF;
constexpr uint32_t kNoWordCost = 0xFFFFFFFF;
}  // namespace

NodeMatrixSection* TransitReader::transitGraph() const {
    std::call_once(opened_, [this] { open(); });
    return transit_.get();
}

void TransitReader::open() const {
    if (!entry_.mapFile || !entry_.routeGraph || !entry_.roadAttributes) return;
    auto section = std::make_unique<NodeMatrixSection>(*entry_.mapFile, entry_.routeGraph.get());
    if (!section->load()) return;
    const RoadAttributes& a = *entry_.roadAttributes;
    LinkList links;
    // Both level lists must follow the order of these nodes, because entries() looks up column j
    // of a row under the same j.
    for (const uint32_t node : section->nodes()) {
        uint8_t arrival = kNoLevel, departure = kNoLevel;
        if (entry_.routeGraph->readNode(node, links)) {
            for (int i = 0; i < links.count; ++i) {
                const LinkRecord& link = links.links[static_cast<size_t>(i)].link;
                const auto level = static_cast<uint8_t>(a.level(link));
                // Value 2 in the access code lets traffic come into the node by this link, value 1
                // lets it leave. An unreadable node keeps kNoLevel both ways.
                if (a.accessCode(link) & 2) arrival = std::min(arrival, level);
                if (a.accessCode(link) & 1) departure = std::min(departure, level);
            }
        }
        arrivalLevels_.push_back(arrival);
        departureLevels_.push_back(departure);
    }
    nodeCache_ = SlotTable<>(section->count());
    section->setNodeCache(&nodeCache_);
    transit_ = std::move(section);
}

bool TransitReader::entries(uint32_t node, bool forward, bool fastest, std::vector<TransitEntry>& out) const {
    out.clear();
    NodeMatrixSection* transit = transitGraph();
    const std::vector<NodeMatrixSection::Row>* rows = transit ? transit->readRow(node) : nullptr;
    if (!rows) return false;
    for (size_t j = 0; j < rows->size(); ++j) {
        const NodeMatrixSection::Row& row = (*rows)[j];
        if (row.node == node) continue;
        // Newer maps hold the distance there in the low half and the one
        // back in the high half; older ones one distance for both.
        uint32_t metres = row.value;
        if (transit->newFormat()) {
            // A value of 0x03E80BB8 means 3000 metres there and 1000 back; counted in time, the
            // way there costs 90 seconds.
            metres = forward ? row.value & 0xFFFF : row.value >> 16;
            if (metres == kNoHalfCost) continue;
        } else if (metres == kNoWordCost) {
            continue;
        }
        // Forward, the hop ends at the row's node, so the links into it matter; backward, it
        // begins there and the links out of it do.
        const uint8_t level = forward ? arrivalLevels_[j] : departureLevels_[j];
        if (level == kNoLevel) continue;
        const float cost = fastest ? static_cast<float>(metres) * kSecondsPerMetre : static_cast<float>(metres);
        out.push_back(TransitEntry{row.node, cost, level, row.firstElement});
    }
    return true;
}

}  // namespace korvel
