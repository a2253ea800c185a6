/*
 * Tests the store that keeps a visible flag and a last-use value for POI groups and categories in
 * two database tables and in a PoiVisibility in memory. Building the store on a new database fills
 * the tables, and load() copies the rows to memory, where visibility and counts are read. Last-use
 * changes wait there until a timer tick or flush() writes them. Favourites take another path,
 * through a source that must first build its own visibility table. A fake clock and a message loop
 * let the tests decide when ticks run.
 */
#include "search/PoiVisibilityStore.h"

#include "core/threading/WindowTimer.h"
#include "mapdata/PoiVisibility.h"
#include "search/PoiFavouritesSource.h"
#include "storage/DBManager.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>
#include <vector>

namespace korvel {
namespace {

// The highest ids, not the numbers of rows: ids start at 0, so full tables hold 34 groups and 363
// categories.
constexpr uint32_t kGroupCount = 33;
constexpr uint32_t kCategoryCount = 362;

// The threads on which rows of the visibility tables were written.
struct WriteThreads {
    // SQLite calls this inside the statement that changes a row, on the thread running it, once
    // per row; self is the pointer given with the hook.
    static void onUpdate(void* self, int, const char*, const char*, sqlite3_int64) {
        static_cast<WriteThreads*>(self)->threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::thread::id> threads;
};

class PoiVisibilityStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        bool created = false;
        ASSERT_EQ(db.open(dir.file("userdb"), created), 0);
        // Makes the store treat the database as new and create its tables; the test with prepared
        // tables sets it to true instead.
        db.setExisted(false);
        setAppTimer(&timer);
        timer.start();
    }
    void TearDown() override {
        // The store goes first, while the timer it may have armed is still the application's.
        store.reset();
        setAppTimer(nullptr);
    }
    void makeStore() {
        store = std::make_unique<PoiVisibilityStore>(&db, kGroupCount, kCategoryCount,
                                                     PoiVisibilityStore::Services{&tables, nullptr, nullptr});
    }
    int count(const char* table, const char* condition) {
        int n = -1;
        db.count(table, condition, n);
        return n;
    }
    int lastUse(const char* sql) {
        int value = -1;
        db.queryInt(value, "%s", sql);
        return value;
    }

