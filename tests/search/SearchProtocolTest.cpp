// The sink protocol of every request kind over one map and one user
// database: a runner that starts reports begin, its adds and exactly one
// finish, last, whether it runs to its end, the sink refuses the first
// record or the abort flag rises at it.
#include <gtest/gtest.h>

#include "SearchMapFixture.h"
#include "storage/DBManager.h"

namespace korvel {
namespace {

using test::SearchMapSpec;

// Records the calls in order: 'b', 'a' and 'f'.
class EventSink : public SearchResultSink {
public:
    void begin(int32_t, int32_t) override { events += 'b'; }
    void finish(int32_t) override { events += 'f'; }
    // The record is dropped on return, since the order of calls is all that matters here. The flag
    // goes up at the first record, while a refusal is repeated for each record offered.
    bool add(std::unique_ptr<SearchRecord>) override {
        events += 'a';
        ++adds;
        if (abortFlag != nullptr && adds == 1) *abortFlag = true;
        return !refuse;
    }
    std::string events;
    int adds = 0;
    bool refuse = false;
    std::atomic<bool>* abortFlag = nullptr;
};

// Supplies one map, one user database and one folder that together give each tested kind something
// to find, so that a single loop can cover them.
class SearchProtocolTest : public test::SearchMapTest {
protected:
    SearchProtocolTest() {
        SearchMapSpec spec;
        spec.areas = {{"Liechtenstein", -1}, {"Oberland", 0}, {"Vaduz", 1}};
        // The third street has column 0 and runs from (600000, 2000) to (600000, 4000), the
        // starting points of the first two, so a crossings request for it has results. The first
        // two share code 9490 and both start with "A", which serves the postal street request.
        spec.streets = {{"Aeulestrasse", 2, 2, "", -1, {"9490"}},
                        {"Altenbach", 2, 2, "", -1, {"9490"}},
                        {"Am Schrägen Weg", 2, 1, "", 0, {}}};
        spec.pois = {{10, 100, 0, "Agip Vaduz", 2}, {20, 200, 0, "Adler", 2}, {20, 20000, 0, "Alpenrose", 1}};
        spec.states = {{1, 1, "Oberland", "Upper Country"}, {2, 2, "Vaduz", "Capital"}};
        open(spec);
        bool created = false;
        // Expectations are used here because the ASSERT_ macros cannot be used in a constructor.
        EXPECT_EQ(db.open(dir.file("user.db"), created), 0);
        // Both favourites belong to category 1, the one request() selects, and both names begin
        // with "Apo", the text typed for them. Two matches let the test see whether a runner goes
        // on after the first was refused.
        for (const char* sql :
             {"CREATE TABLE favourites (favouriteId INTEGER PRIMARY KEY, categoryId INTEGER, name VARCHAR(30), "
              "x INTEGER, y INTEGER, iconName VARCHAR(20), timeEnd INTEGER, type INTEGER);",
              "CREATE TABLE groups (groupID INTEGER PRIMARY KEY, groupName VARCHAR(20), resourceID INTEGER, "
              "dynamic VARCHAR(6), groupIcon VARCHAR(20));",
              "CREATE TABLE categories (categoryID INTEGER PRIMARY KEY, groupId INTEGER, categoryName VARCHAR(30), "
              "readOnly VARCHAR(6), alertDistance INTEGER, minScale INTEGER, maxScale INTEGER, resourceID INTEGER, "
              "categoryIcon VARCHAR(20), visible VARCHAR(6), description VARCHAR(256));",
              "INSERT INTO groups VALUES (1, 'pharmacies', 616, 'true', 'group_pharmacies');",
              "INSERT INTO categories VALUES (1, 1, 'Apotheken', 'true', 1, 0, 5, 0, 'a', 'true', '');",
              "INSERT INTO categories VALUES (2, 1, 'Aerzte', 'true', 1, 0, 5, 0, 'a', 'true', '');",
              "INSERT INTO favourites VALUES (1, 1, 'Apotheke am Platz', 600100, 0, 'a', 0, 1);",
              "INSERT INTO favourites VALUES (2, 1, 'Apotheke Au', 600200, 0, 'a', 0, 1);"})
            EXPECT_EQ(db.directQuery(sql), 0) << sql;
        dir.write("folder/a.txt", "a");
        dir.write("folder/b.txt", "b");
    }

