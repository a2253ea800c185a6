/*
 * Exercises the favourites store against a real database that the fixture sets up. The database
 * tests write through the store, then read back through it or with plain SQL on the same
 * connection, so they check both what callers see and what the tables hold. Raw SQL also builds
 * states that the tests do not reach through the store. Category ids 1 to 3 and group ids 6 and 7
 * are used as fixed numbers throughout and depend on the seeding order checked first. The scale
 * level and web address tests need no database.
 */
#include <filesystem>

#include "StoreFixture.h"
#include "core/Publications.h"
#include "favourites/ScaleLevels.h"
#include "geometry/WorldUnits.h"
#include "storage/DatabaseClock.h"
#include "storage/SqlStatement.h"
#include "storage/UserSchema.h"

namespace korvel::test {
namespace {

using FavouritesStore = StoreTest;

TEST_F(FavouritesStore, NewDatabaseHoldsTheSevenGroupsAndThreeCategories) {
    EXPECT_TRUE(FavouritesDB::ensureSchema(db));
    std::vector<std::string> groups;
    SqlStatement row(db, "SELECT groupID, groupName, dynamic, visible FROM groups ORDER BY groupID;");
    // The dynamic and visible flags are stored as the words true and false, so each row can be
    // joined into one string and compared as text.
    while (row.next()) {
        groups.push_back(row.text(0) + " " + row.text(1) + " " + row.text(2) + " " + row.text(3));
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"1 weather true true", "2 traffic true true", "3 events true true",
                                                "4 pharmacies true true", "5 speed_cameras true true",
                                                "6 user false true", "7 itinerary false false"}));
    EXPECT_EQ(count("SELECT count(1) FROM categories WHERE groupId = 6 AND readOnly = 'true';"), 3);
    EXPECT_EQ(store->getCategory(2)->name, "Friends");
    EXPECT_EQ(store->getCategory(3)->icon, "work");
    EXPECT_EQ(store->categoryName(1).value_or(""), "Personal");
}

TEST_F(FavouritesStore, CopiedDatabaseKeepsItsRows) {
    FavouriteRecord record = place("Vaduz", 47.14, 9.52);
    ASSERT_TRUE(store->addFavourite(record, 0, false));
    // Order matters here. The store and settings go before the database is closed, and the
    // published pointer is cleared because it would otherwise still refer to the destroyed
    // settings object. The file is copied only after the close.
    store.reset();
    settings.reset();
    published().settings = nullptr;
    db.close();
    std::filesystem::copy_file(dir.file("KorvelDB"), dir.file("copy/KorvelDB"));
    DBManager copy;
    bool created = false;
    ASSERT_EQ(UserSchema(copy).open(dir.file("copy/KorvelDB"), created), 0);
    // If open had made a new file, the counts below would say nothing about the copied rows, so
    // the test stops here.
    ASSERT_FALSE(created);
    FavouritesDB copied(copy, makeSetup());
    // Still seven: building a store over an existing database must not seed the groups a second
    // time.
    EXPECT_EQ(queryBoundInt(copy, "SELECT count(1) FROM groups;", {}), 7);
    EXPECT_EQ(queryBoundInt(copy, "SELECT count(1) FROM favourites WHERE name = 'Vaduz';", {}), 1);
}

TEST_F(FavouritesStore, IconComesFromTheCategoryOrIsDefault) {
    FavouriteRecord inWork = place("Office", 47.1, 9.5, 3);
    ASSERT_TRUE(store->addFavourite(inWork, 0, false));
    EXPECT_EQ(store->getFavourite(inWork.favouriteId)->iconName, "work");

    CategoryRecord bare;
    bare.name = "Bare";
    bare.groupId = 6;
    bare.icon = "";
    // The row is inserted by SQL with NULL as its id, so the database picks one, and the id is
    // then looked up by name.
    ASSERT_TRUE(executeBound(db,
                             "INSERT INTO categories VALUES (NULL, 6, 'Bare', 'false', 1, 0, 9, 0, '', 'true', 0, "
                             "0, '');") == 0);
    const int32_t bareId = store->categoryIdByName("Bare", 6);
    FavouriteRecord plain = place("Plain", 47.1, 9.5, bareId);
    ASSERT_TRUE(store->addFavourite(plain, 0, false));
    EXPECT_EQ(store->getFavourite(plain.favouriteId)->iconName, "default");
}

