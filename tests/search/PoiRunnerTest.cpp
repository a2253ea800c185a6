// The POI runners: near the request point in growing boxes (each cell once,
// the 40 cap after a round, groups and categories once each, filters and
// words), in an area and its ancestors with ranks, and the groups and
// categories an area holds.
#include <gtest/gtest.h>

#include <set>

#include "SearchMapFixture.h"
#include "core/config/AppEnvironment.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/PoiVisibility.h"
#include "search/SearchEngines.h"

namespace korvel {
namespace {

using test::SearchMapSpec;

// These are positions in the area list of oberland(), so both orders must match. They serve as the
// area of a POI and as the subscript of areaIndex.
enum Area { kCountry, kOberland, kVaduz, kEbenholz };
constexpr uint16_t kFuel = 10, kRestaurant = 20;
constexpr uint16_t kMotoring = 3, kFood = 5;

SearchMapSpec oberland() {
    SearchMapSpec spec;
    // The second value is the parent's position, -1 for the top: one chain from Ebenholz up to
    // Liechtenstein. No POI below names Ebenholz, which the area search relies on.
    spec.areas = {{"Liechtenstein", -1}, {"Oberland", 0}, {"Vaduz", 1}, {"Ebenholz", 2, 100, {}, false}};
    spec.pois = {{kFuel, 100, 0, "Tankstelle Vaduz", kVaduz},
                 {kRestaurant, 500, 300, "Restaurant Adler", kVaduz},
                 {kFuel, 20000, 0, "Tankstelle Schaan", kOberland},
                 {kRestaurant, 150000, 0, "Restaurant Löwen", kCountry}};
    return spec;
}

class PoiRunnerTest : public test::SearchMapTest {
protected:
    void openWith(const SearchMapSpec& spec) {
        open(spec);
        tables.assignPoiCategory(kFuel, kMotoring, 1);
        tables.assignPoiCategory(kRestaurant, kFood, 1);
        engine->setPoiTables(&tables);
        engine->setRequestPoint(test::SearchMapTest::kOriginX, test::SearchMapTest::kOriginY);
    }
    // Sets both filters before each run, so a call without them clears what an earlier call left
    // on the engine.
    test::CollectingSink& runPois(uint32_t kind, const std::string& text, uint16_t group = MapSearchEngine::kAnyPoi,
                                  uint16_t category = MapSearchEngine::kAnyPoi) {
        engine->setPoiFilters(group, category);
        return run(kind, text);
    }
    // Keeps the order of delivery and any duplicates. The cast is unchecked, so the run must be of
    // a kind that delivers PoiRecord.
    static std::vector<std::string> poiNames(const test::CollectingSink& s) {
        std::vector<std::string> names;
        for (const auto& r : s.records) names.push_back(static_cast<const PoiRecord&>(*r).name);
        return names;
    }
    // Field is a pointer to a member of Record. The set drops duplicates, so a test for single
    // delivery must also compare the number of records.
    template <typename Record, typename Field>
    static std::set<uint16_t> ids(const test::CollectingSink& s, Field field) {
        std::set<uint16_t> out;
        for (const auto& r : s.records) out.insert(static_cast<const Record&>(*r).*field);
        return out;
    }

    PoiVisibility tables;
};

TEST_F(PoiRunnerTest, NearAPointNearestRoundsFirstWithFiltersAndWords) {
    openWith(oberland());
    const std::vector<std::string> all = poiNames(runPois(kSearchPoisNear, ""));
    ASSERT_EQ(all.size(), 4u);
    // Both POIs come in one round, whose inner order is left open, so they are compared as a set;
    // the farther two come in later rounds and have fixed places.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.begin() + 2),
              (std::set<std::string>{"Tankstelle Vaduz", "Restaurant Adler"}));
    EXPECT_EQ(all[2], "Tankstelle Schaan");
    EXPECT_EQ(all[3], "Restaurant Löwen");
    EXPECT_EQ(sink->finishes, 1);
    const auto& near = static_cast<const PoiRecord&>(*sink->records[0]);
    EXPECT_LT(near.distance, 100u);
    EXPECT_EQ(near.rank, 0u);

