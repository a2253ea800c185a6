// The road network read from the real extract against figures counted
// independently from the same extract, and the tag rules on their edge cases.
#include "OsmOracle.h"
#include "RoadNetwork.h"

#include <osmium/builder/attr.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm/way.hpp>

#include <gtest/gtest.h>

#include <set>

namespace korvel::osm2map {
namespace {

const RoadNetwork& liechtenstein() {
    static const RoadNetwork network = [] {
        RoadNetwork loaded;
        std::string error;
        EXPECT_TRUE(loaded.load(test::liechtensteinPbf(), error)) << error;
        return loaded;
    }();
    return network;
}

TEST(RoadNetwork, AgreesWithTheExtract) {
    const RoadNetwork& network = liechtenstein();
    const test::OsmOracle& oracle = test::liechtensteinOracle();
    EXPECT_EQ(network.pieces().size(), oracle.roadElements);
    EXPECT_EQ(network.stats().distinctNames, oracle.distinctNames);
    EXPECT_NEAR(network.stats().totalLengthMetres, oracle.totalLengthMetres, oracle.totalLengthMetres * 1e-6);
    EXPECT_EQ(network.places().size(), oracle.places);
    EXPECT_EQ(network.stats().speedCameras, oracle.speedCameras);
    size_t oneway = 0;
    for (const RoadPiece& piece : network.pieces()) {
        oneway += piece.rule.oneway != Oneway::Both ? 1 : 0;
    }
    EXPECT_EQ(oneway, oracle.onewayElements);
    // The extract's own figures: a town and villages, cameras, roundabouts.
    EXPECT_GE(network.places().size(), 15u);
    EXPECT_EQ(network.stats().speedCameras, 7u);
    EXPECT_EQ(network.stats().roundaboutWays, 13u);
    EXPECT_EQ(network.timestamp().substr(0, 10), "2013-08-03");
}

TEST(RoadNetwork, PiecesJoinTwoNodesAlongTheirGeometry) {
    const RoadNetwork& network = liechtenstein();
    std::set<uint32_t> used;
    for (const RoadPiece& piece : network.pieces()) {
        ASSERT_GE(piece.points.size(), 2u);
        ASSERT_NE(piece.fromNode, piece.toNode);
        ASSERT_LT(piece.fromNode, network.nodes().size());
        ASSERT_LT(piece.toNode, network.nodes().size());
        EXPECT_EQ(piece.points.front(), network.nodes()[piece.fromNode].position);
        EXPECT_EQ(piece.points.back(), network.nodes()[piece.toNode].position);
        EXPECT_NE(piece.rule.oneway, Oneway::Backward);  // turned round when read
        used.insert(piece.fromNode);
        used.insert(piece.toNode);
    }
    EXPECT_EQ(used.size(), network.nodes().size());
}

TEST(RoadNetwork, MissingOrBrokenExtractIsReported) {
    RoadNetwork network;
    std::string error;
    EXPECT_FALSE(network.load("/nonexistent/none.osm.pbf", error));
    EXPECT_NE(error.find("none.osm.pbf"), std::string::npos);
}

TEST(OsmRules, Maxspeed) {
    const struct {
        const char* text;
        int kmh;
    } cases[] = {
        {"50", 50},    {"80 km/h", 80}, {"30 mph", 48},    {"CH:urban", 50}, {"AT:rural", 80},
        {"none", 130}, {"walk", 7},     {"60;80", 60},     {"fast", 0},      {"", 0},
        {"-5", 0},     {"50 knots", 0}, {"CH:unknown", 0}, {"9999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseMaxspeed(c.text), c.kmh) << c.text;
    }
}

TEST(OsmRules, RoadsFromTags) {
    using namespace osmium::builder::attr;
    osmium::memory::Buffer buffer(4096, osmium::memory::Buffer::auto_grow::yes);
    const auto tagsOf = [&](std::initializer_list<std::pair<const char*, const char*>> tags) -> const osmium::TagList& {
        const size_t offset = osmium::builder::add_way(buffer, _tags(tags));
        return buffer.get<osmium::Way>(offset).tags();
    };
    EXPECT_FALSE(classifyRoad(tagsOf({{"highway", "footway"}})));
    EXPECT_FALSE(classifyRoad(tagsOf({{"highway", "service"}, {"access", "private"}})));
    EXPECT_TRUE(classifyRoad(tagsOf({{"highway", "service"}, {"access", "private"}, {"motorcar", "yes"}})));
    EXPECT_FALSE(classifyRoad(tagsOf({{"highway", "residential"}, {"area", "yes"}})));

    const auto link = classifyRoad(tagsOf({{"highway", "primary_link"}, {"oneway", "-1"}, {"maxspeed", "40"}}));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->roadClass, RoadClass::Primary);
    EXPECT_TRUE(link->link);
    EXPECT_EQ(link->oneway, Oneway::Backward);
    EXPECT_EQ(link->speedKmh, 40);
    EXPECT_TRUE(link->speedTagged);

    const auto roundabout =
        classifyRoad(tagsOf({{"highway", "tertiary"}, {"junction", "roundabout"}, {"tunnel", "yes"}}));
    ASSERT_TRUE(roundabout);
    EXPECT_TRUE(roundabout->roundabout);
    EXPECT_TRUE(roundabout->tunnel);
    EXPECT_EQ(roundabout->oneway, Oneway::Forward);
    EXPECT_EQ(roundabout->speedKmh, defaultSpeed(RoadClass::Tertiary, false));
    EXPECT_FALSE(roundabout->speedTagged);

    const auto motorway = classifyRoad(tagsOf({{"highway", "motorway"}, {"toll", "yes"}, {"maxspeed", "bogus"}}));
    ASSERT_TRUE(motorway);
    EXPECT_EQ(motorway->oneway, Oneway::Forward);
    EXPECT_TRUE(motorway->toll);
    EXPECT_EQ(motorway->speedKmh, defaultSpeed(RoadClass::Motorway, false));

    const auto camera = classifyPoi(tagsOf({{"highway", "speed_camera"}}));
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->category, kSpeedCameraCategory);
    EXPECT_EQ(classifyPoi(tagsOf({{"shop", "books"}}))->name, std::string("shop"));
    EXPECT_FALSE(classifyPoi(tagsOf({{"amenity", "bench"}})));
    EXPECT_EQ(classifyPlace(tagsOf({{"place", "town"}})), PlaceKind::Town);
    EXPECT_FALSE(classifyPlace(tagsOf({{"place", "locality"}})));
}

}  // namespace
}  // namespace korvel::osm2map
