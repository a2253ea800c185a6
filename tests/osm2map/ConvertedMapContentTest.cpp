// What went into the converted Liechtenstein map comes out through the map
// readers: road elements, street names and lengths as counted from the
// extract, the nearest road at real street positions, a consistent routing
// graph, settlements and points of interest.
#include "ConvertedMap.h"
#include "OsmOracle.h"

#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/AttributeAccessor.h"
#include "mapdata/ElementReader.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadGraphSection.h"

#include <osmium/geom/haversine.hpp>

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>

namespace korvel {
namespace {

// Top bit of a link id, set when the link runs against the point order of its element. The
// remaining 31 bits are the file offset of that element.
constexpr uint32_t kDirectionBit = 0x80000000u;

// Opens the shared converted map afresh for each test and walks its detail grid cell by cell. A
// fatal assertion in SetUp keeps the test body from running, so tests can use the map and graph
// without checking them again.
class ConvertedMapContent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.open(test::liechtensteinMap().path)) << map.lastError();
        std::string error;
        ASSERT_TRUE(openRoadGraph(map, road, error)) << error;
        graph = road.graph.get();
    }

    // Calls visit(reader) with the reader at the body of every entry of
    // `kind` in the detail grid.
    template <typename Visit>
    void forEachEntry(uint32_t kind, Visit visit) {
        const GridDescriptor& grid = map.detailGrid();
        for (uint32_t row = 0; row < grid.rows; ++row) {
            for (uint32_t column = 0; column < grid.columns; ++column) {
                ElementReader reader(map, 0);
                // Cells that hold no data or no entry of this kind are passed over, so visitors
                // only ever see a reader placed inside an entry.
                if (map.queryGridCell(grid, reader, column, row) && reader.findEntry(kind)) {
                    visit(reader);
                }
            }
        }
    }

    // Offsets of every road element of the detail grid.
    std::vector<uint32_t> roadElements() {
        std::vector<uint32_t> offsets;
        for (uint32_t roadClass = 0; roadClass < 10; ++roadClass) {
            forEachEntry(roadEntryKind(roadClass), [&](ElementReader& reader) {
                // Elements lie back to back without a count, so the end of the entry is the only
                // stop. Header and points must both be read, even though they are discarded,
                // because that is what moves the reader to the next element.
                while (reader.tell() < reader.entryEnd) {
                    // Taken before the header is read: the start of the element is the key that
                    // name, polyline and graph lookups use.
                    offsets.push_back(reader.fileOffset());
                    ElementHeader header;
                    PointBuffer points;
                    ASSERT_TRUE(reader.readElementHeader(header));
                    ASSERT_TRUE(reader.readPoints(header.pointCount, map.elementOrigin(), points));
                }
            });
        }
        return offsets;
    }

    // Members are destroyed in reverse order, so the page cache is set up before the map and
    // outlives it.
    ScopedPageCache pageCache;
    MapFile map;
    MapRoadGraph road;
    // Borrowed from road, which owns the graph; null until SetUp succeeds.
    RoadGraphSection* graph = nullptr;
};

// Turns map units back into degrees, x as longitude and y as latitude, which is the order osmium
// expects.
osmium::Location locationOf(MapPoint point) {
    return osmium::Location(static_cast<double>(point.x) / kUnitsPerDegree,
                            static_cast<double>(point.y) / kUnitsPerDegree);
}

TEST_F(ConvertedMapContent, RoadElementsNamesAndLengthsAgreeWithTheExtract) {
    const test::OsmOracle& oracle = test::liechtensteinOracle();
    const std::vector<uint32_t> offsets = roadElements();
    EXPECT_EQ(offsets.size(), oracle.roadElements);
    // The total alone could hide one element listed twice and another missing, so the offsets must
    // also be distinct.
    EXPECT_EQ(std::set<uint32_t>(offsets.begin(), offsets.end()).size(), offsets.size());

    std::set<std::string> names;
    double metres = 0;
    for (const uint32_t offset : offsets) {
        std::string name;
        const int status = map.decodeName(offset, name, MapFile::NameMode::FirstPart, nullptr, nullptr, false);
        ASSERT_NE(status, MapFile::kNameError) << offset;
        if (!name.empty()) {
            names.insert(name);
        }
        PointBuffer points;
        map.readElementPolyline(offset, points);
        ASSERT_GE(points.size(), 2u);
        // Sums the great-circle length of each segment; starting at 1 pairs every point with the
        // one before it.
        for (size_t i = 1; i < points.size(); ++i) {
            metres += osmium::geom::haversine::distance(locationOf(points[i - 1]), locationOf(points[i]));
        }
    }
    EXPECT_EQ(names.size(), oracle.distinctNames);
    // The name table gives abbreviated words their full form on request.
    const auto abbreviated = std::find_if(offsets.begin(), offsets.end(), [&](uint32_t offset) {
        std::string name;
        map.decodeName(offset, name, MapFile::NameMode::FirstPart, nullptr, nullptr, false);
        return name == "Franz-Josef-Oehri-Str.";
    });
    ASSERT_NE(abbreviated, offsets.end());
    std::string full;
    map.decodeName(*abbreviated, full, MapFile::NameMode::FirstPart, nullptr, nullptr, true);
    EXPECT_EQ(full, "Franz-Josef-Oehri-Strasse");
    // The tolerance is relative: for a total of 500000 m, a difference of up to 5000 m would pass.
    EXPECT_NEAR(metres, oracle.totalLengthMetres, oracle.totalLengthMetres * 0.01);
}

