// The favourites runners over a user database made here: hostile names are
// stored and found (values are bound, never spliced into the SQL), expired
// favourites never listed, the near-a-point query limited to 40, group
// lists of any length, one finish whatever happens, and no sink entered
// under the database's lock.
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "SearchMapFixture.h"
#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

namespace korvel {
namespace {

// The point the near search asks about; favourites are placed at an x offset from it.
constexpr int32_t kX = 5700000, kY = 28300000;

// Gives each test a fresh database with three groups and three categories, and an engine that has
// neither a registry nor a map. Tests add favourites, set the filters, then call run() and look at
// the sink.
class FavouritesRunnerTest : public ::testing::Test {
protected:
    FavouritesRunnerTest() {
        // The second value of a category row is its group: Personal and Work belong to group 2,
        // Apotheken to group 1.
        test::openFavouritesDatabase(
            db, dir.file("user.db"),
            {"INSERT INTO groups VALUES (1, 'pharmacies', 616, 'true', 'group_pharmacies');",
             "INSERT INTO groups VALUES (2, 'user', 0, 'false', 'default');",
             "INSERT INTO groups VALUES (3, 'speed_cameras', 609, 'true', 'group_radar');",
             "INSERT INTO categories VALUES (1, 2, 'Personal', 'true', 1, 0, 5, 0, 'personal', 'true', '');",
             "INSERT INTO categories VALUES (2, 1, 'Apotheken', 'false', 1, 0, 5, 0, 'pharmacy', 'false', 'x');",
             "INSERT INTO categories VALUES (3, 2, 'Work', 'true', 1, 0, 5, 0, 'work', NULL, '');",
             "INSERT INTO communities_items_info VALUES (9, 3, 1);"});
        engine.setDatabase(&db);
    }
    // A timeEnd of 0 means the favourite does not expire; other values are seconds since 1970.
    void addFavourite(int category, const std::string& name, int32_t dx, int64_t timeEnd = 0) {
        SqlStatement insert(db,
                            "INSERT INTO favourites (categoryId, name, x, y, iconName, timeEnd, type) "
                            "VALUES (?, ?, ?, ?, 'star', ?, 1);",
                            {category, name, kX + dx, kY, static_cast<long long>(timeEnd)});
        EXPECT_EQ(insert.execute(), 0);
    }
    test::CollectingSink& run(uint32_t kind, const std::string& text, size_t refuseAfter = 0) {
        // Each run gets a new sink, which destroys the one before, so a reference returned by an
        // earlier run() is no longer valid. The engine is given the new pointer before it runs.
        sink = std::make_unique<test::CollectingSink>();
        sink->refuseAfter = refuseAfter;
        engine.setSink(sink.get());
        engine.setKind(kind);
        engine.setQueryText(text);
        engine.runQuery();
        return *sink;
    }
    // Record must be the type that the kind just run delivers, since the cast is unchecked. The
    // set hides duplicates, so tests that care about the number of records look at the sink
    // itself.
    template <typename Record>
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& r : sink->records) out.insert(static_cast<const Record&>(*r).name);
        return out;
    }

    // Members are destroyed in reverse order: the engine goes before the database it points to,
    // and the database before the directory that holds its file.
    test::TempDir dir;
    DBManager db;
    std::atomic<bool> abortFlag{false};
    MapSearchEngine engine{nullptr, &abortFlag};
    std::unique_ptr<test::CollectingSink> sink;
};

// Both kinds of quote, a percent sign with an SQL comment mark, and a text that would end the
// statement if it were spliced in.
const char* const kHostile[] = {"O'Brien's \"Bar\"", "100% -- fun", "Robert'); DROP TABLE favourites;--"};

