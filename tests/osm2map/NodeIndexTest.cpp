#include "NodeIndex.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel::osm2map {
namespace {

// Nodes in id order with gaps of every size, across many runs, including
// coordinates at the ends of the range and far jumps between neighbours.
TEST(NodeIndexTest, AnswersEveryNodeStoredInOrderAndNothingElse) {
    NodeIndex index;
    std::vector<std::pair<NodeIndex::Id, osmium::Location>> nodes;
    NodeIndex::Id id = 3;
    for (int i = 0; i < 1000; ++i) {
        id += i % 7 == 0 ? 1 : (i % 11 == 0 ? 5'000'000'000ull : 17 + i);
        const int32_t x = i % 5 == 0 ? -1'800'000'000 + i : 1'799'999'000 - i * 3;
        const int32_t y = i % 3 == 0 ? 900'000'000 - i : -900'000'000 + i * 7;
        nodes.emplace_back(id, osmium::Location(x, y));
        index.set(id, nodes.back().second);
    }
    index.sort();
    for (size_t k = 0; k < nodes.size(); ++k) {
        const NodeIndex::Id nodeId = nodes[k].first;
        ASSERT_EQ(index.get_noexcept(nodeId), nodes[k].second) << nodeId;
        // The id after it is missing unless it is the next node.
        if (k + 1 == nodes.size() || nodes[k + 1].first != nodeId + 1) {
            EXPECT_FALSE(index.get_noexcept(nodeId + 1).valid()) << nodeId;
        }
    }
    EXPECT_FALSE(index.get_noexcept(1).valid());
    EXPECT_THROW(index.get(1), osmium::not_found);
}

// Nodes out of order (an unsorted .osm file) are found as well; a node
// stored without a location reads back as invalid.
TEST(NodeIndexTest, FindsNodesOutOfOrderAndKeepsInvalidLocations) {
    NodeIndex index;
    index.set(100, osmium::Location(1, 2));
    index.set(200, osmium::Location());
    index.set(50, osmium::Location(5, 6));
    index.set(150, osmium::Location(7, 8));
    index.set(300, osmium::Location(9, 10));
    index.sort();
    EXPECT_EQ(index.get_noexcept(100), osmium::Location(1, 2));
    EXPECT_FALSE(index.get_noexcept(200).valid());
    EXPECT_EQ(index.get_noexcept(50), osmium::Location(5, 6));
    EXPECT_EQ(index.get_noexcept(150), osmium::Location(7, 8));
    EXPECT_EQ(index.get_noexcept(300), osmium::Location(9, 10));
    EXPECT_FALSE(index.get_noexcept(75).valid());
}

}  // namespace
}  // namespace korvel::osm2map