    // The order matters: members are destroyed in reverse, so the database goes before its
    // directory, and the timer takes a pointer to the loop declared above it.
    test::TempDir dir;
    DBManager db;
    test::FakeClock clock;
    test::TestMessageLoop loop;
    WindowTimer timer{&loop};
    PoiVisibility tables;
    std::unique_ptr<PoiVisibilityStore> store;
};

TEST_F(PoiVisibilityStoreTest, NewDatabaseGetsEveryIdHiddenGroupAndDefaultRanks) {
    makeStore();
    EXPECT_TRUE(PoiVisibilityStore::tablesExist(&db));
    EXPECT_EQ(count("poi_group_visibility", nullptr), 34);
    EXPECT_EQ(count("poi_category_visibility", nullptr), 363);
    EXPECT_EQ(count("poi_group_visibility", "visible='false'"), 1);
    EXPECT_EQ(count("poi_group_visibility", "visible='false' AND group_id=21"), 1);
    EXPECT_EQ(count("poi_group_visibility", "last_use_date<>0"), 3);
    EXPECT_EQ(count("poi_category_visibility", "last_use_date<>0"), 7);
    EXPECT_EQ(lastUse("SELECT last_use_date FROM poi_category_visibility WHERE category_id=92;"), 7);
    EXPECT_EQ(lastUse("SELECT last_use_date FROM poi_group_visibility WHERE group_id=0;"), 3);
    EXPECT_TRUE(store->addMissingIds());
    EXPECT_EQ(count("poi_group_visibility", nullptr), 34) << "full tables get nothing";
}

TEST_F(PoiVisibilityStoreTest, AddMissingIdsFillsFromZeroOrAfterTheMaximum) {
    db.setExisted(true);
    ASSERT_EQ(db.directQuery("CREATE TABLE poi_group_visibility (group_id INT, visible VARCHAR(6), "
                             "last_use_date INT);"
                             "CREATE TABLE poi_category_visibility (category_id INT, visible VARCHAR(6), "
                             "last_use_date INT);"
                             "INSERT INTO poi_category_visibility VALUES (200, 'false', 0);"),
              0);
    makeStore();
    EXPECT_TRUE(store->addMissingIds());
    EXPECT_EQ(count("poi_group_visibility", "group_id=0"), 1) << "an empty table starts at 0";
    EXPECT_EQ(count("poi_group_visibility", nullptr), 34);
    // Filling goes on after the highest id present: 200 is there, so 201 to 362 add 162 rows to
    // the one, 163 in total. The ids below 200 stay absent.
    EXPECT_EQ(count("poi_category_visibility", nullptr), 163);
    EXPECT_EQ(count("poi_category_visibility", "visible='false'"), 1);
}

TEST_F(PoiVisibilityStoreTest, LoadReadsVisibilityAndOddLastUseAsZero) {
    makeStore();
    tables.assignPoiCategory(5, 2, 3);
    // The INT column keeps NULL and the text soon, as SQLite column types are not strict, and load
    // must read both as 0. The last row has a NULL id; taken as id 0 it would put 5 into group 0,
    // which is checked to be 0.
    ASSERT_EQ(db.directQuery("UPDATE poi_group_visibility SET last_use_date=NULL WHERE group_id=0;"
                             "UPDATE poi_group_visibility SET last_use_date='soon' WHERE group_id=4;"
                             "UPDATE poi_group_visibility SET last_use_date=77 WHERE group_id=2;"
                             "UPDATE poi_category_visibility SET visible='false' WHERE category_id=5;"
                             "INSERT INTO poi_group_visibility VALUES (NULL, 'true', 5);"),
              0);
    store->load();
    EXPECT_EQ(tables.groups[0].value, 0u);
    EXPECT_EQ(tables.groups[4].value, 0u);
    EXPECT_EQ(tables.groups[2].value, 77u);
    EXPECT_FALSE(tables.isPoiGroupVisible(21));
    EXPECT_TRUE(tables.isPoiGroupVisible(2));
    EXPECT_FALSE(store->isCategoryVisible(5, PoiSource::MapPoi));
    EXPECT_TRUE(store->isCategoryVisible(6, PoiSource::MapPoi));
    int visible = 0, hidden = 0;
    store->countCategories(2, visible, hidden, PoiSource::MapPoi);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(hidden, 1);
}

// Ten last-use changes arm one timer; the rows are written when its tick
// runs on the thread that runs the ticks (the user-interface thread), or
// at shutdown.
TEST_F(PoiVisibilityStoreTest, TenChangesArmOneTimerAndTheTickSaves) {
    makeStore();
    store->load();
    WriteThreads writes;
    // Set after the tables are filled and loaded, so only later writes are recorded.
    sqlite3_update_hook(db.handle(), &WriteThreads::onUpdate, &writes);
    for (uint32_t i = 0; i < 10; ++i) store->setCategoryLastUse(100 + i, 5000 + i);
    const uint32_t timerId = store->saveTimerId();
    EXPECT_NE(timerId, 0u);
    store->setGroupLastUse(3, 6000);
    EXPECT_EQ(store->saveTimerId(), timerId);
    EXPECT_TRUE(writes.threads.empty());

    // Ticks every five seconds, as the timer thread gives them.
    for (uint32_t ms = 0; ms + 5000 < PoiVisibilityStore::kSavePeriodMs; ms += 5000) {
        clock.advance(5000);
        timer.tick();
    }
    EXPECT_TRUE(writes.threads.empty());
    // The loop stopped at the last step below the period, so at most 5000 ms remain and 6000 more
    // are sure to pass it.
    clock.advance(6000);
    timer.tick();
    // Ten categories and one group: only changed rows are written, not the whole tables.
    ASSERT_EQ(writes.threads.size(), 11u);
    for (std::thread::id id : writes.threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(lastUse("SELECT last_use_date FROM poi_category_visibility WHERE category_id=109;"), 5009);
    EXPECT_EQ(lastUse("SELECT last_use_date FROM poi_group_visibility WHERE group_id=3;"), 6000);

    store->setGroupLastUse(3, 7000);
    store->flush();
    EXPECT_EQ(lastUse("SELECT last_use_date FROM poi_group_visibility WHERE group_id=3;"), 7000);
}

TEST_F(PoiVisibilityStoreTest, VisibleFlagsAndHideAll) {
    makeStore();
    store->load();
    store->setGroupVisible(2, false, PoiSource::MapPoi);
    store->setCategoryVisible(40, false, PoiSource::MapPoi);
    store->setGroupsVisible();
    store->setCategoriesVisible();
    // Group 21 is hidden by default, so hiding group 2 makes two.
    EXPECT_EQ(count("poi_group_visibility", "visible='false'"), 2);
    EXPECT_EQ(count("poi_category_visibility", "visible='false' AND category_id=40"), 1);
    store->hideAllGroups();
    EXPECT_EQ(count("poi_group_visibility", "visible='true'"), 0);
}

class FakeFavourites : public PoiFavouritesSource {
public:
    bool hasVisibleGroups() const override { return built; }
    void refreshVisibleGroups() override { built = true; }
    bool hasVisibleCategories() const override { return built; }
    void refreshVisibleCategories() override { built = true; }
    // An empty result says the source knows nothing of the id, unlike false, which says hidden.
    std::optional<bool> groupVisible(uint32_t id) const override {
        if (id == 2) return false;
        return std::nullopt;
    }
    const std::vector<FavouriteCategoryVisibility>* visibleCategories() const override {
        return built ? &categories : nullptr;
    }
    void setGroupVisible(uint32_t, bool) override {}
    void setCategoryVisible(uint32_t, bool) override {}
    std::vector<FavouriteGroupInfo> dynamicGroups() override { return {{2, 0, "Webcams", "cam"}}; }
    std::vector<FavouriteCategoryInfo> listCategories(uint32_t group) override {
        return {{1, group, 0, "Mine", "pin"}, {2, group, 55, "", "flag"}};
    }

    bool built = false;
    // Only category 1 counts as visible; the other two, whose third value is 0, count as hidden,
    // which gives the 1 and 2 expected below.
    std::vector<FavouriteCategoryVisibility> categories{{0, 2, 0, 0}, {1, 2, 10, 20}, {2, 2, 0, 20}};
};

TEST_F(PoiVisibilityStoreTest, FavouriteGroupsAndCategories) {
    FakeFavourites favourites;
    tables.assignPoiCategory(7, 1, 2);
    store = std::make_unique<PoiVisibilityStore>(&db, kGroupCount, kCategoryCount,
                                                 PoiVisibilityStore::Services{&tables, &favourites, nullptr});
    // Until load() has built the source's table there is nothing to look up, and the answer is
    // false, as it is later for the unknown id 9.
    EXPECT_FALSE(store->isCategoryVisible(1, PoiSource::Favourites)) << "table not built yet";
    store->load();
    EXPECT_TRUE(favourites.built);
    EXPECT_TRUE(store->isCategoryVisible(1, PoiSource::Favourites));
    EXPECT_FALSE(store->isCategoryVisible(2, PoiSource::Favourites));
    EXPECT_FALSE(store->isCategoryVisible(9, PoiSource::Favourites));
    int visible = 0, hidden = 0;
    store->countCategories(2, visible, hidden, PoiSource::Favourites);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(hidden, 2);

    std::vector<PoiGroupItem> groups;
    store->listGroups(groups, PoiSource::Favourites);
    ASSERT_EQ(groups.size(), 2u);
    // The favourites group comes first, hidden as groupVisible(2) says; group 1 follows from the
    // map tables, where category 7 was assigned to it.
    EXPECT_EQ(groups[0].favourites, 1);
    EXPECT_EQ(groups[0].visible, 0);
    EXPECT_EQ(groups[1].groupId, 1);

    std::vector<PoiCategoryItem> categories;
    store->listCategories(categories, 2, PoiSource::Favourites);
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].name, "Mine");
    EXPECT_EQ(categories[1].languageIndex, 55u);
    categories.clear();
    store->listCategories(categories, 1, PoiSource::MapPoi);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].categoryId, 7u);
}

}  // namespace
}  // namespace korvel