TEST_F(FavouritesStore, FavouriteOfADeletedCategoryGoesToPersonal) {
    CategoryRecord shops;
    shops.name = "Shops";
    shops.groupId = 6;
    ASSERT_TRUE(store->saveCategory(shops, true, true));
    // Ids 1 to 3 belong to the default categories. A larger value also shows that saving wrote the
    // new id back into the record.
    ASSERT_GT(shops.categoryId, 3);
    ASSERT_TRUE(store->deleteCategory(shops.categoryId));
    // The record still carries the id of the category just deleted. Adding must succeed anyway and
    // fall back to category 1 instead of storing a dangling id.
    FavouriteRecord record = place("Bakery", 47.2, 9.5, shops.categoryId);
    ASSERT_TRUE(store->addFavourite(record, 0, false));
    EXPECT_EQ(store->getFavourite(record.favouriteId)->categoryId, 1);
}

TEST_F(FavouritesStore, SameNameIsOnePlaceHereAndASecondPlaceElsewhere) {
    FavouriteRecord first = place("Castle", 47.139, 9.524);
    ASSERT_TRUE(store->addFavourite(first, 0, false));
    FavouriteRecord again = place("Castle", 47.139, 9.524);
    again.phone = "+423 1";
    // Same name and same position: the add becomes an update of the existing row. The record
    // receives that row's id, and the new phone number replaces the old one.
    ASSERT_TRUE(store->addFavourite(again, 0, false));
    EXPECT_EQ(again.favouriteId, first.favouriteId);
    EXPECT_EQ(store->getFavourite(first.favouriteId)->phone, "+423 1");

    FavouriteRecord elsewhere = place("Castle", 47.05, 9.50);
    ASSERT_TRUE(store->addFavourite(elsewhere, 0, false));
    EXPECT_NE(elsewhere.favouriteId, first.favouriteId);
    // Both rows keep the plain name. A different position is enough to make a second place, and no
    // number is appended.
    EXPECT_EQ(namesIn(1), (std::vector<std::string>{"Castle", "Castle"}));
}

TEST_F(FavouritesStore, NamesWithPatternCharactersAreStoredAndMatchedLiterally) {
    // Names are stored in their normalised form: capitals after blanks.
    for (const char* name : {"A_b", "50% Off", "O'neill's", "X\\y", "Drop Table Favourites;--"}) {
        FavouriteRecord record = place(name, 47.1, 9.5);
        ASSERT_TRUE(store->addFavourite(record, 0, true)) << name;
        EXPECT_EQ(store->getFavourite(record.favouriteId)->name, name);
        EXPECT_TRUE(store->nameInUse(1, name)) << name;
    }
    EXPECT_FALSE(store->nameInUse(1, "Axb"));
    // Only whole names count: "50" is merely the beginning of the stored "50% Off".
    EXPECT_FALSE(store->nameInUse(1, "50"));
    // Used as a raw LIKE pattern, a percent sign would match every name in the category.
    EXPECT_FALSE(store->nameInUse(1, "%"));
    FavouriteRecord numbered = place("A_b_7", 47.1, 9.5);
    ASSERT_TRUE(store->addFavourite(numbered, 0, true));
    // An underscore in LIKE stands for any one character. Unescaped, "A_b" would also match
    // "Axb_9" and the highest suffix would come out as 9 instead of the 7 from "A_b_7".
    FavouriteRecord lookalike = place("Axb_9", 47.1, 9.5);
    ASSERT_TRUE(store->addFavourite(lookalike, 0, true));
    uint32_t highest = 0;
    EXPECT_TRUE(store->nameInUse(1, "A_b", highest));
    EXPECT_EQ(highest, 7u);
    // Five names from the loop plus the two numbered ones. The table surviving also shows that the
    // "Drop Table" name was handled as data.
    EXPECT_EQ(count("SELECT count(1) FROM favourites;"), 7);
}