    // The last case combines both criteria: adler fits only a restaurant and the motoring filter
    // excludes it, so words and filters must hold together.
    const struct {
        const char* text;
        uint16_t group, category;
        std::set<std::string> names;
    } cases[] = {
        {"tank", MapSearchEngine::kAnyPoi, MapSearchEngine::kAnyPoi, {"Tankstelle Vaduz", "Tankstelle Schaan"}},
        {"", MapSearchEngine::kAnyPoi, kRestaurant, {"Restaurant Adler", "Restaurant Löwen"}},
        {"", kMotoring, MapSearchEngine::kAnyPoi, {"Tankstelle Vaduz", "Tankstelle Schaan"}},
        {"adler", kMotoring, MapSearchEngine::kAnyPoi, {}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> names = poiNames(runPois(kSearchPoisNear, c.text, c.group, c.category));
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.names) << c.text;
        EXPECT_EQ(names.size(), c.names.size()) << c.text;
    }
}

TEST_F(PoiRunnerTest, GroupsAndCategoriesNearAPointComeOnce) {
    openWith(oberland());
    // Four POIs share two categories in two groups, so they give two group records, and one
    // category record under the food filter.
    EXPECT_EQ(ids<PoiGroupRecord>(runPois(kSearchPoiGroupsNear, ""), &PoiGroupRecord::groupId),
              (std::set<uint16_t>{kMotoring, kFood}));
    EXPECT_EQ(sink->records.size(), 2u);
    EXPECT_EQ(ids<PoiCategoryRecord>(runPois(kSearchPoiCategoriesNear, "", kFood), &PoiCategoryRecord::categoryId),
              std::set<uint16_t>{kRestaurant});
    EXPECT_EQ(sink->records.size(), 1u);
}

// A search near the point scans every open map of the registry, the one
// under the point first: the neighbour's POIs come with their own map, each
// group once.
TEST_F(PoiRunnerTest, NearAPointScansEveryOpenMap) {
    SearchMapSpec neighbour;
    neighbour.countries = {101};
    neighbour.areas = {{"Nachbarland", -1, 101}};
    neighbour.pois = {{kFuel, 300, 0, "Tankstelle Nachbar", 0}};
    open(neighbour);
    openWith(oberland());
    AppEnvironment environment;
    MapRegistry registry(environment);
    registry.openMapFile(dir.file("search1.map"));
    registry.openMapFile(dir.file("search2.map"));
    ASSERT_EQ(registry.count(), 2);
    // Finds an entry by country, so the test does not depend on registry order. The cast of
    // nullptr gives both returns the one type that a deduced return type needs.
    auto mapOf = [&](uint16_t country) {
        for (int i = 0; i < registry.count(); ++i)
            if (registry.entry(i)->firstCountry() == country) return registry.entry(i);
        return static_cast<MapEntry*>(nullptr);
    };
    ASSERT_TRUE(mapOf(100) && mapOf(101));
    SearchEngines engines(registry, &abortFlag);
    engines.setPoiTables(&tables);
    // This engine is not the fixture's, so the request point set by openWith does not reach it and
    // is given again.
    MapSearchEngine* own = engines.engineFor(*mapOf(100));
    ASSERT_NE(own, nullptr);
    own->setRequestPoint(kOriginX, kOriginY);
    own->setPoiFilters(MapSearchEngine::kAnyPoi, MapSearchEngine::kAnyPoi);
    const struct {
        uint32_t kind;
        std::set<std::string> names;
        size_t records;
    } cases[] = {
        {kSearchPoisNear,
         {"Tankstelle Vaduz", "Restaurant Adler", "Tankstelle Schaan", "Restaurant Löwen", "Tankstelle Nachbar"},
         5},
        {kSearchPoiGroupsNear, {}, 2},
    };
    for (const auto& c : cases) {
        // The sink lives for one pass of the loop, so the engine must get the new one before each
        // run.
        test::CollectingSink found;
        own->setKind(c.kind);
        own->setSink(&found);
        own->setQueryText("");
        own->runQuery();
        EXPECT_EQ(found.records.size(), c.records) << c.kind;
        if (c.kind != kSearchPoisNear) continue;
        const std::vector<std::string> names = poiNames(found);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.names);
        for (const auto& r : found.records) {
            const auto& poi = static_cast<const PoiRecord&>(*r);
            const uint16_t country = poi.name == "Tankstelle Nachbar" ? 101 : 100;
            EXPECT_EQ(poi.country, country) << poi.name;
            EXPECT_EQ(poi.map, mapOf(country)->mapFile.get()) << poi.name;
        }
    }
}

// 30 POIs in the first box, 30 in the second, 30 far away: the search
// stops after the round that brought the sink to 40.
TEST_F(PoiRunnerTest, NearAPointStopsAfterTheRoundThatReachesForty) {
    SearchMapSpec spec = oberland();
    spec.pois.clear();
    // Round one brings 30, under 40, so the search goes on; round two makes it 60 and ends it
    // before any Fern. The result is 60 and not 40 because a round is completed once begun.
    for (int k = 0; k < 30; ++k) {
        spec.pois.push_back({kFuel, 100 + k, 0, "Nah " + std::to_string(k), kVaduz});
        spec.pois.push_back({kFuel, 2000 + k, 0, "Mitte " + std::to_string(k), kVaduz});
        spec.pois.push_back({kFuel, 12000 + k, 0, "Fern " + std::to_string(k), kOberland});
    }
    openWith(spec);
    const std::vector<std::string> names = poiNames(runPois(kSearchPoisNear, ""));
    EXPECT_EQ(names.size(), 60u);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("Fern"); }), 0);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 60u);  // each cell once
}

