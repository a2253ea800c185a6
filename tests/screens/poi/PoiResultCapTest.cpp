// The POI list's 40-result cap: which result a full list gives up for a
// newcomer, and that the worst is found again after every replacement.
#include "screens/poi/PoiResultCap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korvel {
namespace {

PoiRecord poi(const std::string& name, uint32_t distance, uint32_t rank = 0, bool favourite = false) {
    PoiRecord record;
    record.type = kResultPoi;
    record.name = name;
    record.distance = distance;
    record.rank = rank;
    record.isFavourite = favourite;
    return record;
}

bool keeps(const PoiResultCap& cap, const std::string& name) {
    const std::vector<PoiRecord> list = cap.sorted();
    return std::any_of(list.begin(), list.end(), [&](const PoiRecord& r) { return r.name == name; });
}

// Forty map POIs at 100 m, 200 m ... 4000 m, all of rank 0.
PoiResultCap fullCap() {
    PoiResultCap cap;
    for (uint32_t i = 1; i <= PoiResultCap::kLimit; ++i) cap.offer(poi("p" + std::to_string(i), i * 100));
    return cap;
}

TEST(PoiResultCapTest, AFullListTradesItsWorstForANearerMapPoiAndDropsATie) {
    struct Case {
        const char* what;
        PoiRecord newcomer;
        bool kept;
        const char* dropped;  // the kept result it replaced, if any
    };
    const Case cases[] = {
        {"nearer map POI", poi("near", 50), true, "p40"},
        {"equally ranked and distant", poi("tie", 4000), false, nullptr},
        {"farther", poi("far", 5000), false, nullptr},
        {"nearer but of a worse rank", poi("ranked", 50, 1), false, nullptr},
        {"favourite farther than all", poi("fav", 9000, 0, true), true, "p40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PoiResultCap cap = fullCap();
        EXPECT_EQ(cap.offer(c.newcomer), c.kept);
        EXPECT_EQ(cap.size(), PoiResultCap::kLimit);
        EXPECT_EQ(keeps(cap, c.newcomer.name), c.kept);
        if (c.dropped != nullptr) {
            EXPECT_FALSE(keeps(cap, c.dropped));
        }
    }
}

TEST(PoiResultCapTest, TheWorstIsTheGreatestRankBeforeTheGreatestDistance) {
    PoiResultCap cap;
    cap.offer(poi("area above", 10, 2));
    for (uint32_t i = 1; i < PoiResultCap::kLimit; ++i) cap.offer(poi("p" + std::to_string(i), i * 100));
    // A nearer POI of rank 0 replaces the rank-2 one, however near that is.
    EXPECT_TRUE(cap.offer(poi("near", 5000)));
    EXPECT_FALSE(keeps(cap, "area above"));
    const std::vector<PoiRecord> sorted = cap.sorted();
    EXPECT_EQ(sorted.front().name, "p1");
    EXPECT_EQ(sorted.back().name, "near");
}

TEST(PoiResultCapTest, AfterAFavouriteEntersTheNextComparisonMeetsTheTrueWorst) {
    PoiResultCap cap = fullCap();
    // The favourite takes the farthest slot (p40); p39 is now the worst.
    EXPECT_TRUE(cap.offer(poi("fav", 150, 0, true)));
    EXPECT_TRUE(cap.offer(poi("mid", 2050)));
    EXPECT_TRUE(keeps(cap, "fav"));
    EXPECT_FALSE(keeps(cap, "p39"));
    EXPECT_EQ(cap.sorted().back().name, "p38");
}

TEST(PoiResultCapTest, KeepsOnlyPoiRecords) {
    PoiResultCap cap;
    PoiGroupRecord group;
    group.type = kResultPoiGroup;
    EXPECT_FALSE(cap.offer(group));
    PoiRecord mislabelled = poi("x", 1);
    mislabelled.type = kResultFavourite;
    EXPECT_FALSE(cap.offer(mislabelled));
    EXPECT_EQ(cap.size(), 0u);
    EXPECT_EQ(cap.worstIndex(), -1);
}

}  // namespace
}  // namespace korvel
