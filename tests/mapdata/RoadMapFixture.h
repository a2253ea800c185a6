// Small routable maps written with the map writer for the tests of the map
// content readers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datafile/PageCache.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"
#include "mapdata/AttributeAccessor.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadGraphSection.h"
#include "support/TempDir.h"

namespace korvel::test {

class RoadMapTest : public ::testing::Test {
protected:
    // Writes `content` as a map of the given version and opens it.
    void open(mapwriter::MapContentWriter& content, uint16_t major = 2, uint16_t minor = 18,
              mapwriter::GridLayout layout = {}) {
        mapwriter::MapWriter writer;
        writer.header().versionMajor = major;
        writer.header().versionMinor = minor;
        writer.header().description = "Roads";
        writer.header().countries = {423};
        ASSERT_TRUE(content.writeTo(writer, layout)) << content.error();
        std::string error;
        const std::string path = dir.file("map" + std::to_string(++maps) + ".map");
        ASSERT_TRUE(writer.finish(path, &error)) << error;
        map = std::make_unique<MapFile>();
        ASSERT_TRUE(map->open(path)) << map->lastError();
        ASSERT_TRUE(openRoadGraph(*map, roadGraph, error)) << error;
        graph = roadGraph.graph.get();
    }

    void TearDown() override {
        roadGraph = {};
        map.reset();
    }

    ScopedPageCache pageCache;
    TempDir dir;
    int maps = 0;
    std::unique_ptr<MapFile> map;
    MapRoadGraph roadGraph;
    RoadGraphSection* graph = nullptr;
};

}  // namespace korvel::test
