// The length and time codes of links, and the header texts derived from the
// extract.
#include "MapIdentity.h"
#include "RouteTables.h"

#include <gtest/gtest.h>

namespace korvel::osm2map {
namespace {

TEST(RouteTables, CodesStayCloseToTheValue) {
    ASSERT_EQ(lengthTable().size(), static_cast<size_t>(kLengthCodes));
    ASSERT_EQ(timeTable().size(), static_cast<size_t>(kTimeCodes));
    EXPECT_EQ(lengthTable().back(), 65535u);
    for (double metres = 1; metres < 60000; metres *= 1.07) {
        const double coded = lengthTable()[lengthCode(metres)];
        EXPECT_LE(std::abs(coded - metres), std::max(0.5, metres * 0.05)) << metres;
    }
    for (double seconds = 1; seconds < 30000; seconds *= 1.05) {
        const double coded = timeTable()[timeCode(seconds)];
        EXPECT_LE(std::abs(coded - seconds), std::max(0.5, seconds * 0.02)) << seconds;
    }
    EXPECT_EQ(lengthCode(0), 0);
    EXPECT_EQ(lengthCode(-3), 0);
    EXPECT_EQ(lengthCode(1e9), kLengthCodes - 1);
    EXPECT_EQ(timeCode(1e9), kTimeCodes - 1);
    EXPECT_TRUE(std::is_sorted(lengthTable().begin(), lengthTable().end()));
}

TEST(MapIdentity, FileNameAndReleaseText) {
    EXPECT_EQ(mapFileName(MapIdentity{}), "LIE_OSM.map");
    EXPECT_EQ(releaseText("2013-08-03T19:00:02Z"), "20130803 19:00:02");
    EXPECT_EQ(releaseText(""), "19700101 00:00:00");
    EXPECT_EQ(releaseText("garbage"), "19700101 00:00:00");
    EXPECT_EQ(packageCode(MapIdentity{}, "20130803 19:00:02"), "ZQ-EUR-LIE-OSM-2013.08");
}

}  // namespace
}  // namespace korvel::osm2map