TEST_F(FavouritesStore, SettingHomeTwiceKeepsOneHome) {
    // setHome takes x (longitude) first, whereas place takes latitude first.
    store->setHome(degreesToUnitsD(9.52), degreesToUnitsD(47.14));
    store->setHome(degreesToUnitsD(9.50), degreesToUnitsD(47.05));
    EXPECT_EQ(count("SELECT count(1) FROM favourites WHERE type = 12;"), 1);
    SqlStatement home(db, "SELECT name, iconName, x FROM favourites WHERE type = 12;");
    ASSERT_TRUE(home.next());
    EXPECT_EQ(home.text(0), "Home");
    EXPECT_EQ(home.text(1), "home");
    EXPECT_EQ(home.integer(2), degreesToUnitsD(9.50));
    // The earlier home is kept as an ordinary favourite: type 12 becomes 0, the name gets a suffix
    // and the icon changes to that of its category.
    SqlStatement old(db, "SELECT name, iconName, type FROM favourites WHERE type <> 12;");
    ASSERT_TRUE(old.next());
    EXPECT_EQ(old.text(0), "Home_1");
    EXPECT_EQ(old.text(1), "personal");
    EXPECT_EQ(old.integer(2), 0);
    EXPECT_EQ(getSettingInt("HomeX"), degreesToUnitsD(9.50));
}

TEST_F(FavouritesStore, DefaultCategoriesKeepTheirNameAndGroup) {
    CategoryRecord personal;
    personal.categoryId = 1;
    personal.groupId = 5;
    personal.name = "Renamed";
    personal.maxScale = 7;
    // The save reports success although only part of it is applied: for this default category the
    // new name and group are dropped, while the scale limit is stored.
    ASSERT_TRUE(store->saveCategory(personal, false, true));
    auto stored = store->getCategory(1);
    EXPECT_EQ(stored->name, "Personal");
    EXPECT_EQ(stored->groupId, 6);
    EXPECT_EQ(stored->maxScale, 7);
}

// The flag selects metric levels. The same index means different distances in the two systems:
// level 5 is one mile (1609 m) here, while 1000 m is metric level 4. An index past the last level,
// 16, gives 0.
TEST(ScaleLevels, MetresPerUnitSystem) {
    EXPECT_EQ(scaleLevelMetres(5, false), 1609u);
    EXPECT_EQ(scaleLevelMetres(0, false), 18u);
    EXPECT_EQ(scaleLevelMetres(4, true), 1000u);
    EXPECT_EQ(scaleLevelMetres(16, true), 10000000u);
    EXPECT_EQ(scaleLevelMetres(17, true), 0u);
}

TEST(ScaleLevels, DenominatorsGiveTheNearestLevel) {
    struct Case {
        uint32_t metres;
        int level;
    };
    const Case cases[] = {
        {1500, 4},      // halfway between 1 km and 2 km: the lower
        {2750, 5},      // a quarter of the way from 2 km to 5 km
        {7000000, 15},  // nearer 5000 km
        {8000000, 16},  // nearer 10000 km
        {20000000, 16}, {10, 0}, {0, 0}, {500, 3},
    };
    // Input beyond either end is clamped: 20000 km stays at level 16, and 10 m or 0 gives level 0.
    for (const Case& c : cases) {
        // A level of N metres corresponds to a scale of 1 to N times 100, one centimetre on the
        // map standing for N metres. The largest case, 20000000, becomes 2000000000 and still fits
        // in 32 bits.
        EXPECT_EQ(scaleLevelForDenominator(c.metres * 100), c.level) << c.metres;
    }
    EXPECT_EQ(scaleLevelForDenominator(50000), 3);  // a 1:50000 map: the 500 m level
}

