// Landmarks read from the Liechtenstein extract, and their heights.
#include "LandmarkSites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korvel::osm2map {
namespace {

// KORVEL_SOURCE_DIR is wrapped in std::string so that the path can be joined with +.
const std::string kExtract = std::string(KORVEL_SOURCE_DIR) + "/data/osm/liechtenstein-2013-08-03.osm.pbf";

TEST(LandmarkSitesTest, HeightTags) {
    // A height is a positive number, bare or followed by "m" with or without a space. Everything
    // else reads as 0: "12 ft" is refused rather than converted, and "400" is refused although it
    // is a plain number.
    const std::pair<const char*, double> cases[] = {{"12", 12},   {"12.5 m", 12.5}, {"12 m", 12}, {"12m", 12},
                                                    {"12 ft", 0}, {"high", 0},      {"-3", 0},    {"0", 0},
                                                    {"400", 0},   {"", 0},          {nullptr, 0}};
    // A null char pointer must not be streamed into the failure message, so the null case prints
    // the word instead.
    for (const auto& [text, metres] : cases) EXPECT_DOUBLE_EQ(parseMetres(text), metres) << (text ? text : "null");
}

TEST(LandmarkSitesTest, ChurchesAndCastlesOfTheExtract) {
    LandmarkSites sites;
    std::string error;
    ASSERT_TRUE(sites.load(kExtract, error)) << error;
    auto named = [&](const std::string& name) {
        auto it = std::find_if(sites.sites().begin(), sites.sites().end(),
                               [&](const LandmarkSite& s) { return s.name == name; });
        // The pointer leads into the list that sites holds, so it is good only as long as sites
        // lives and is not loaded again.
        return it == sites.sites().end() ? nullptr : &*it;
    };
    const LandmarkSite* cathedral = named("Sankt Florin");
    ASSERT_NE(cathedral, nullptr);
    EXPECT_EQ(cathedral->kind, LandmarkSite::Kind::Church);
    EXPECT_GT(cathedral->roofMetres, 0);
    // Vaduz castle is a multipolygon relation in the extract.
    const LandmarkSite* castle = named("Schloss Vaduz");
    ASSERT_NE(castle, nullptr);
    EXPECT_EQ(castle->kind, LandmarkSite::Kind::Castle);
    EXPECT_GT(castle->outline.size(), 10u);
    for (const LandmarkSite& site : sites.sites()) {
        ASSERT_GE(site.outline.size(), 3u) << site.osmId;
        // Outlines are stored open: the first corner is not repeated at the end.
        EXPECT_NE(site.outline.front(), site.outline.back()) << site.osmId;
        int64_t area = 0;
        // Twice the signed area by the shoelace formula. j trails i and starts at the last corner,
        // which brings in the closing edge. The corners (0,0), (1,0), (1,1) add up to 1, and the
        // same corners in reverse order to -1.
        for (size_t i = 0, j = site.outline.size() - 1; i < site.outline.size(); j = i++)
            area += int64_t{site.outline[j].x} * site.outline[i].y - int64_t{site.outline[i].x} * site.outline[j].y;
        EXPECT_GT(area, 0) << site.osmId << " runs counter-clockwise";
        EXPECT_GT(site.wallMetres, 0) << site.osmId;
    }
}

TEST(LandmarkSitesTest, AnUnreadableExtractIsAnError) {
    LandmarkSites sites;
    std::string error;
    EXPECT_FALSE(sites.load("/nonexistent/extract.osm.pbf", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace korvel::osm2map
