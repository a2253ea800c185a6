// Lane data from the extract's lane tags: how the tags become lanes and
// signposts, and that the converted map's links lead to them.
#include "ConvertedMap.h"
#include "JunctionLanes.h"

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "mapdata/LaneInfoList.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/NameTable.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace korvel {
namespace {

using namespace osm2map;

// Follows lane data from the extract's tags into the converted map. The first tests feed tags
// straight to laneArrow and readWayLanes and compare the arrows, road numbers and destinations
// that come out. The last one opens the real map through the registry and goes from a road piece
// to its link, from the link's attribute to a lane set, and from there back to arrows and road
// numbers, which must equal those the network holds for the piece.
TEST(JunctionLaneTags, TurnValuesGiveArrowCodes) {
    // One lane can carry several turns, split by semicolons. Through with a side gives a combined
    // code, where a slight right counts as right; left with right comes out as plain left, and an
    // unknown word gives no arrow, just like an empty value.
    const std::pair<const char*, uint8_t> cases[] = {
        {"", kLaneArrowNone},
        {"none", kLaneArrowNone},
        {"through", kLaneArrowThrough},
        {"left", kLaneArrowLeft},
        {"slight_right", kLaneArrowSlightRight},
        {"reverse", kLaneArrowReverse},
        {"left;through", kLaneArrowThroughLeft},
        {"through;slight_right", kLaneArrowThroughRight},
        {"left;right", kLaneArrowLeft},
        {"unknown", kLaneArrowNone},
    };
    for (const auto& [turns, code] : cases) EXPECT_EQ(laneArrow(turns), code) << turns;
}

TEST(JunctionLaneTags, DirectionsFollowTheTags) {
    using Tags = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        Tags tags;
        Oneway oneway;
        // One arrow code per lane in tag order, so the length is also the lane count, and an empty
        // list means that the direction has no lane data.
        std::vector<uint8_t> forward, backward;
        std::vector<std::string> forwardRefs, forwardDestinations;
    };
    // A plain lane count yields lanes without arrows. On a road open both ways it is split: 4
    // gives two lanes to each direction, while 1 gives none to either.
    const Case cases[] = {
        {"one-way turn lanes with signs",
         {{"turn:lanes", "left|through|through;right"}, {"destination", "Vaduz;Schaan"}, {"ref", "28"}},
         Oneway::Forward,
         {kLaneArrowLeft, kLaneArrowThrough, kLaneArrowThroughRight},
         {},
         {"28"},
         {"Vaduz", "Schaan"}},
        {"destination:ref before ref",
         {{"lanes", "2"}, {"destination:ref", "A 13"}, {"ref", "28"}},
         Oneway::Forward,
         {kLaneArrowNone, kLaneArrowNone},
         {},
         {"A 13"},
         {}},
        {"oneway=-1 keeps the lanes for the way's backward direction",
         {{"turn:lanes", "left|right"}},
         Oneway::Backward,
         {},
         {kLaneArrowLeft, kLaneArrowRight},
         {},
         {}},
        {"both ways, per direction",
         {{"turn:lanes:forward", "through|right"}, {"turn:lanes:backward", "left"}, {"destination:forward", "Buchs"}},
         Oneway::Both,
         {kLaneArrowThrough, kLaneArrowRight},
         {kLaneArrowLeft},
         {},
         {"Buchs"}},
        {"both ways, a plain count shared out",
         {{"lanes", "4"}, {"ref", "16"}},
         Oneway::Both,
         {kLaneArrowNone, kLaneArrowNone},
         {kLaneArrowNone, kLaneArrowNone},
         {"16"},
         {}},
        {"both ways, an odd count of one", {{"lanes", "1"}}, Oneway::Both, {}, {}, {}, {}},
        {"a count that is no number", {{"lanes", "many"}}, Oneway::Forward, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const WayLanes lanes = readWayLanes(
            [&c](const char* key) {
                const auto at = c.tags.find(key);
                // A null pointer says that the way lacks the tag. The text returned otherwise
                // belongs to the case's own map, which outlives the call.
                return at == c.tags.end() ? nullptr : at->second.c_str();
            },
            c.oneway);
        EXPECT_EQ(lanes.forward.arrows, c.forward) << c.what;
        EXPECT_EQ(lanes.backward.arrows, c.backward) << c.what;
        // Road numbers and destinations are compared for the forward direction; the backward one
        // is checked by its arrows alone.
        EXPECT_EQ(lanes.forward.refs, c.forwardRefs) << c.what;
        EXPECT_EQ(lanes.forward.destinations, c.forwardDestinations) << c.what;
    }
}

TEST(JunctionLaneTags, MoreThanFifteenLanesAreCut) {
    std::string turns = "left";
    // One left lane and twenty through lanes make 21, of which 15 remain.
    for (int i = 0; i < 20; ++i) turns += "|through";
    // Answers for turn:lanes alone, so neither a lane count nor signs play a part. The key is
    // turned into a string to compare its characters and not its address.
    const WayLanes lanes = readWayLanes(
        [&](const char* key) { return std::string(key) == "turn:lanes" ? turns.c_str() : nullptr; }, Oneway::Forward);
    EXPECT_EQ(lanes.forward.arrows.size(), 15u);
}

// The real map: every road direction that has lanes leads to lane data whose
// arrows and road numbers are those of its way.
TEST(JunctionLanesOfTheRealMap, LinksLeadToTheirWaysLanes) {
    // Declared first so that it is destroyed last, after the registry that has the map open.
    ScopedPageCache pageCache;
    AppEnvironment environment;
    environment.setRootFolder(
        std::filesystem::path(test::liechtensteinMap().path).parent_path().parent_path().string());
    MapRegistry registry{environment};
    ASSERT_EQ(registry.scanMaps(), 1);
    MapEntry* entry = registry.entry(0);
    ASSERT_NE(entry->junctionLanes, nullptr);
    ASSERT_NE(entry->nameTable, nullptr);
    const auto& network = test::liechtensteinMap().network;

    size_t checked = 0;
    size_t withRoadNumber = 0;
    for (const RoadPiece& piece : network.pieces()) {
        // The piece is checked in its forward direction, from fromNode to toNode; pieces without
        // lanes that way are passed over.
        if (piece.lanes.forward().arrows.empty()) continue;
        LinkList links;
        ASSERT_TRUE(entry->routeGraph->readNode(piece.fromNode, links));
        uint32_t offset = 0;
        // Two nodes can be joined by more than one link, so the search goes on past a matching
        // link whose attribute is 0, which stands for no lane data, and stops at the first one
        // that has an offset.
        for (int i = 0; i < links.count && offset == 0; ++i) {
            const LinkEntry& link = links.links[size_t(i)];
            if (link.farNode == piece.toNode) offset = entry->roadAttributes->extB(link.link);
        }
        ASSERT_NE(offset, 0u) << "way " << piece.wayId;
        LaneSetRecords sets;
        // Exactly one lane set is expected, which also makes sets[0] below valid.
        ASSERT_EQ(entry->junctionLanes->lookup(offset, sets), 1u) << entry->junctionLanes->lastError();
        EXPECT_EQ(sets[0]->arrows, piece.lanes.forward().arrows) << "way " << piece.wayId;
        std::vector<std::string> refs;
        for (const auto& record : sets[0]->records) {
            // Shield records carry the road numbers; the other kinds are skipped, so destinations
            // are not compared here.
            if (record->kind != kSignShield) continue;
            // Must hold before the first element is read on the next line.
            ASSERT_EQ(record->list(1).size(), 1u);
            // The record holds a reference to the name, not its text; the name table and the
            // file's dictionary turn it into the string to compare.
            refs.push_back(laneSignName(*entry->nameTable, entry->mapFile->nameDictionary(), record->list(1)[0]));
        }
        EXPECT_EQ(refs, piece.lanes.forward().refs) << "way " << piece.wayId;
        withRoadNumber += refs.empty() ? 0 : 1;
        ++checked;
    }
    // The 2013 extract tags lane counts and road numbers but no turn arrows.
    EXPECT_GT(checked, 10u);
    // Two empty lists of road numbers are equal as well, so this makes sure that real numbers were
    // compared at least once.
    EXPECT_GT(withRoadNumber, 0u);
}

}  // namespace
}  // namespace korvel