TEST_F(ConvertedMapContent, NearestRoadAtRealStreetsNamesTheStreet) {
    const test::OsmOracle& oracle = test::liechtensteinOracle();
    ASSERT_GE(oracle.streetSamples.size(), 5u);
    for (const test::StreetSample& sample : oracle.streetSamples) {
        NearRoadHit hits[4];
        const int count =
            map.queryElementsNear(degreesToUnitsD(sample.lon), degreesToUnitsD(sample.lat), 300, hits, 4, 0);
        // Must be fatal, since with no hits the minimum below would point at an entry that was
        // never filled.
        ASSERT_GT(count, 0) << sample.name;
        // The closest hit is picked here, so the test does not depend on the order in which hits
        // are returned.
        const NearRoadHit* best = std::min_element(hits, hits + count, [](const NearRoadHit& a, const NearRoadHit& b) {
            return a.squaredDistance < b.squaredDistance;
        });
        EXPECT_LT(best->squaredDistance, 100u) << sample.name;  // within 2 m
        std::string name;
        map.decodeName(best->offset, name, MapFile::NameMode::FirstPart, nullptr, nullptr, false);
        EXPECT_EQ(name, sample.name);
    }
}

TEST_F(ConvertedMapContent, RoutingGraphIsConsistent) {
    const osm2map::RoadNetwork& network = test::liechtensteinMap().network;
    ASSERT_EQ(graph->nodeCount(), network.nodes().size());
    const RoadAttributes& attributes = *road.codec.attributes;

    // A union-find forest over the nodes: each node starts as its own root, and every link read
    // below merges the trees of its two ends.
    std::vector<uint32_t> component(graph->nodeCount());
    std::iota(component.begin(), component.end(), 0);
    const auto root = [&](uint32_t n) {
        while (component[n] != n) {
            // Shortens the path while climbing by pointing each visited node at its grandparent.
            // With 5 -> 3 -> 1, looking up 5 stores 1 as its parent and moves straight to 1, which
            // is its own parent and ends the loop.
            n = component[n] = component[component[n]];
        }
        return n;
    };
    // Per element: its two links, the passable directions each one has.
    std::map<uint32_t, std::vector<uint32_t>> accessOfElement;
    for (uint32_t n = 0; n < graph->nodeCount(); ++n) {
        LinkList node;
        ASSERT_TRUE(graph->readNode(n, node)) << n << ": " << graph->lastError();
        ASSERT_GT(node.count, 0) << n;
        for (int i = 0; i < node.count; ++i) {
            const LinkEntry& link = node.links[i];
            ASSERT_LT(link.farNode, graph->nodeCount());
            const uint32_t element = link.link.linkId & ~kDirectionBit;
            PointBuffer points;
            const uint32_t firstNode = map.readElementPolyline(element, points);
            ASSERT_GE(points.size(), 2u);
            // A link leaves its node at one end of its element and reaches
            // the far node at the other.
            const bool backward = (link.link.linkId & kDirectionBit) != 0;
            // The element names the node at its first point. A forward link starts there, so that
            // node is n; a backward link ends there, so it is the far node. This relies on graph
            // nodes and network nodes sharing the same numbering.
            EXPECT_EQ(firstNode, backward ? link.farNode : n);
            EXPECT_EQ(backward ? points.back() : points.front(), network.nodes()[n].position);
            EXPECT_EQ(backward ? points.front() : points.back(), network.nodes()[link.farNode].position);
            accessOfElement[element].push_back(attributes.pairCode(link.link));
            // Joined whatever the access code says, so one-way roads connect their ends too and
            // the components ignore driving direction.
            component[root(n)] = root(link.farNode);
        }
    }
    EXPECT_EQ(accessOfElement.size(), network.pieces().size());
    size_t oneway = 0;
    for (const auto& [element, access] : accessOfElement) {
        // An element is met once from each end, so any other number means a link is missing or
        // repeated.
        ASSERT_EQ(access.size(), 2u) << element;
        ElementHeader header;
        ASSERT_TRUE(map.readElement(element, header, nullptr));
        // The low bit of each code tells whether that link may be driven. Codes ending in 1 and 0
        // add up to 1, a road open in one direction.
        const int passable = (access[0] & 1) + (access[1] & 1);
        // Direction 3 is the two-way case; every other value is counted as one-way.
        if (header.direction == 3) {
            EXPECT_EQ(passable, 2) << element;
        } else {
            EXPECT_EQ(passable, 1) << element;  // one-way: one direction only
            ++oneway;
        }
    }
    EXPECT_EQ(oneway, test::liechtensteinOracle().onewayElements);

    std::map<uint32_t, size_t> sizes;
    for (uint32_t n = 0; n < graph->nodeCount(); ++n) {
        // Nodes with the same root belong to one component, so each counter ends up as the size of
        // that component.
        ++sizes[root(n)];
    }
    size_t largest = 0;
    for (const auto& [rootNode, size] : sizes) {
        largest = std::max(largest, size);
    }
    // At least 95 percent of the nodes must hang together, compared without division: of 1000
    // nodes, the largest component needs 950.
    EXPECT_GE(largest * 100, graph->nodeCount() * 95u);
}

