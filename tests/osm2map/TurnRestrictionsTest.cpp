// The turn restrictions of the extract as the converted map carries them:
// restriction codes on the links at the via node.
#include "ConvertedMap.h"

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace korvel {
namespace {

// The extract's two restrictions with a via node (relation, kind, from way,
// via node, to way). The from way of 113 is no drivable road, so the map
// cannot carry that one.
struct Expected {
    int64_t relation;
    bool only;
    int64_t fromWay;
    int64_t viaNode;
    int64_t toWay;
    bool applies;
};
constexpr Expected kRestrictions[] = {{106, false, 5463, 53527, 104, true}, {113, true, 11965, 1666, 308, false}};

class TurnRestrictions : public ::testing::Test {
protected:
    void SetUp() override {
        environment.setRootFolder(
            std::filesystem::path(test::liechtensteinMap().path).parent_path().parent_path().string());
        ASSERT_EQ(registry.scanMaps(), 1);
        entry = registry.entry(0);
    }

    const osm2map::RoadNetwork& network() const { return test::liechtensteinMap().network; }

    uint32_t nodeOf(int64_t osmId) const {
        const auto& nodes = network().nodes();
        const auto at = std::find_if(nodes.begin(), nodes.end(), [&](const auto& n) { return n.osmId == osmId; });
        EXPECT_NE(at, nodes.end()) << osmId;
        return static_cast<uint32_t>(at - nodes.begin());
    }

    // The index at `node` of the link that runs along `way`, found through
    // the node at its far end.
    int linkOfWay(const LinkList& links, uint32_t node, int64_t way) const {
        for (const osm2map::RoadPiece& piece : network().pieces()) {
            if (piece.wayId != way || (piece.fromNode != node && piece.toNode != node)) continue;
            const uint32_t far = piece.fromNode == node ? piece.toNode : piece.fromNode;
            for (int i = 0; i < links.count; ++i)
                if (links.links[static_cast<size_t>(i)].farNode == far) return i;
        }
        return -1;
    }

    bool carries(const LinkRecord& link, uint32_t code) const {
        const RoadAttributes& a = *entry->roadAttributes;
        for (uint32_t i = 0; i < a.restrictionCount(link); ++i)
            if (a.restrictionCode(link, i) == code) return true;
        return false;
    }

    ScopedPageCache pageCache;
    AppEnvironment environment;
    MapRegistry registry{environment};
    MapEntry* entry = nullptr;
};

TEST_F(TurnRestrictions, ReadFromTheExtract) {
    const auto& read = network().restrictions();
    ASSERT_EQ(read.size(), std::size(kRestrictions));
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].relationId, kRestrictions[i].relation);
        EXPECT_EQ(read[i].only, kRestrictions[i].only);
        EXPECT_EQ(read[i].fromWay, kRestrictions[i].fromWay);
        EXPECT_EQ(read[i].viaNode, kRestrictions[i].viaNode);
        EXPECT_EQ(read[i].toWay, kRestrictions[i].toWay);
    }
}

TEST_F(TurnRestrictions, LinksAtTheViaNodeCarryTheirCodes) {
    for (const Expected& r : kRestrictions) {
        const uint32_t via = nodeOf(r.viaNode);
        LinkList links;
        ASSERT_TRUE(entry->routeGraph->readNode(via, links)) << r.relation;
        const int from = linkOfWay(links, via, r.fromWay);
        const int to = linkOfWay(links, via, r.toWay);
        if (!r.applies) {
            EXPECT_EQ(from, -1);
            for (int i = 0; i < links.count; ++i)
                EXPECT_EQ(entry->roadAttributes->restrictionCount(links.links[static_cast<size_t>(i)].link), 0u);
            continue;
        }
        ASSERT_GE(from, 0) << r.relation;
        ASSERT_GE(to, 0) << r.relation;
        const uint32_t code = static_cast<uint32_t>(from) | 0xF0;
        for (int i = 0; i < links.count; ++i) {
            // no_*: only the to link is forbidden; only_*: every other one.
            const bool forbidden = r.only ? i != to : i == to;
            EXPECT_EQ(carries(links.links[static_cast<size_t>(i)].link, code), forbidden)
                << "relation " << r.relation << " link " << i;
        }
    }
}

}  // namespace
}  // namespace korvel