TEST_F(FavouritesStore, HiddenCategoriesHaveNoDisplayDistances) {
    setSetting("DistanceUnits", "kph");
    store->refreshVisibleCategories();
    // 2000 m here and 1609 m further down are both level 5, first in metric and then in miles. The
    // ranges are refreshed after each change of unit before they are read.
    EXPECT_EQ(store->categoryRange(2).maxDistance, 2000u);
    ASSERT_TRUE(store->setCategoryVisible(2, false));
    EXPECT_EQ(store->categoryRange(2).minDistance, 0u);
    EXPECT_EQ(store->categoryRange(2).maxDistance, 0u);
    // Hiding clears the distances but not the group, so a hidden category can still be told from
    // an unknown one.
    EXPECT_EQ(store->categoryRange(2).groupId, 6);
    setSetting("DistanceUnits", "mph");
    store->refreshVisibleCategories();
    EXPECT_EQ(store->categoryRange(1).maxDistance, 1609u);
    // The argument is a group id. Group 6 stays visible although one of its categories is hidden,
    // group 7 is seeded as hidden, and an unknown id counts as not visible.
    EXPECT_TRUE(store->categoryVisibility(6));
    EXPECT_FALSE(store->categoryVisibility(7));
    EXPECT_FALSE(store->categoryVisibility(99));
}

TEST(FavouriteRecordWebpage, SchemeIsAddedOnlyWhenMissing) {
    const std::pair<const char*, const char*> cases[] = {
        {"www.vaduz.li", "http://www.vaduz.li"},
        {"https://www.llv.li", "https://www.llv.li"},
        {"http://x.li", "http://x.li"},
        {"see http://x.li", "see http://x.li"},
        {"", ""},
    };
    // A scheme anywhere in the text, not just at its start, prevents the prefix, and empty text
    // stays empty.
    for (const auto& [text, stored] : cases) {
        FavouriteRecord record;
        record.setWebpage(text);
        EXPECT_EQ(record.webpage, stored) << text;
    }
}

TEST_F(FavouritesStore, BoxQueriesTreatEdgesAndEndTimes) {
    FavouriteRecord edge = place("Edge", 47.0, 9.0);
    FavouriteRecord endsNow = place("Ends now", 47.1, 9.1);
    FavouriteRecord outside = place("Outside", 48.0, 9.1);
    for (FavouriteRecord* r : {&edge, &endsNow, &outside}) {
        ASSERT_TRUE(store->addFavourite(*r, 0, false));
    }
    // The queries compare end times with the database's clock when they run. "Ends now" must end in
    // the very second they run in, so a try whose second turned over on the way is made again.
    std::unique_ptr<SortedPointList> list;
    std::vector<int32_t> categories;
    for (int attempt = 0; attempt < 5; ++attempt) {
        int64_t now = 0;
        ASSERT_EQ(DatabaseClock(db).nowSeconds(now), 0);
        ASSERT_EQ(
            executeBound(db, "UPDATE favourites SET timeEnd = ?1 WHERE favouriteId = ?2;", {now, endsNow.favouriteId}),
            0);
        // The box is given as left, top, right, bottom. "Edge" lies exactly on the lower left
        // corner and must count as inside.
        list = store->favouritesInBox(degreesToUnitsD(9.0), degreesToUnitsD(47.5), degreesToUnitsD(9.5),
                                      degreesToUnitsD(47.0));
        categories = store->categoriesWithFavouritesInBox(6, degreesToUnitsD(9.1), degreesToUnitsD(47.1), 100);
        int64_t after = 0;
        ASSERT_EQ(DatabaseClock(db).nowSeconds(after), 0);
        // Equal readings before and after prove that the update and both queries ran within one
        // second, so the results can be used.
        if (after == now) {
            break;
        }
    }
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].name, "Edge");
    EXPECT_EQ((*list)[0].iconName, "personal");
    // This query was given the position of "Ends now" and reports category 1, although the list
    // above leaves that favourite out.
    EXPECT_EQ(categories, std::vector<int32_t>{1});

    // Category 0 stands for all categories, and neither the box nor the end time applies: the
    // ended favourite and the one outside are both returned.
    auto all = store->pointItemsOfCategory(0);
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0].name, "Edge");
    EXPECT_EQ((*all)[2].name, "Outside");
    EXPECT_TRUE(store->pointItemsOfCategory(2)->empty());
}

