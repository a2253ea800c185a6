/*
 * Converts the Liechtenstein extract into a map file once per process and hands tests the shared
 * result. The first caller loads the network and landmarks, then writes the map through the same
 * builder that tests can request for themselves.
 */
#include "ConvertedMap.h"

#include "MapBuilder.h"
#include "OsmOracle.h"
#include "common/ToolFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvel::test {

osm2map::MapBuilder ConvertedMap::builder() const {
    osm2map::MapBuilder builder;
    builder.setLandmarks(landmarks.sites());
    // The flags the demo card's map carries, so that both are the same map.
    std::map<int, std::vector<uint8_t>> flags;
    std::string error;
    EXPECT_TRUE(tools::readFlagPictures(KORVEL_BINARY_DIR "/demo-flags/li", flags, error)) << error;
    builder.setFlags(std::move(flags));
    return builder;
}

const ConvertedMap& liechtensteinMap() {
    // Declared before the map so that the folder exists when the conversion writes into it and is
    // destroyed only after the map.
    static const TempDir folder;
    static const ConvertedMap map = [] {
        ConvertedMap converted;
        std::string error;
        EXPECT_TRUE(converted.network.load(liechtensteinPbf(), error)) << error;
        EXPECT_TRUE(converted.landmarks.load(liechtensteinPbf(), error)) << error;
        converted.path = folder.file("maps/" + osm2map::mapFileName(osm2map::MapIdentity{}));
        EXPECT_TRUE(converted.builder().write(converted.network, converted.path, error)) << error;
        return converted;
    }();
    return map;
}

}  // namespace korvel::test
