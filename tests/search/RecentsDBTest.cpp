/*
 * Tests a list of recent destinations kept in the recents table of the user database. add()
 * inserts a destination, refreshes the row of the same point or, at twenty rows, overwrites the
 * oldest; the queries then read rows back by map, country and release. The fixture hands in the
 * clock, so a test orders its rows by setting now between adds. Map names are given with paths and
 * capitals but stored as bare names in small letters, and the queries find them by either kind of
 * name.
 */
#include "search/RecentsDB.h"

#include "storage/DBManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvel {
namespace {

class RecentsDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        bool created = false;
        ASSERT_EQ(db.open(dir.file("userdb"), created), 0);
        RecentsDB::Options options;
        // Reads the member at each call, so a test moves time by assigning now. The lambda needs
        // the fixture's member to outlive recents, which is declared last and goes first.
        options.now = [this] { return now; };
        options.groupIdByName = [](std::string_view name) -> std::optional<uint32_t> {
            if (name == "weather") return 7;
            if (name == "traffic") return 8;
            return std::nullopt;
        };
        recents = std::make_unique<RecentsDB>(&db, options);
    }

    static RecentDestination destination(int32_t type, uint32_t id, std::string text) {
        RecentDestination d;
        d.type = type;
        d.id = id;
        // The id shifts only x, so different ids are different points, and equal ids with equal
        // text are the same one.
        d.x = 5738000 + static_cast<int32_t>(id);
        d.y = 28327000;
        d.text = std::move(text);
        d.mapName = "/card/Korvel/maps/LIE_OSM.map";
        d.countryCode = 123;
        d.areaId = 4;
        d.settlementId = 9;
        return d;
    }

    int rows(const char* condition = nullptr) {
        int n = -1;
        db.count("recents", condition, n);
        return n;
    }

    test::TempDir dir;
    DBManager db;
    int64_t now = 1000;
    std::unique_ptr<RecentsDB> recents;
};

TEST_F(RecentsDBTest, CreatesTheTableAndReadsAnEmptyOne) {
    EXPECT_TRUE(recents->tableExists());
    int32_t x = 0, y = 0;
    EXPECT_FALSE(recents->lastPosition(x, y));
    EXPECT_EQ(x, 0x7fffffff);
    EXPECT_EQ(y, 0x7fffffff);
    EXPECT_EQ(recents->stateCodes(123, "LIE_OSM.map", ""), kNoState);
    EXPECT_EQ(recents->houseNumbers(123, "LIE_OSM.map", "", 1), 0);
}

// Twenty rows at most; the 21st replaces exactly one of the oldest rows,
// the one inserted first among those sharing the oldest date.
TEST_F(RecentsDBTest, CapReplacesOneOldestRowAmongTiedDates) {
    for (uint32_t i = 0; i < 20; ++i) {
        // Rows 0 to 2 share date 500, the others have 1003 to 1019. The new row takes the place of
        // poi 0, while poi 1 and poi 2, just as old, remain.
        now = i < 3 ? 500 : 1000 + i;  // three rows share the oldest date
        ASSERT_EQ(recents->add(destination(kRecentPoi, i, "poi " + std::to_string(i))), 0);
    }
    now = 5000;
    RecentDestination newest = destination(kRecentPoi, 99, "newest");
    ASSERT_EQ(recents->add(newest), 0);
    EXPECT_EQ(rows(), 20);
    EXPECT_EQ(rows("text='poi 0'"), 0);
    EXPECT_EQ(rows("text='poi 1'"), 1);
    EXPECT_EQ(rows("text='poi 2'"), 1);
    EXPECT_EQ(rows("text='newest'"), 1);
    std::vector<RecentDestination> all = recents->loadAll({});
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all.front().text, "newest");
}

