// The lanes of a maneuver's junction read from the demo card's real map:
// the lane sets at the offset the link carries, the sets the route takes
// and the maneuver as lane-arrow bits.
#include <gtest/gtest.h>

#include "../routing/RoutingFixture.h"
#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "mapdata/LinkList.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "mapdata/RouteSegment.h"
#include "navigation/guidance/JunctionLanes.h"
#include "navigation/routing/TurnCode.h"

namespace korvel::test {
namespace {

// Checks the junction lane lookup from two sides. The first test feeds packed turn words and
// stored arrow codes to the conversions and compares the resulting lane-arrow bits, with no map
// needed. The second walks the nodes of the demo card's map, builds a bare route segment for each
// link it reads and compares what the lookup returns with the link's own attributes.
TEST(JunctionLanes, ManeuverWordsAndArrowCodesAsLaneArrows) {
    using namespace LaneArrowBit;
    struct Case {
        TurnCode turn;
        bool leftHand;
        uint32_t arrows;
    };
    // Both U-turn rows carry direction Left; only the left-hand traffic flag differs, and it alone
    // turns UTurnLeft into UTurnRight. The roundabout row expects 0, as no lane arrow stands for
    // it.
    for (const Case& c : {
             Case{{ManeuverKind::Turn, ManeuverDirection::Left, 0, 0}, false, Left},
             Case{{ManeuverKind::Turn, ManeuverDirection::Left, ManeuverFlags::Slight, 0}, false, SlightLeft},
             Case{{ManeuverKind::Turn, ManeuverDirection::Right, ManeuverFlags::Sharp, 0}, false, SharpRight},
             Case{{ManeuverKind::Exit, ManeuverDirection::Straight, 0, 0}, false, Straight},
             Case{{ManeuverKind::UTurn, ManeuverDirection::Left, 0, 0}, false, UTurnLeft},
             Case{{ManeuverKind::UTurn, ManeuverDirection::Left, 0, 0}, true, UTurnRight},
             Case{{ManeuverKind::Turn, ManeuverDirection::Roundabout, 0, 2}, false, 0},
         }) {
        EXPECT_EQ(JunctionLaneLookup::maneuverArrows(c.turn.pack(), c.leftHand), c.arrows)
            << int(c.turn.kind) << "/" << int(c.turn.direction);
    }
    // One stored code can yield several bits: through-right gives Straight and Right together.
    // Code 15 gives no bits, just like the code for no arrow.
    EXPECT_EQ(laneArrowBits(kLaneArrowThroughRight), Straight | Right);
    EXPECT_EQ(laneArrowBits(kLaneArrowMergeToLeft), SlightLeft);
    EXPECT_EQ(laneArrowBits(kLaneArrowNone), 0u);
    EXPECT_EQ(laneArrowBits(15), 0u);
}

TEST(JunctionLanes, LanesOfTheRealMapsLinksWithTheRouteSetsMarked) {
    ScopedPageCache pageCache;
    AppEnvironment environment;
    environment.setRootFolder(demoCardFolder());
    MapRegistry registry{environment};
    ASSERT_EQ(registry.scanMaps(), 1) << "the demo card's map is missing";
    MapEntry* entry = registry.entry(0);
    ASSERT_NE(entry->junctionLanes, nullptr);

    JunctionLaneLookup lookup;
    EXPECT_EQ(lookup.lookup(nullptr), nullptr);
    size_t found = 0, named = 0, without = 0;
    // Every link gets this same right turn, whatever its junction looks like, so the arrows
    // expected below are Right throughout.
    const uint32_t right = TurnCode{ManeuverKind::Turn, ManeuverDirection::Right, 0, 1}.pack();
    // The limit is tested between nodes only: the links of the node in hand are all finished, so
    // the count may end above 200.
    for (uint32_t node = 0; node < entry->routeGraph->nodeCount() && found < 200; ++node) {
        LinkList links;
        if (!entry->routeGraph->readNode(node, links)) continue;
        for (int i = 0; i < links.count; ++i) {
            RouteSegment segment;
            segment.entry = entry;
            segment.map = entry->mapFile.get();
            segment.link = links.links[size_t(i)].link;
            segment.maneuver = right;
            const std::shared_ptr<const LaneInfo> info = lookup.lookup(&segment);
            // A zero attribute means the link has no lane data, and the lookup must then answer
            // null rather than an empty set list.
            if (entry->roadAttributes->extB(segment.link) == 0) {
                EXPECT_EQ(info, nullptr);
                ++without;
                continue;
            }
            ASSERT_NE(info, nullptr) << "node " << node;
            ASSERT_FALSE(info->sets->empty());
            EXPECT_EQ(info->maneuverFlags, LaneArrowBit::Right);
            bool used = false;
            for (const auto& set : *info->sets) {
                EXPECT_FALSE(set->arrows.empty());
                EXPECT_EQ(set->highlighted, set->usedByRoute);
                used = used || set->usedByRoute;
                // The name resolver may be unset, so it is tested before the call; only ids that
                // yield a non-empty text count.
                for (const auto& record : set->records)
                    for (uint32_t id : record->list(1))
                        if (info->nameOf && !info->nameOf(id).empty()) ++named;
            }
            EXPECT_TRUE(used) << "a set always leads along the maneuver";
            EXPECT_EQ(info->countryCode, entry->mapFile->countries().front());
            ++found;
        }
    }
    // Without these totals the test would pass even if the loop had met no link with lanes, no
    // named road or no link without lanes.
    EXPECT_GT(found, 0u) << "the map carries turn lanes";
    EXPECT_GT(named, 0u) << "road numbers decode to texts";
    EXPECT_GT(without, 0u);
}

}  // namespace
}  // namespace korvel::test
