/*
 * Searches the converted map through MapSearchEngine and compares the answers with the names and
 * postal codes the oracle took from the extract. The fixture opens a map, attaches the engine to
 * it, selects the town search and connects a sink that records what is found. Each test then goes
 * through find(), which runs one query and returns that same sink, so its contents have to be read
 * before the next query. One test builds a second map in another form and opens it in the same
 * fixture in place of the first.
 */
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
#include "support/TempDir.h"

namespace korvel {
namespace {

class Names : public SearchResultSink {
public:
    // Clearing here keeps the results of one query from running into the next.
    void begin(int32_t, int32_t) override {
        names.clear();
        descriptions.clear();
    }
    void finish(int32_t) override {}
    // The sink owns the record and lets it go on return, so the texts are copied out. Records of
    // other types are passed over without stopping the search.
    bool add(std::unique_ptr<SearchRecord> record) override {
        if (const auto* place = dynamic_cast<const SearchResultRecord*>(record.get())) {
            names.push_back(place->name);
            descriptions.push_back(place->detail.value_or(""));
        } else if (const auto* state = dynamic_cast<const MapStateEntry*>(record.get())) {
            // States add no description, so names and descriptions have matching positions only
            // when all results are places.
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
    void SetUp() override { open(test::liechtensteinMap().path); }
    // Also called in the middle of a test to switch to another map. It sets the search kind back
    // to towns and connects the sink again.
    void open(const std::string& path) {
        auto file = std::make_unique<MapFile>();
        ASSERT_TRUE(file->open(path));
        entry = std::make_unique<MapEntry>(std::move(file));
        ASSERT_TRUE(engine.attach(*entry)) << engine.lastError();
        engine.setKind(kSearchTowns);
        engine.setSink(&sink);
    }
    // A failed query is reported with its text, but the sink is still returned so that the
    // caller's own check runs as well.
    Names& find(const std::string& text) {
        engine.setQueryText(text);
        EXPECT_TRUE(engine.runQuery()) << text << ": " << engine.lastError();
        return sink;
    }

    // Declared first, so the page cache is there before a map is opened and goes only after the
    // engine and the entry are gone.
    ScopedPageCache pageCache;
    std::unique_ptr<MapEntry> entry;
    MapSearchEngine engine{nullptr, nullptr};
    Names sink;
};

TEST_F(PlaceSearchTest, EveryMunicipalityAndVillageIsFound) {
    const test::OsmOracle& oracle = test::liechtensteinOracle();
    // Liechtenstein has 11 municipalities, so a boundary lost while reading the extract shows up
    // here rather than as a shorter list of searches.
    EXPECT_EQ(oracle.municipalities.size(), 11u);
    std::vector<std::string> all = oracle.municipalities;
    all.insert(all.end(), oracle.villages.begin(), oracle.villages.end());
    for (const std::string& name : all) {
        EXPECT_TRUE(find(name).has(name)) << name;
        // The form that utf8Transcode() gives must lead to the same town, and the result must
        // still carry the name as the extract spells it.
        EXPECT_TRUE(find(utf8Transcode(name)).has(name)) << utf8Transcode(name);
    }
    EXPECT_TRUE(find("Nendeln").has("Nendeln"));
    EXPECT_TRUE(find("SCHAANWALD").has("Schaanwald"));
    // Each word of the query matches the beginning of a word in the name: "ga" for Gamprin and
    // "be" for Bendern. Comparing the whole list shows that nothing else matches.
    EXPECT_EQ(find("ga be").names, std::vector<std::string>{"Gamprin-Bendern"});
}

TEST_F(PlaceSearchTest, DistrictsAreStatesAndDescribeTheirTowns) {
    // A municipality is described by its district and country, a village by its municipality and
    // district.
    EXPECT_EQ(find("Mauren").descriptions, std::vector<std::string>{"Mauren (Wahlkreis Unterland, Liechtenstein)"});
    EXPECT_EQ(find("Nendeln").descriptions, std::vector<std::string>{"Nendeln (Eschen, Wahlkreis Unterland)"});
    engine.setKind(kSearchStates);
    // An empty query lists every state. The kind stays set, so the next find() searches states
    // too.
    EXPECT_EQ(find("").names, (std::vector<std::string>{"Wahlkreis Unterland", "Wahlkreis Oberland"}));
    EXPECT_EQ(find("unter").names, std::vector<std::string>{"Wahlkreis Unterland"});
}

// The postal-code trie lists the codes of the extract's addresses whose
// street the map has (the extract also holds a mistyped "94490" and a 9497
// only on roads the map does not carry), each with a street of that code.
TEST_F(PlaceSearchTest, PostalTrieListsTheAddressCodes) {
    NameTrie* trie = engine.postalTrie();
    ASSERT_NE(trie, nullptr);
    std::vector<std::string> codes;
    ASSERT_TRUE(trie->beginPrefix(""));
    // An entry value of 0 ends the listing. Any other value is the position of the entry's data,
    // which starts with the name id of a street.
    for (uint32_t data; (data = trie->nextEntry()) != 0;) {
        codes.push_back(trie->name());
        trie->seek(data);
        const uint32_t street = trie->readMbUint32();
        std::string name;
        EXPECT_GE(entry->mapFile->decodeName(street, name, MapFile::NameMode::FirstPart, nullptr, nullptr, false), 0);
        EXPECT_NE(name, "") << trie->name();
    }
    // Every code in the trie must occur in the extract. The reverse cannot be asked for, so the
    // number of missing codes is bounded below instead.
    const std::vector<std::string>& oracle = test::liechtensteinOracle().postcodes;
    for (const std::string& code : codes)
        EXPECT_TRUE(std::any_of(oracle.begin(), oracle.end(), [&](const std::string& o) {
            return foldedEquals(o, code);
        })) << code;
    // The 2 is added on the left because the sizes are unsigned, and subtracting it from a smaller
    // number would wrap around.
    EXPECT_GE(codes.size() + 2, oracle.size());
    for (const char* code : {"9487", "9490", "9494", "9495", "9498"})
        EXPECT_TRUE(std::find(codes.begin(), codes.end(), code) != codes.end()) << code;
}

// The same extract converted into the form of maps of several countries:
// the town word index takes over, with the country in every posting.
TEST_F(PlaceSearchTest, MultiCountryFormFindsTheSameTowns) {
    osm2map::MapBuilder builder = test::liechtensteinMap().builder();
    // The form has to be chosen before write(), and the network is the same one the ordinary map
    // was made from.
    builder.setMultiCountry(true);
    test::TempDir dir;
    const std::string path = dir.file("multi.map");
    std::string error;
    ASSERT_TRUE(builder.write(test::liechtensteinMap().network, path, error)) << error;
    open(path);
    uint32_t length = 0;
    // Shows that the town word index really is in the file, so that the searches below test this
    // form and not the ordinary one.
    EXPECT_NE(entry->mapFile->findSection(MapSearchEngine::kTownWordIndexSectionId, &length), 0u);
    EXPECT_EQ(find("ga be").names, std::vector<std::string>{"Gamprin-Bendern"});
    EXPECT_TRUE(find("SCHAANWALD").has("Schaanwald"));
    for (const std::string& name : test::liechtensteinOracle().municipalities)
        EXPECT_TRUE(find(name).has(name)) << name;
}

}  // namespace
}  // namespace korvel