// An overwritten row keeps nothing of the row it replaces.
TEST_F(RecentsDBTest, OverwrittenRowDropsTheOldIcon) {
    for (uint32_t i = 0; i < 20; ++i) {
        now = 100 + i;
        RecentDestination d = destination(kRecentPoi, i, "poi " + std::to_string(i));
        d.icon = "fuel";
        ASSERT_EQ(recents->add(d), 0);
    }
    now = 900;
    ASSERT_EQ(recents->add(destination(kRecentTown, 50, "Vaduz")), 0);
    std::vector<RecentDestination> all = recents->loadAll({});
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().text, "Vaduz");
    // The town was added without an icon; fuel here would be left over from poi 0, the row it
    // overwrote. recentIcon then falls back to the signpost.
    EXPECT_EQ(all.front().icon, "");
    EXPECT_EQ(recentIcon(all.front()), std::make_pair(std::string("signpost"), std::string()));
}

TEST_F(RecentsDBTest, StreetsThroughCrossingsAndAgain) {
    ASSERT_EQ(recents->add(destination(kRecentStreetByCrossing, 5, "Landstrasse")), 0);
    now = 2000;
    // A plain street takes over the row that the crossing recorded: type 9 becomes 3 and the date
    // 2000, with no second row.
    ASSERT_EQ(recents->add(destination(kRecentStreet, 5, "Landstrasse")), 0);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(rows("type='3' AND date=2000"), 1);

    // A type 9 of a street recorded as type 3 adds nothing.
    ASSERT_EQ(recents->add(destination(kRecentStreetByCrossing, 5, "Landstrasse")), 0);
    EXPECT_EQ(rows(), 1);

    // The same point again refreshes only its date (and icon).
    now = 3000;
    RecentDestination again = destination(kRecentStreet, 5, "Landstrasse");
    ASSERT_EQ(recents->add(again), 0);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(rows("date=3000"), 1);
}

TEST_F(RecentsDBTest, RefreshKeepsRowsOfOtherMaps) {
    RecentDestination a = destination(kRecentPoi, 1, "Post");
    RecentDestination b = a;
    b.mapName = "CHE_OSM.map";
    ASSERT_EQ(recents->add(a), 0);
    ASSERT_EQ(recents->add(b), 0);
    now = 4000;
    ASSERT_EQ(recents->add(a), 0);
    EXPECT_EQ(rows("date=4000"), 1);
    EXPECT_EQ(rows("map_name='che_osm.map' AND date=1000"), 1);
}

TEST_F(RecentsDBTest, SkipsWeatherAndTrafficAndEmptiesCoordinates) {
    RecentDestination weather = destination(kRecentFavourite, 1, "Rain");
    weather.groupId = 7;
    RecentDestination traffic = destination(kRecentFavourite, 2, "Jam");
    traffic.groupId = 8;
    // The result is 0 although nothing is stored: a skipped group, 7 or 8 as the options resolve
    // them, is no error.
    ASSERT_EQ(recents->add(weather), 0);
    ASSERT_EQ(recents->add(traffic), 0);
    EXPECT_EQ(rows(), 0);

    ASSERT_EQ(recents->add(destination(kRecentCoordinates, 3, "47.1 N 9.5 E")), 0);
    std::vector<RecentDestination> all = recents->loadAll({});
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].text, "");
    EXPECT_EQ(all[0].mapName, "lie_osm.map");
}

// Texts that would break a statement built from text are stored and
// matched as they are.
TEST_F(RecentsDBTest, HostileTextsRoundTrip) {
    const char* texts[] = {"O'Brien's", "say \"hi\"", "text", "%s%s%n", "x'); DROP TABLE recents; --", "a -- b"};
    uint32_t id = 1;
    for (const char* text : texts) {
        RecentDestination d = destination(kRecentPoi, id++, text);
        d.icon = text;
        ASSERT_EQ(recents->add(d), 0) << text;
        ASSERT_EQ(recents->add(d), 0) << text;  // found again: refreshed, not added
    }
    std::vector<RecentDestination> all = recents->loadAll({});
    ASSERT_EQ(all.size(), std::size(texts));
    for (const RecentDestination& d : all) {
        // Ids start at 1 in the order of texts, so the id leads to the expected text whatever
        // order the rows come in; their dates are equal.
        EXPECT_EQ(d.text, texts[d.id - 1]);
        EXPECT_EQ(d.icon, texts[d.id - 1]);
        EXPECT_TRUE(recents->containsPoint(kRecentPoi, d.x, d.y, d.text, "LIE_OSM.map"));
    }
    EXPECT_TRUE(recents->tableExists());
}