TEST_F(FavouritesRunnerTest, HostileNamesAreStoredAndFoundExpiredNever) {
    for (const char* name : kHostile) addFavourite(1, name, 100);
    addFavourite(1, "Abgelaufen", 100, 1000);     // 1970
    addFavourite(1, "Zukunft", 100, 4102444800);  // 2100
    engine.setFavouriteCategory(1);
    // An empty query text lists the whole category.
    run(kSearchFavourites, "");
    EXPECT_EQ(names<FavouritePointRecord>(), (std::set<std::string>{kHostile[0], kHostile[1], kHostile[2], "Zukunft"}));
    EXPECT_EQ(sink->begins, 1);
    EXPECT_EQ(sink->finishes, 1);
    const struct {
        const char* text;
        std::set<std::string> names;
    } cases[] = {{"brien", {kHostile[0]}}, {"100%", {kHostile[1]}}, {"drop", {kHostile[2]}}, {"zzz", {}}};
    // Matching ignores case and may start inside a name: "brien" finds the part after the
    // apostrophe in O'Brien's.
    for (const auto& c : cases) {
        run(kSearchFavourites, c.text);
        EXPECT_EQ(names<FavouritePointRecord>(), c.names) << c.text;
    }
    // The sink refuses after one record although four would match; the finish must still come
    // exactly once.
    EXPECT_EQ(run(kSearchFavourites, "", 1).records.size(), 1u);
    EXPECT_EQ(sink->finishes, 1);
    // Category 0 lists every category's favourites, each with its own.
    addFavourite(3, "Büro", 0);
    engine.setFavouriteCategory(0);
    run(kSearchFavourites, "büro");
    ASSERT_EQ(sink->records.size(), 1u);
    const auto& office = static_cast<const FavouritePointRecord&>(*sink->records[0]);
    EXPECT_EQ(office.name, "Büro");
    EXPECT_EQ(office.categoryId, 3);
    EXPECT_EQ(office.iconName, "star");
}

TEST_F(FavouritesRunnerTest, NearAPointAtMostFortyAndNothingExpired) {
    for (int i = 0; i < 50; ++i) addFavourite(1, "Nah " + std::to_string(i), 10 * i);
    // At offset 5 this one is nearer than all but the first favourite, so a limit of forty would
    // not keep it out. Only the expiry check does.
    addFavourite(1, "Abgelaufen", 5, 1000);
    addFavourite(1, "Weit", 200000);  // 37 km
    engine.setRequestPoint(kX, kY);
    // The two flags say which filter applies: here the group is open and the category is 1.
    engine.setPoiFilters(MapSearchEngine::kAnyPoi, 1, false, true);
    // Kind 5 for a favourites category needs no map.
    run(kSearchPoisNear, "");
    EXPECT_EQ(sink->records.size(), 40u);
    for (const auto& r : sink->records) {
        const auto& poi = static_cast<const PoiRecord&>(*r);
        EXPECT_TRUE(poi.isFavourite);
        EXPECT_TRUE(poi.name.starts_with("Nah")) << poi.name;
        // With 200000 units being 37 km, the farthest near favourite, at 490 units, lies about 91
        // m away. The bound therefore holds whichever forty are kept.
        EXPECT_LT(poi.distance, 100u);
    }
    EXPECT_EQ(sink->begins, 1);
    EXPECT_EQ(sink->finishes, 1);
}