TEST_F(FavouritesStore, EndedTrafficEventsAreNotOnTheMap) {
    int64_t now = 0;
    DatabaseClock(db).nowSeconds(now);
    // Only the first event qualifies: the second ended a minute ago, and the third has x 5000, far
    // beyond the right edge at 200. The icon name is built from the event type, so type 3 gives
    // "traffic_3".
    traffic.events = {{11, 3, 100, 100, "Jam", "", uint32_t(now - 60), uint32_t(now + 600)},
                      {12, 4, 120, 120, "Closed", "", uint32_t(now - 600), uint32_t(now - 60)},
                      {13, 3, 5000, 100, "Far", "", uint32_t(now - 60), uint32_t(now + 600)}};
    std::unique_ptr<SortedPointList> list;
    store->overlayItemsInBox(0, 200, 200, 0, list);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].favouriteId, 11);
    EXPECT_EQ((*list)[0].iconName, "traffic_3");
}

TEST_F(FavouritesStore, CommunityItemsMoveIntoTheCommunityGroup) {
    // A new database has no community group, so the test adds it along with the table that links
    // server ids to local ones.
    ASSERT_EQ(db.directQuery("CREATE TABLE communities_items_info (id INTEGER, local_id INTEGER, type INTEGER, "
                             "publisher_id INTEGER, publisher_name VARCHAR(50), rating REAL, collaborative CHAR, "
                             "last_update INTEGER, expire_date INTEGER);"
                             "INSERT INTO groups VALUES (NULL, 'community', 0, 'false', 'default', 0, 0, 'true');"),
              0);
    CategoryRecord shared;
    shared.name = "Castles";
    shared.groupId = 6;
    ASSERT_TRUE(store->saveCategory(shared, true, true));
    shared.categoryServerId = 4711;
    shared.publisherId = 9;
    shared.publisherName = "O'Hara";
    ASSERT_TRUE(store->registerCommunityCategory(shared));
    // Registering again must leave a single link row, hence the count of 1 below.
    ASSERT_TRUE(store->registerCommunityCategory(shared));
    EXPECT_EQ(count("SELECT count(1) FROM communities_items_info;"), 1);
    int32_t local = 0;
    EXPECT_TRUE(store->communityLocalId(4711, local));
    EXPECT_EQ(local, shared.categoryId);
    EXPECT_EQ(store->categoryGroupId(shared.categoryId), store->groupIdByName("community"));
    EXPECT_EQ(store->communityCategoryIds(), std::vector<uint32_t>{4711});
    uint32_t publisher = 0;
    std::string publisherName;
    EXPECT_TRUE(store->communityPublisher(shared.categoryId, publisher, publisherName));
    EXPECT_EQ(publisherName, "O'Hara");
    // Starts as true so that the false expected below can only come from the call.
    bool equal = true;
    EXPECT_TRUE(store->isCommunityItemCurrent(4711, 5, equal));
    EXPECT_FALSE(equal);
}

TEST_F(FavouritesStore, CategoryIconFilesStayInsideTheDataFolder) {
    dir.write("images_favorites/castle.png", "PNG!");
    // This file really exists next to the data folder, so the later refusal is due to its location
    // and not to a missing file.
    dir.write("../outside.png", "no");
    CategoryRecord category;
    category.name = "Icons";
    category.groupId = 6;
    // The leading slash does not make the path absolute; it is resolved below the data folder. The
    // size of 4 is the length of "PNG!", and the extension comes from the name.
    category.icon = "/images_favorites/castle.png";
    ASSERT_TRUE(store->saveCategory(category, true, true));
    std::string path;
    uint64_t size = 0;
    std::string extension;
    ASSERT_TRUE(store->categoryIconFile(category.categoryId, path, size, extension));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(extension, "png");
    category.icon = "../outside.png";
    // Saving accepts the outside path. It is the lookup of the icon file that refuses it.
    ASSERT_TRUE(store->saveCategory(category, false, true));
    EXPECT_FALSE(store->categoryIconFile(category.categoryId, path, size, extension));
    std::filesystem::remove(dir.path().parent_path() / "outside.png");
}

}  // namespace
}  // namespace korvel::test
