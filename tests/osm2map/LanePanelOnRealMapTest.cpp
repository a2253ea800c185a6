// The lane assistant panel on lanes read from the converted real map.
#include "ConvertedMap.h"

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "mapdata/LaneInfoList.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/NameTable.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "screens/map/LaneAssistantPanel.h"
#include "ui/text/TextScreen.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvel {
namespace {

TEST(LanePanelOnRealMap, OneLaneSetShowsTheSimplifiedFormWithItsRoadNumber) {
    ScopedPageCache pageCache;
    AppEnvironment environment;
    // The registry looks for maps in a folder below the root, so the root is two steps up from the
    // map file.
    environment.setRootFolder(
        std::filesystem::path(test::liechtensteinMap().path).parent_path().parent_path().string());
    MapRegistry registry{environment};
    ASSERT_EQ(registry.scanMaps(), 1);
    MapEntry* entry = registry.entry(0);
    ASSERT_NE(entry->junctionLanes, nullptr);
    test::TextScreen screen{480, 272};

    size_t shown = 0;
    for (const osm2map::RoadPiece& piece : test::liechtensteinMap().network.pieces()) {
        // Only pieces with a road number on their forward lanes can be compared with the panel's
        // shield.
        if (piece.lanes.forward().refs.empty()) continue;
        LinkList links;
        ASSERT_TRUE(entry->routeGraph->readNode(piece.fromNode, links));
        for (int i = 0; i < links.count; ++i) {
            const LinkEntry& link = links.links[size_t(i)];
            // The node lists all its links, so the far end picks out those that run along this
            // piece. The others get offset 0 and are skipped together with links that carry no
            // lane record.
            const uint32_t offset = link.farNode == piece.toNode ? entry->roadAttributes->extB(link.link) : 0;
            if (offset == 0) continue;
            LaneSetRecords sets;
            ASSERT_EQ(entry->junctionLanes->lookup(offset, sets), 1u);
            // No route is calculated here, so the lane set is marked as part of one by hand.
            sets[0]->usedByRoute = true;
            LaneInfo info;
            // info only points at sets, so both are declared before the panel and stay alive while
            // it shows them.
            info.sets = &sets;
            info.nameOf = [entry](uint32_t id) {
                return laneSignName(*entry->nameTable, entry->mapFile->nameDictionary(), id);
            };
            LaneAssistantPanel panel;
            panel.setLayoutBoxes({4, 4, 300, 120}, {4, 200, 475, 240});
            screen.dialog->addChild(&panel);  // the panel draws with its stack's canvas
            ASSERT_TRUE(panel.setLaneInfo(&info)) << "way " << piece.wayId;
            EXPECT_EQ(panel.mode(), LaneAssistantPanel::kSimplified);
            ASSERT_EQ(panel.columns().size(), 1u);
            // The first road number of the piece has to come through conversion, the lane record
            // and the name table unchanged, and appear both in the column and on the shield.
            EXPECT_EQ(panel.columns()[0].elements[0].text, piece.lanes.forward().refs[0]);
            EXPECT_EQ(panel.shieldText(), piece.lanes.forward().refs[0]);
            ++shown;
        }
    }
    // The loops skip whatever does not fit, so without this count the test would pass on a map
    // with no lanes at all.
    EXPECT_GT(shown, 0u);
}

}  // namespace
}  // namespace korvel
