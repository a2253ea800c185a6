#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "ConvertedMap.h"
#include "OsmOracle.h"
#include "core/text/TextFold.h"
#include "datafile/PageCache.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "search/MapSearchEngine.h"

namespace korvel {
namespace {

class Names : public SearchResultSink {
public:
    void begin(int32_t, int32_t) override {
        names.clear();
        descriptions.clear();
    }
    void finish(int32_t) override {}
    bool add(std::unique_ptr<SearchRecord> record) override {
        if (const auto* place = dynamic_cast<const SearchResultRecord*>(record.get())) {
            names.push_back(place->text1);
            descriptions.push_back(place->text2.value_or(""));
        } else if (const auto* state = dynamic_cast<const MapStateEntry*>(record.get())) {
            names.push_back(state->name);
        }
        return true;
    }
    bool has(const std::string& name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
};

class PlaceSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto file = std::make_unique<MapFile>();
        ASSERT_TRUE(file->open(test::liechtensteinMap().path));
        entry = std::make_unique<MapEntry>(std::move(file));
        ASSERT_TRUE(engine.attach(*entry)) << engine.lastError();
        engine.setKind(kSearchTowns);
        engine.setSink(&sink);
    }
    Names& find(const std::string& text) {
        engine.setQueryText(text);
        EXPECT_TRUE(engine.runQuery()) << text << ": " << engine.lastError();
        return sink;
    }

    ScopedPageCache pageCache;
    std::unique_ptr<MapEntry> entry;
    MapSearchEngine engine{nullptr, nullptr};
    Names sink;
};

TEST_F(PlaceSearchTest, EveryMunicipalityAndVillageIsFound) {
    const test::OsmOracle& oracle = test::liechtensteinOracle();
    EXPECT_EQ(oracle.municipalities.size(), 11u);
    std::vector<std::string> all = oracle.municipalities;
    all.insert(all.end(), oracle.villages.begin(), oracle.villages.end());
    for (const std::string& name : all) {
        EXPECT_TRUE(find(name).has(name)) << name;
        EXPECT_TRUE(find(utf8Transcode(name)).has(name)) << utf8Transcode(name);
    }
    EXPECT_TRUE(find("Nendeln").has("Nendeln"));
    EXPECT_TRUE(find("SCHAANWALD").has("Schaanwald"));
    EXPECT_EQ(find("ga be").names, std::vector<std::string>{"Gamprin-Bendern"});
}

TEST_F(PlaceSearchTest, DistrictsAreStatesAndDescribeTheirTowns) {
    EXPECT_EQ(find("Mauren").descriptions, std::vector<std::string>{"Mauren (Wahlkreis Unterland, Liechtenstein)"});
    EXPECT_EQ(find("Nendeln").descriptions, std::vector<std::string>{"Nendeln (Eschen, Wahlkreis Unterland)"});
    engine.setKind(kSearchStates);
    EXPECT_EQ(find("").names, (std::vector<std::string>{"Wahlkreis Unterland", "Wahlkreis Oberland"}));
    EXPECT_EQ(find("unter").names, std::vector<std::string>{"Wahlkreis Unterland"});
}

}  // namespace
}  // namespace korvel