TEST_F(RecentsDBTest, PurgesOtherReleasesAndRemovedMaps) {
    const std::string release = "20130803 00:00:00";
    RecentDestination current = destination(kRecentPoi, 1, "current");
    // This is midnight UTC, the same moment as the release string; the two forms must agree for a
    // row to survive the purge.
    current.mapReleaseDate = 1375488000;  // 2013-08-03
    RecentDestination old = destination(kRecentPoi, 2, "old release");
    old.mapReleaseDate = 1300000000;
    RecentDestination removed = destination(kRecentPoi, 3, "removed map");
    removed.mapName = "AUT_OSM.map";
    for (const RecentDestination& d : {current, old, removed}) ASSERT_EQ(recents->add(d), 0);

    recents->purgeOtherMaps({{"/card/HIDDEN.map", release, {40, 0}, true}});
    EXPECT_EQ(rows(), 3) << "no visible map: nothing goes";

    // Now a visible map is given: the old row goes for its date, the removed one for its map. The
    // plain count of 1 below shows they were deleted, not just filtered by loadAll.
    recents->purgeOtherMaps({{"/card/Korvel/maps/LIE_OSM.map", release, {123, 0}, false}});
    std::vector<RecentDestination> left = recents->loadAll({{123, "LIE_OSM.map", release}});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].text, "current");
    EXPECT_EQ(rows(), 1);
}

TEST_F(RecentsDBTest, MapQueriesStatesAndHouseNumbers) {
    const std::string release = "20130803 00:00:00";
    auto onMap = [](RecentDestination d) {
        d.mapReleaseDate = 1375488000;
        return d;
    };
    RecentDestination street = onMap(destination(kRecentPostalStreet, 11, "Feldkircherstrasse"));
    street.houseNumber = 42;
    RecentDestination state = onMap(destination(kRecentState, 0, "Oberland"));
    state.stateCode = 3;
    ASSERT_EQ(recents->add(street), 0);
    ASSERT_EQ(recents->add(state), 0);
    state.stateCode = 4;
    now = 1100;
    // The state code does not take part in the match, so 4 takes the place of 3 in the one row of
    // type 10.
    ASSERT_EQ(recents->add(state), 0);
    EXPECT_EQ(rows("type='10'"), 1) << "a new state replaces the country's old one";
    EXPECT_EQ(recents->stateCodes(123, "maps/LIE_OSM.map", release), 4);
    EXPECT_EQ(recents->houseNumbers(123, "LIE_OSM.map", release, 11), 42);
    EXPECT_EQ(recents->loadAll({}).size(), 1u) << "states are never listed";

    now = 1200;
    ASSERT_EQ(recents->add(onMap(destination(kRecentStreet, 12, "Landstrasse"))), 0);
    // The postal street has area 4 too, but only the plain street is listed.
    EXPECT_EQ(recents->streetsInArea(4, 123, "LIE_OSM.map", release).size(), 1u);
    EXPECT_EQ(recents->streetsInArea(5, 123, "LIE_OSM.map", release).size(), 0u);
    // Unlike loadAll, this includes the state: two streets and one state.
    EXPECT_EQ(recents->loadForMap(123, "LIE_OSM.map", release).size(), 3u);
    // The three rows share settlement 9, which comes back once. With no maps given nothing is
    // listed, unlike loadAll, where an empty list means no filter.
    std::vector<RecentSettlement> towns = recents->settlementsByType({{123, "LIE_OSM.map", release}});
    ASSERT_EQ(towns.size(), 1u);
    EXPECT_EQ(towns[0].settlementId, 9u);
    EXPECT_TRUE(recents->settlementsByType({}).empty());

    int32_t x = 0, y = 0;
    ASSERT_TRUE(recents->lastPosition(x, y));
    // 5738000 plus id 12: the position of the newest row, added at 1200.
    EXPECT_EQ(x, 5738012);
}

}  // namespace
}  // namespace korvel