TEST_F(ConvertedMapContent, SettlementsAndPointsOfInterestLieInTheirCells) {
    std::set<std::string> places;
    forEachEntry(kPlaceEntry, [&](ElementReader& reader) {
        while (reader.tell() < reader.entryEnd) {
            const uint32_t offset = reader.fileOffset();
            std::string name;
            uint32_t main = 0;
            EXPECT_LE(map.readNameRecord(offset, name, main), 3);
            places.insert(name);
            // The record starts with its size above four low bits, so a value of 82 means 5 more
            // bytes. The size is read before the skip begins, which therefore counts from just
            // behind it.
            reader.skip(reader.readMbUint32() >> 4);
        }
    });
    std::set<std::string> expected;
    for (const osm2map::Place& place : test::liechtensteinMap().network.places()) {
        expected.insert(place.name);
    }
    // Compared as sets, so settlements that share a name count once on both sides.
    EXPECT_EQ(places, expected);
    EXPECT_EQ(places.count("Vaduz"), 1u);

    std::map<uint32_t, size_t> perCategory;
    size_t named = 0;
    std::set<int32_t> landmarkIds;
    forEachEntry(kPoiEntry, [&](ElementReader& reader) {
        // Carries over from one record to the next within an entry and starts false, so the first
        // record of every entry states its category.
        bool sameCategory = false;
        uint32_t category = 0;
        while (reader.tell() < reader.entryEnd) {
            if (!sameCategory) {
                category = reader.readMbUint32();
            }
            const int32_t x = reader.readMbInt32();
            const int32_t y = reader.readMbInt32();
            // The sign selects the record type: negative holds a landmark id, otherwise it is a
            // name offset shifted left by one with the category flag in the low bit.
            int32_t value = reader.readMbInt32();
            if (value < 0) {
                // A landmark: its id, then the box of its outline around it.
                EXPECT_TRUE(landmarkIds.insert(-value).second);
                int32_t box[4];
                for (int32_t& b : box) b = reader.readMbInt32();
                EXPECT_TRUE(box[0] <= x && x <= box[2] && box[1] <= y && y <= box[3]);
                // Landmarks carry the category flag in a further value behind the box. It has to
                // be read here, or the next record would be decoded from the wrong position.
                value = reader.readMbInt32();
                sameCategory = (value & 1) != 0;
                // Landmarks stay out of the category and name counts, which are compared with the
                // network's points of interest alone.
                continue;
            }
            sameCategory = (value & 1) != 0;
            ++perCategory[category];
            std::string name;
            uint32_t main = 0;
            // A value of 2001 means name offset 1000 and the same category for the next record.
            // Offset 0 stands for no name, and a negative result from the name lookup is not
            // counted.
            if (value >> 1 != 0 && map.readNameRecord(static_cast<uint32_t>(value >> 1), name, main) >= 0) {
                named += name.empty() ? 0 : 1;
            }
        }
    });
    size_t expectedNamed = 0;
    std::map<uint32_t, size_t> expectedPerCategory;
    for (const osm2map::Poi& poi : test::liechtensteinMap().network.pois()) {
        ++expectedPerCategory[poi.category.category];
        expectedNamed += poi.name.empty() ? 0 : 1;
    }
    EXPECT_EQ(perCategory, expectedPerCategory);
    EXPECT_EQ(named, expectedNamed);
    // Comes after the comparison of the two maps, because indexing a missing category would add it
    // with a count of 0.
    EXPECT_EQ(perCategory[osm2map::kSpeedCameraCategory], 7u);
    // Every landmark once, numbered from 1.
    const size_t landmarks = test::liechtensteinMap().landmarks.sites().size();
    ASSERT_GE(landmarks, 15u);
    // The ids are distinct, so having as many as there are sites, with 1 the lowest and that
    // number the highest, leaves no room for gaps.
    EXPECT_EQ(landmarkIds.size(), landmarks);
    EXPECT_EQ(*landmarkIds.begin(), 1);
    EXPECT_EQ(*landmarkIds.rbegin(), int32_t(landmarks));
}

}  // namespace
}  // namespace korvel