TEST_F(FavouritesRunnerTest, CategoriesOfAnyNumberOfGroups) {
    // Group 7 has no categories, so the 5001 entries must give the same answer as group 1 alone.
    std::vector<uint32_t> many(5000, 7);
    many.push_back(1);
    const struct {
        std::vector<uint32_t> groups;
        std::set<std::string> names;
    } cases[] = {
        {{}, {"Personal", "Apotheken", "Work"}},
        {{2}, {"Personal", "Work"}},
        {many, {"Apotheken"}},
        {{99}, {}},
    };
    // An empty group list means no restriction, while an unknown group gives no records but still
    // one begin and one finish.
    for (const auto& c : cases) {
        engine.setFavouriteGroups(c.groups);
        run(kSearchFavouriteCategories, "");
        EXPECT_EQ(names<FavouriteCategoryRecord>(), c.names) << c.groups.size();
        EXPECT_EQ(sink->begins, 1);
        EXPECT_EQ(sink->finishes, 1);
    }
    // The engine keeps its group list between runs; without this the last case's group 99 would
    // hide Work.
    engine.setFavouriteGroups({});
    addFavourite(3, "Büro", 0);
    run(kSearchFavouriteCategories, "work");
    ASSERT_EQ(sink->records.size(), 1u);
    const auto& work = static_cast<const FavouriteCategoryRecord&>(*sink->records[0]);
    EXPECT_EQ(work.favouriteCount, 1);
    EXPECT_EQ(work.communityState, 2);
    EXPECT_TRUE(work.visible);  // NULL reads as visible
    EXPECT_TRUE(work.readOnly);
    run(kSearchFavouriteCategories, "", 1);
    EXPECT_EQ(sink->records.size(), 1u);
    EXPECT_EQ(sink->finishes, 1);

    // These groups are returned directly in the vector, which then owns the records; no sink takes
    // part.
    std::vector<std::unique_ptr<PoiGroupRecord>> dynamic;
    engine.dynamicGroups(dynamic);
    ASSERT_EQ(dynamic.size(), 1u);  // not the speed cameras, not the user's group
    EXPECT_EQ(dynamic[0]->groupId, 1);
    EXPECT_EQ(dynamic[0]->resourceId, 616u);
}

// Counts the calls made while another thread could not take the database's
// lock. A screen's sink takes its own lock, under which the screen reads the
// database: a runner that holds the database's lock in the sink takes the
// two locks in the other order.
class LockCheckingSink : public test::CollectingSink {
public:
    explicit LockCheckingSink(DBManager& db) : db_(db) {}
    void begin(int32_t a, int32_t b) override {
        check();
        CollectingSink::begin(a, b);
    }
    void finish(int32_t count) override {
        check();
        CollectingSink::finish(count);
    }
    bool add(std::unique_ptr<SearchRecord> record) override {
        check();
        return CollectingSink::add(std::move(record));
    }
    int underLock = 0;

private:
    // The attempt has to come from another thread: the calling thread may itself hold the mutex,
    // and trying again from there is undefined for a plain mutex and succeeds for a recursive one.
    // get() waits for the answer, so the runner stands still in the sink call while the lock is
    // tried.
    void check() {
        const bool free = std::async(std::launch::async, [this] {
                              if (!db_.mutex().try_lock()) return false;
                              db_.mutex().unlock();
                              return true;
                          }).get();
        if (!free) ++underLock;
    }
    DBManager& db_;
};

TEST_F(FavouritesRunnerTest, NoSinkIsEnteredUnderTheDatabaseLock) {
    // One favourite in category 1 and one in group 1's category, so that each kind below has
    // something to deliver and add() is checked too, not just begin() and finish().
    addFavourite(1, "Nah", 10);
    addFavourite(2, "Apotheke", 20);
    engine.setRequestPoint(kX, kY);
    engine.setFavouriteCategory(1);
    const struct {
        uint32_t kind;
        uint16_t group, category;
    } cases[] = {
        {kSearchFavourites, MapSearchEngine::kAnyPoi, MapSearchEngine::kAnyPoi},
        {kSearchFavouriteCategories, MapSearchEngine::kAnyPoi, MapSearchEngine::kAnyPoi},
        {kSearchPoisNear, MapSearchEngine::kAnyPoi, 1},
        {kSearchPoiCategoriesNear, 1, MapSearchEngine::kAnyPoi},
    };
    for (const auto& c : cases) {
        // A flag is set just where its filter has a real value: the near search passes false and
        // true, the category search true and false.
        engine.setPoiFilters(c.group, c.category, c.group != MapSearchEngine::kAnyPoi,
                             c.category != MapSearchEngine::kAnyPoi);
        // The sink lives for one round only; the next round hands the engine its own before
        // running.
        LockCheckingSink checking(db);
        engine.setSink(&checking);
        engine.setKind(c.kind);
        engine.setQueryText("");
        engine.runQuery();
        EXPECT_FALSE(checking.records.empty()) << c.kind;
        EXPECT_EQ(checking.finishes, 1) << c.kind;
        EXPECT_EQ(checking.underLock, 0) << c.kind;
    }
}

}  // namespace
}  // namespace korvel