    // Writes the request of a kind; false for a kind this map cannot serve.
    void request(uint32_t kind) {
        // The engine is reset before the inputs are set again for each run. Most inputs are given
        // whatever the kind; the selected area and the postal entry depend on it.
        engine->reset();
        engine->setDatabase(&db);
        engine->setKind(kind);
        engine->setRequestPoint(kOriginX, kOriginY);
        // A selected area leaves the words without dictionary ranges.
        if (kind == kSearchAreaPois || kind == kSearchAreaPoiCategories || kind == kSearchAreaPoiGroups)
            engine->selectArea(static_cast<int32_t>(areaIndex[2]));
        // Both ends name area 2, Vaduz, which holds the three streets.
        engine->setStreetRange(areaIndex[2], areaIndex[2]);
        engine->setStreetElement(streetElements[2][0]);
        engine->setFavouriteCategory(1);
        engine->setFolderRequest(dir.file("folder"), {}, {dir.path().string()});
        // A postal entry is a value taken from the trie, so the code is looked up there first. The
        // assertion keeps a null trie from being used, but it leaves just this method and the
        // calling test goes on.
        if (kind == kSearchPostalStreets) {
            NameTrie* trie = engine->postalTrie();
            ASSERT_TRUE(trie != nullptr && trie->beginPrefix("9490"));
            engine->setPostalEntry(trie->nextEntry());
        }
    }

    // Hides the fixture's own dir: the database and the folder live here, while open() writes the
    // map into the other one. Declared before db, it is destroyed after it, so the database object
    // is gone before its directory.
    test::TempDir dir;
    DBManager db;
};

// Runs 16 kinds in 3 modes, 48 runs in all. The expected event string is "b", some "a", then "f";
// the string is printed with each failure together with kind and mode.
TEST_F(SearchProtocolTest, EveryKindBeginsAddsAndFinishesOnceLast) {
    const struct {
        uint32_t kind;
        const char* text;
    } kinds[] = {{kSearchTowns, "v"},
                 {kSearchStreets, "a"},
                 {kSearchPoiGroupsNear, ""},
                 {kSearchPoiCategoriesNear, ""},
                 {kSearchPoisNear, "a"},
                 {kSearchPlacesInDictionary, "v"},
                 {kSearchAreaPois, "a"},
                 {kSearchAreaPoiCategories, ""},
                 {kSearchAreaPoiGroups, ""},
                 {kSearchPostalCodes, "9"},
                 {kSearchPostalStreets, "a"},
                 {kSearchFavourites, "apo"},
                 {kSearchFolder, ""},
                 {kSearchCrossings, ""},
                 {kSearchFavouriteCategories, "a"},
                 {kSearchStates, ""}};
    enum Mode { kWhole, kRefuse, kAbort };
    for (const auto& k : kinds) {
        for (const Mode mode : {kWhole, kRefuse, kAbort}) {
            request(k.kind);
            EventSink events;
            events.refuse = mode == kRefuse;
            // The sink raises the same flag the engine was constructed with, so the abort arrives
            // in the middle of a run, from within add().
            events.abortFlag = mode == kAbort ? &abortFlag : nullptr;
            engine->setSink(&events);
            engine->setQueryText(k.text);
            engine->runQuery();
            // Lowered before the next run, which would otherwise start already aborted.
            abortFlag = false;
            const std::string& e = events.events;
            const std::string what = std::to_string(k.kind) + " mode " + std::to_string(mode) + ": " + e;
            // Stops here on a shorter string, since front() and back() need a character to read.
            ASSERT_GE(e.size(), 2u) << what;
            EXPECT_EQ(e.front(), 'b') << what;
            EXPECT_EQ(e.back(), 'f') << what;
            EXPECT_EQ(std::count(e.begin(), e.end(), 'b'), 1) << what;
            EXPECT_EQ(std::count(e.begin(), e.end(), 'f'), 1) << what;
            // A complete run must deliver something; a kind that found nothing would satisfy the
            // checks above with "bf" and prove little. The other modes expect exactly "baf", apart
            // from the states and a refused area POI search.
            if (mode == kWhole) {
                EXPECT_GE(events.adds, 1) << what;
            } else if (k.kind != kSearchStates && !(k.kind == kSearchAreaPois && mode == kRefuse)) {
                // The state list delivers every state whatever the answer;
                // the favourites join the POIs of an area after a refusal.
                EXPECT_EQ(events.adds, 1) << what;
            }
        }
    }
}

}  // namespace
}  // namespace korvel