TEST_F(PoiRunnerTest, AreaPoisWalkUpWithRanks) {
    openWith(oberland());
    ASSERT_TRUE(engine->selectArea(static_cast<int32_t>(areaIndex[kEbenholz])));
    const test::CollectingSink& s = runPois(kSearchAreaPois, "");
    std::map<std::string, const PoiRecord*> byName;
    // The map keeps pointers into the records of s, so they must be read before the sink is
    // replaced below.
    for (const auto& r : s.records) byName[static_cast<const PoiRecord&>(*r).name] = &static_cast<const PoiRecord&>(*r);
    ASSERT_EQ(byName.size(), 4u);
    EXPECT_EQ(s.records.size(), 4u);  // Vaduz's data is Ebenholz's too: listed once
    // The rank counts the steps up from the selected area: Vaduz would be 1, but its data is also
    // Ebenholz's and is met at step 0. Oberland is 2 and Liechtenstein 3.
    EXPECT_EQ(byName["Tankstelle Vaduz"]->rank, 0u);
    EXPECT_EQ(byName["Tankstelle Vaduz"]->address, "Ebenholz (Vaduz, Oberland)");
    EXPECT_EQ(byName["Tankstelle Schaan"]->rank, 2u);
    EXPECT_EQ(byName["Restaurant Löwen"]->rank, 3u);
    EXPECT_EQ(runPois(kSearchAreaPois, "").records.size(), 4u) << "Ebenholz is selected again after the walk up";

    // Runs the engine directly, as a new sink with a limit is needed; kind and text stay from the
    // run above. Two restaurants pass the food filter: the sink takes one and refuses the next, so
    // runQuery returns false, yet the finish is still reported once.
    engine->setPoiFilters(kFood, MapSearchEngine::kAnyPoi);
    sink = std::make_unique<test::CollectingSink>();
    sink->refuseAfter = 1;
    engine->setSink(sink.get());
    EXPECT_FALSE(engine->runQuery());
    EXPECT_EQ(sink->records.size(), 1u);
    EXPECT_EQ(sink->finishes, 1);
}

TEST_F(PoiRunnerTest, AnAreaHoldsItsGroupsAndCategories) {
    openWith(oberland());
    ASSERT_TRUE(engine->selectArea(static_cast<int32_t>(areaIndex[kVaduz])));
    EXPECT_EQ(ids<PoiGroupRecord>(runPois(kSearchAreaPoiGroups, ""), &PoiGroupRecord::groupId),
              (std::set<uint16_t>{kMotoring, kFood}));
    EXPECT_EQ(ids<PoiCategoryRecord>(runPois(kSearchAreaPoiCategories, "", kMotoring), &PoiCategoryRecord::categoryId),
              std::set<uint16_t>{kFuel});
    EXPECT_EQ(sink->finishes, 1);
    std::vector<uint16_t> list;
    // The last run left the motoring filter on the engine; it is cleared so that both categories
    // can appear.
    engine->setPoiFilters(MapSearchEngine::kAnyPoi, MapSearchEngine::kAnyPoi);
    engine->categoryMask(list);
    EXPECT_EQ(list, (std::vector<uint16_t>{kFuel, kRestaurant}));
    // Oberland itself has only a fuel POI, but its list includes food, because the areas below it,
    // here Vaduz, count too.
    engine->groupMask(list, static_cast<int32_t>(areaIndex[kOberland]));
    EXPECT_EQ(list, (std::vector<uint16_t>{kMotoring, kFood}));
    // Without a scope the list is emptied, not left with the groups from the call above, and a
    // search reports its finish without a begin.
    engine->setAreaScope(MapSearchEngine::kScopeNone);
    engine->categoryMask(list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(runPois(kSearchAreaPoiGroups, "").begins);
    EXPECT_EQ(sink->finishes, 1);
}

// A map whose information marks emergency POIs lists the emergency group
// in every town, once, whatever its POIs.
TEST_F(PoiRunnerTest, EmergencyGroupJoinsTheTownsGroupsWhenTheMapSaysSo) {
    const struct {
        const char* flag;
        std::vector<uint16_t> groups;
    } cases[] = {
        {"1", {kMotoring, kFood, MapSearchEngine::kEmergencyGroup}},
        {"0", {kMotoring, kFood}},
    };
    for (const auto& c : cases) {
        SearchMapSpec spec = oberland();
        spec.infoXml = std::string("<mapinfo><emergencypoi>") + c.flag + "</emergencypoi></mapinfo>";
        openWith(spec);
        std::vector<uint16_t> list;
        // Vectors are compared, so the order counts: the emergency group follows the groups that
        // come from the POIs.
        engine->groupMask(list, static_cast<int32_t>(areaIndex[kOberland]));
        EXPECT_EQ(list, c.groups) << c.flag;
    }
}

}  // namespace
}  // namespace korvel
