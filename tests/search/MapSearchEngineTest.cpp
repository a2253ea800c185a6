/*
 * Runs the map search against small maps built for each test and checks what reaches the sink. A
 * test describes areas, places and states in a SearchMapSpec, open() turns that into a map with an
 * engine attached, and run() sets a kind and a text and returns the collected records. The tests
 * share the fixture's engine, entry, sink and abort flag, and areaIndex translates a position in
 * the spec into the area number used by the map. Some tests replace the engine to give it a
 * registry, and must then attach the map again before searching.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "SearchMapFixture.h"
#include "core/config/AppEnvironment.h"
#include "mapdata/MapRegistry.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

using test::AreaDef;
using test::PlaceDef;
using test::SearchMapSpec;

// A multiset ignores the order of delivery but still counts duplicates, so a place reported twice
// fails the comparison.
std::multiset<std::string> sorted(const std::vector<std::string>& names) {
    return {names.begin(), names.end()};
}

// Portugal > Lisboa > Sintra, with streets-like place names that share
// their first words.
SearchMapSpec portugal() {
    // The number after an area's name is the position of its parent in this list, -1 for the root;
    // after a place's name it is the position of its area. Both Flores streets and O'Neil lie in
    // Sintra, Rua da Rua in Porto.
    SearchMapSpec spec;
    spec.areas = {{"Portugal", -1}, {"Lisboa", 0}, {"Sintra", 1}, {"Porto", 0}};
    spec.places = {{"Rua das Flores", 2}, {"Rua Flores", 2}, {"O'Neil", 2}, {"Rua da Rua", 3}};
    return spec;
}

class MapSearchEngineTest : public test::SearchMapTest {};

TEST_F(MapSearchEngineTest, TownSearchNeedsEveryWord) {
    open(portugal());
    const struct {
        const char* query;
        std::multiset<std::string> names;
    } cases[] = {
        {"rua", {"Rua das Flores", "Rua Flores", "Rua da Rua"}},
        {"rua da", {"Rua das Flores", "Rua da Rua"}},
        {"FLORES rua", {"Rua das Flores", "Rua Flores"}},
        {"neil", {"O'Neil"}},
        {"o'neil", {"O'Neil"}},
        {"oneil", {}},
        {"sin", {"Sintra"}},
        {"p", {"Portugal", "Porto"}},
        {"xyz", {}},
    };
    // Query words match the beginnings of words, in whatever order and case: "rua da" accepts
    // "das" but not Rua Flores. With the default delimiters the apostrophe separates words, so
    // "neil" finds O'Neil and "oneil" does not. A search without hits still finishes once.
    for (const auto& c : cases) {
        auto& sink = run(kSearchTowns, c.query);
        EXPECT_EQ(sorted(sink.names()), c.names) << c.query;
        EXPECT_EQ(sink.finishes, 1) << c.query;
    }
    // Finding nothing is not an error, so the searches for "oneil" and "xyz" must leave no message
    // behind.
    EXPECT_TRUE(engine->lastError().empty()) << engine->lastError();
}

TEST_F(MapSearchEngineTest, PlacesCarryTheirAreaDescription) {
    open(portugal());
    // Areas are found by the town search as well as places; Sintra is an area here.
    auto& sink = run(kSearchTowns, "sintra");
    ASSERT_EQ(sink.records.size(), 1u);
    const auto& town = static_cast<const SearchResultRecord&>(*sink.records[0]);
    EXPECT_EQ(town.type, kResultPlace);
    // The parents follow in brackets from the nearest outwards, ending with the root.
    EXPECT_EQ(town.detail, "Sintra (Lisboa, Portugal)");
    EXPECT_EQ(town.areaIndex, areaIndex[2]);
    EXPECT_NE(town.id, 0u);
    EXPECT_EQ(town.country, 100);

    std::string text;
    EXPECT_TRUE(engine->describeArea(areaIndex[0], text));
    EXPECT_EQ(text, "Portugal");
    EXPECT_TRUE(engine->describeArea(areaIndex[1], text));
    EXPECT_EQ(text, "Lisboa (Portugal)");
    // The text still holds Lisboa's description at this point, so the empty string below shows
    // that a failed call clears it.
    EXPECT_FALSE(engine->describeArea(99, text));
    EXPECT_EQ(text, "");
}

TEST_F(MapSearchEngineTest, IgnorableApostropheJoinsAWord) {
    SearchMapSpec spec = portugal();
    // The apostrophe is taken out of the delimiters and made ignorable, so O'Neil is indexed as
    // the single word "oneil". "neil" is then the middle of a word and no longer matches.
    spec.delimiters = " -()[]\t";
    spec.ignorable = "'";
    open(spec);
    EXPECT_EQ(run(kSearchTowns, "oneil").names(), std::vector<std::string>{"O'Neil"});
    EXPECT_EQ(run(kSearchTowns, "o'neil").names(), std::vector<std::string>{"O'Neil"});
    EXPECT_TRUE(run(kSearchTowns, "neil").names().empty());
}

TEST_F(MapSearchEngineTest, LookupWordFindsFoldedRanges) {
    SearchMapSpec spec;
    spec.areas = {{"Land", -1}};
    spec.places = {{"Ávila", 0},  {"Avenida", 0}, {"Avis", 0},     {"Straße", 0},
                   {"Strand", 0}, {"Москва", 0},  {"Мурманск", 0}, {"Ostrava", 0}};
    open(spec);
    // Case and accents are folded, and a word counts when it begins with the text: "av" covers
    // Ávila, Avenida and Avis, while "stra" leaves out Ostrava. The sharp s folds to a single s,
    // which is why "stras" finds Straße and "strasse" finds nothing.
    const struct {
        const char* word;
        uint32_t count;
    } cases[] = {{"av", 3}, {"ÁVI", 2},  {"avila", 1}, {"stra", 2}, {"stras", 1}, {"strasse", 0},
                 {"м", 2},  {"МОСК", 1}, {"ostr", 1},  {"zzz", 0},  {"a", 3},     {"land", 1}};
    for (const auto& c : cases) {
        SearchWords::Slot slot;
        slot.text = c.word;
        EXPECT_EQ(engine->lookupWord(slot), c.count != 0) << c.word;
        EXPECT_EQ(slot.count, c.count) << c.word;
        if (c.count != 0) {
            // Both ends of the range are inclusive: three words starting at position 4 would give
            // first 4 and last 6. The range is checked only when something was found.
            EXPECT_EQ(slot.last - slot.first + 1, c.count);
        }
    }
}

TEST_F(MapSearchEngineTest, MatchWordsNeedsADistinctWordPerQueryWord) {
    open(portugal());
    const struct {
        const char* query;
        const char* candidate;
        bool unmatched;
    } cases[] = {
        {"rua da", "Rua das Flores", false},
        {"rua da", "Rua Flores", true},
        {"rua rua", "Rua Flores", true},
        {"rua rua", "Rua da Rua", false},
        {"- ( )", "Anything", false},
        {"a b c d e f g", "a b c d e f", false},
        {"x", "", true},
        {"x", " - ", true},
        {"o'neil", "O'Neil", false},
        {"oneil", "O'Neil", true},
    };
    for (const auto& c : cases) {
        engine->setQueryText(c.query);
        // matchWords() returns true when the candidate does NOT match. One candidate word cannot
        // serve two query words, so "rua rua" needs a name with two of them. A query of separators
        // alone has no words and matches everything, while a candidate without words fails as soon
        // as the query has one.
        EXPECT_EQ(engine->matchWords(c.candidate), c.unmatched) << c.query << " / " << c.candidate;
    }
    // Words after the sixth are dropped, which is also why the seven-word query above matches a
    // candidate that has no "g".
    engine->setQueryText("a b c d e f g");
    EXPECT_EQ(engine->words().count(), 6u);
}

TEST_F(MapSearchEngineTest, RetypingKeepsSlotsAndTheirRanges) {
    open(portugal());
    engine->setKind(kSearchTowns);
    engine->setQueryText("rua fl");
    // A copy, because the next setQueryText() updates the slots in place.
    const SearchWords::Slot first = engine->words().slot(0);
    EXPECT_TRUE(first.changed);
    engine->setQueryText("rua flo");
    // "rua" is the same in both texts, so its slot keeps the range found before. Only the second
    // word, now "flo", is looked up again, and that happens in setQueryText() without a query
    // being run.
    EXPECT_FALSE(engine->words().slot(0).changed);
    EXPECT_EQ(engine->words().slot(0).count, first.count);
    EXPECT_TRUE(engine->words().slot(1).changed);
    EXPECT_GT(engine->words().slot(1).count, 0u);
}

TEST_F(MapSearchEngineTest, RefusalAndAbortStopThePlaceSearch) {
    open(portugal());
    sink = std::make_unique<test::CollectingSink>();
    // Three places match "rua", so a single record shows that the search stopped at the refusal. A
    // refusal makes runQuery() return false but does not skip the finish.
    sink->refuseAfter = 1;
    engine->setKind(kSearchTowns);
    engine->setSink(sink.get());
    engine->setQueryText("rua");
    EXPECT_FALSE(engine->runQuery());
    EXPECT_EQ(sink->records.size(), 1u);
    EXPECT_EQ(sink->finishes, 1);

    sink = std::make_unique<test::CollectingSink>();
    // Here the sink raises the engine's own abort flag after its second record, and the third
    // match must not arrive. The text from the first run is still set.
    sink->abortFlag = &abortFlag;
    sink->abortAfter = 2;
    engine->setSink(sink.get());
    EXPECT_FALSE(engine->runQuery());
    EXPECT_EQ(sink->records.size(), 2u);
    // The flag stays raised until someone clears it; the engine would take it as an abort of the
    // next search.
    abortFlag = false;
}

TEST_F(MapSearchEngineTest, UnknownKindsTouchNoSink) {
    open(portugal());
    // The sink is given to the engine but must see neither begin nor finish, so a caller cannot
    // wait for a finish after an unknown kind.
    for (uint32_t kind : {0u, 19u, 1000u}) {
        auto& sink = run(kind, "rua");
        EXPECT_EQ(sink.begins + sink.finishes, 0) << kind;
        EXPECT_TRUE(sink.records.empty());
    }
    // No provider client: no online search.
    EXPECT_EQ(run(kSearchProviders, "").begins, 0);
}

TEST_F(MapSearchEngineTest, StatesMatchEitherNameAndTheSinkOwnsCopies) {
    SearchMapSpec spec = portugal();
    // A state has an id, the position of its area, and two names. Lisboa's second name is the one
    // that satisfies "lis dis", as its first name has no word starting with "dis".
    spec.states = {{7, 1, "Lisboa", "Lisbon District"}, {8, 3, "Porto", "Northern"}};
    open(spec);
    EXPECT_EQ(run(kSearchStates, "").names(), (std::vector<std::string>{"Lisboa", "Porto"}));
    EXPECT_EQ(run(kSearchStates, "north").names(), std::vector<std::string>{"Porto"});
    auto& sink = run(kSearchStates, "lis dis");
    ASSERT_EQ(sink.records.size(), 1u);
    // Re-attaching rebuilds the engine's list; the sink's record stays whole.
    ASSERT_TRUE(engine->attach(*entry));
    const auto& state = static_cast<const MapStateEntry&>(*sink.records[0]);
    EXPECT_EQ(state.type, kResultState);
    EXPECT_EQ(state.id, 7u);
    EXPECT_EQ(state.secondName, "Lisbon District");
    ASSERT_EQ(state.ranges.size(), 1u);
    // The range runs from Lisboa to Sintra: a state covers its area together with the areas below
    // it.
    EXPECT_EQ(state.ranges[0].firstArea, areaIndex[1]);
    EXPECT_EQ(state.ranges[0].lastArea, areaIndex[2]);
}

TEST_F(MapSearchEngineTest, CurrentStateLimitsPlacesToItsAreas) {
    SearchMapSpec spec = portugal();
    spec.states = {{7, 1, "Lisboa", ""}, {8, 3, "Porto", ""}};
    open(spec);
    AppEnvironment environment;
    MapRegistry registry(environment);
    registry.currentCountry = 100;
    registry.currentState = 8;
    // A new engine starts without a map, so it has to be attached before the first query.
    engine = std::make_unique<MapSearchEngine>(&registry, &abortFlag);
    ASSERT_TRUE(engine->attach(*entry));
    // State 8 covers Porto alone. State 7 below is Lisboa, whose range takes in Sintra and its two
    // Flores streets.
    EXPECT_EQ(run(kSearchTowns, "rua").names(), std::vector<std::string>{"Rua da Rua"});
    // The registry is read again for each query, so a change of state needs no new attach.
    registry.currentState = 7;
    EXPECT_EQ(sorted(run(kSearchTowns, "rua").names()), (std::multiset<std::string>{"Rua das Flores", "Rua Flores"}));
    registry.currentState = kNoCountry;
    EXPECT_EQ(run(kSearchTowns, "rua").names().size(), 3u);
}

// Two countries in one map: the single-country form keeps to the current
// country's areas, the multi-country form finds both with their codes.
TEST_F(MapSearchEngineTest, MultiCountryFormsFindEveryCountry) {
    SearchMapSpec spec;
    spec.countries = {100, 101};
    spec.areas = {{"Aland", -1, 100}, {"Bland", -1, 101}};
    spec.places = {{"Alpha", 0}, {"Alpha Beta", 1}, {"Alpine", 1}};
    open(spec);
    // "Alpha Beta" matches the word too but belongs to country 101, so it must not appear here.
    EXPECT_EQ(run(kSearchTowns, "alpha").names(), std::vector<std::string>{"Alpha"});

    spec.multiCountry = true;
    open(spec);
    uint32_t length = 0;
    // A result of 0 means the section is absent. This makes sure that the map really has the town
    // word index before the searches below rely on it.
    EXPECT_NE(map().findSection(mapwriter::kTownWordIndexSectionId, &length), 0u);
    auto& sink = run(kSearchTowns, "alp");
    std::set<std::pair<std::string, uint16_t>> found;
    // The country is kept with the name, since finding the right places with the wrong codes would
    // otherwise pass.
    for (const auto& r : sink.records) found.emplace(static_cast<SearchResultRecord&>(*r).name, r->country);
    EXPECT_EQ(found,
              (std::set<std::pair<std::string, uint16_t>>{{"Alpha", 100}, {"Alpha Beta", 101}, {"Alpine", 101}}));
    EXPECT_EQ(sorted(run(kSearchTowns, "be al").names()), std::multiset<std::string>{"Alpha Beta"});
    // Kind 6 reads the dictionary's own word index.
    EXPECT_EQ(run(kSearchPlacesInDictionary, "alpine").names(), std::vector<std::string>{"Alpine"});
}

// A state of a map of two countries: its towns come from the dictionary's
// word index, and the engine's own town-index words are looked up again
// for the next query of the same text.
TEST_F(MapSearchEngineTest, StateOfAMultiCountryMapFindsItsTownsEveryTime) {
    SearchMapSpec spec;
    spec.countries = {100, 101};
    spec.areas = {{"Aland", -1, 100}, {"Bland", -1, 101}};
    spec.places = {{"Alpha", 0}, {"Alpine", 1}, {"Alpweg", 1}};
    spec.states = {{7, 1, "Bland", ""}};
    spec.multiCountry = true;
    open(spec);
    AppEnvironment environment;
    MapRegistry registry(environment);
    registry.currentCountry = 101;
    engine = std::make_unique<MapSearchEngine>(&registry, &abortFlag);
    ASSERT_TRUE(engine->attach(*entry));
    // The same state twice, then none, then the state again. The text stays "alp" throughout, so
    // word ranges left over from the other index would show up as wrong or missing names.
    const struct {
        uint16_t state;
        std::multiset<std::string> names;
    } cases[] = {
        {7, {"Alpine", "Alpweg"}},
        {7, {"Alpine", "Alpweg"}},
        {kNoCountry, {"Alpha", "Alpine", "Alpweg"}},
        {7, {"Alpine", "Alpweg"}},
    };
    for (const auto& c : cases) {
        registry.currentState = c.state;
        EXPECT_EQ(sorted(run(kSearchTowns, "alp").names()), c.names) << c.state;
    }
}

TEST_F(MapSearchEngineTest, CompositeMapIsSearchedOnlyWhileChosen) {
    SearchMapSpec spec;
    // The group's main country in the list is what makes this a composite map.
    spec.countries = {kGroupMainCountry, 101};
    spec.areas = {{"Group", -1, static_cast<uint8_t>(kGroupMainCountry)}, {"Bland", -1, 101}};
    spec.places = {{"Alpha", 0}, {"Alpine", 1}};
    spec.multiCountry = true;
    open(spec);
    EXPECT_TRUE(run(kSearchTowns, "alp").names().empty());
    // Setting the flag on the attached map is enough; the next query sees it without a new attach.
    map().registryFlags |= MapFlags::Chosen;
    EXPECT_EQ(sorted(run(kSearchTowns, "alp").names()), (std::multiset<std::string>{"Alpha", "Alpine"}));
}

TEST_F(MapSearchEngineTest, TwoLetterIndexAloneEndsALargeSearch) {
    SearchMapSpec spec;
    spec.areas = {{"Land", -1}};
    // All names begin with the same word, so the first search has to deliver every place, and the
    // second must still tell them apart by the number.
    for (int i = 0; i < 120; ++i) spec.places.push_back({"Saa " + std::to_string(i), 0});
    open(spec);
    EXPECT_EQ(run(kSearchTowns, "saa").records.size(), 120u);
    EXPECT_EQ(run(kSearchTowns, "saa 11").names().size(), 11u);  // 11 and 110-119
}

// The POI blocks of an area: its own, its children's through its range,
// and a village without data shares its municipality's.
TEST_F(MapSearchEngineTest, AreaDataCoversTheSubtree) {
    SearchMapSpec spec;
    // After the parent come the country and the area's POIs as pairs of category and count; the
    // last value says whether the area has data of its own. Village has none.
    spec.areas = {{"Country", -1},
                  {"Province", 0, 100, {{5, 1}}},
                  {"Town", 1, 100, {{5, 2}, {7, 1}}},
                  {"Village", 2, 100, {}, false},
                  {"Other", 0, 100, {{7, 1}}}};
    open(spec);
    uint32_t length = 0;
    const uint32_t section = map().findSection(mapwriter::kAreaTableSectionId, &length);
    // Collects the POI offsets in the engine's current scope by reading the area table directly.
    // An area that cannot be selected gives an empty set. The scope bounds are relative to the
    // section, as is the reader's position.
    auto offsetsIn = [&](int area) {
        std::multiset<uint32_t> out;
        if (!engine->selectArea(static_cast<int32_t>(areaIndex[static_cast<size_t>(area)]))) return out;
        MapReader r(map().file(), map().fileId(), section);
        r.seek(engine->scopeStart());
        while (r.tell() < engine->scopeEnd() && !r.failed()) {
            r.readMbUint32();
            const uint32_t end = r.readMbUint32() + r.tell();
            // Offsets are stored as differences and start again from 0 in each block: the numbers
            // 5 and 3 stand for the offsets 5 and 8.
            for (uint32_t offset = 0; r.tell() < end;) out.insert(offset += r.readMbUint32());
        }
        return out;
    };
    auto expected = [&](std::initializer_list<int> areas) {
        std::multiset<uint32_t> out;
        for (int a : areas)
            out.insert(areaPois[static_cast<size_t>(a)].begin(), areaPois[static_cast<size_t>(a)].end());
        return out;
    };
    // Town has no offsets but its own, and Village, without data, returns the same set. Province
    // adds its own to Town's, and the country reaches Other as well.
    EXPECT_EQ(offsetsIn(2), expected({2}));
    EXPECT_EQ(offsetsIn(3), expected({2}));
    EXPECT_EQ(offsetsIn(1), expected({1, 2}));
    EXPECT_EQ(offsetsIn(0), expected({1, 2, 4}));
    // The whole map drops the area's scope: no area's categories are listed.
    std::vector<uint16_t> categories;
    // Works on the area selected last, which is the country from the final offsetsIn() call above.
    // Moving that call changes what is listed here.
    engine->categoryMask(categories);
    ASSERT_FALSE(categories.empty());
    // False here is the expected answer for the whole map, not a failure: no single area is in
    // scope afterwards.
    EXPECT_FALSE(engine->selectArea(MapSearchEngine::kScopeWholeMap));
    engine->categoryMask(categories);
    EXPECT_TRUE(categories.empty());
}

// The folder listing stays inside the card: a folder outside it, or a
// sub-folder that climbs out, is not listed.
TEST_F(MapSearchEngineTest, FolderListingOnlyInsideTheCard) {
    open(portugal());
    test::TempDir card, outside;
    card.write("Korvel/itineraries/a.itn", "xyz");
    card.write("Korvel/itineraries/more/b.itn", "");
    outside.write("secret.txt", "x");
    const std::string root = card.path().string();
    // Each call uses a new sink, and the card's root is the one folder the listing may stay
    // within. Returns what runQuery() reported together with the names.
    auto list = [&](const std::string& folder, std::vector<std::string> subFolders) {
        sink = std::make_unique<test::CollectingSink>();
        engine->setKind(kSearchFolder);
        engine->setSink(sink.get());
        engine->setFolderRequest(folder, std::move(subFolders), {root});
        const bool ran = engine->runQuery();
        return std::make_pair(ran, sorted(sink->names()));
    };
    // From Korvel/itineraries, three steps up lead to the parent of the card's root, so that
    // sub-folder is skipped without failing the request. The files of "more" are listed along with
    // the folder itself.
    const auto inside = list(root + "/Korvel/itineraries", {"more", "../../.."});
    EXPECT_TRUE(inside.first);
    EXPECT_EQ(inside.second, (std::multiset<std::string>{"a.itn", "b.itn", "more"}));
    const auto& first = static_cast<const SearchResultRecord&>(*sink->records[0]);
    EXPECT_EQ(first.type, kResultFolderEntry);

    // This path begins with the card's root as a string, yet it leads to the neighbouring folder
    // once the dots are resolved. Comparing the beginnings of the strings would let it through.
    const auto escaped = list(root + "/Korvel/../../" + outside.path().filename().string(), {});
    EXPECT_FALSE(escaped.first);
    EXPECT_TRUE(escaped.second.empty());
    EXPECT_EQ(sink->begins, 0);
    EXPECT_FALSE(list(outside.path().string(), {}).first);
}

// Postal codes come back from the trie in order, each with its street
// element (after the country on maps of several countries).
TEST_F(MapSearchEngineTest, PostalTrieRoundTrip) {
    // The same codes are written in both map forms, because the entry's data starts with an extra
    // number on maps of several countries.
    for (const bool multi : {false, true}) {
        SearchMapSpec spec = portugal();
        spec.postcodes = {"9490", "1000-001", "9487"};
        spec.multiCountry = multi;
        open(spec);
        NameTrie* trie = engine->postalTrie();
        ASSERT_NE(trie, nullptr);
        EXPECT_EQ(engine->postalEntriesHaveCountry(), multi);
        std::vector<std::string> codes;
        // The prefix leaves out 1000-001, and the other two were given in the reverse of the order
        // expected back.
        ASSERT_TRUE(trie->beginPrefix("9"));
        // nextEntry() returns the position of the entry's data and 0 at the end. The loop moves
        // the trie's reader to that data, so the walk must carry on correctly after a seek.
        for (uint32_t data; (data = trie->nextEntry()) != 0;) {
            codes.push_back(trie->name());
            trie->seek(data);
            if (multi) {
                EXPECT_EQ(trie->readMbUint16(), 7);
            }
            EXPECT_EQ(trie->readMbUint32(), roadElement);
            EXPECT_EQ(trie->readMbInt32(), 1);  // the list ends after one street
        }
        EXPECT_EQ(codes, (std::vector<std::string>{"9487", "9490"}));
    }
}

// A word table whose record offsets point outside the section gives no
// result of its own (the two-letter index still answers) and says why.
TEST_F(MapSearchEngineTest, DamagedWordTableGivesNoResult) {
    open(portugal());
    uint32_t length = 0;
    const uint32_t section = map().findSection(MapSearchEngine::kDictionarySectionId, &length);
    MapReader r(map().file(), map().fileId(), section);
    const uint32_t words = r.readUint32(), tokens = r.readUint32();
    // The path is copied because the entry that owns the file is about to go. The engine is
    // released first, since it works on that entry, and the file is closed before it is
    // overwritten.
    const std::string path = map().path();
    engine.reset();
    entry.reset();
    {
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // Skips the 12-byte header and one 4-byte number for each word and token. With 3 words and
        // 5 tokens the junk would start 12 + 32 = 44 bytes into the section.
        std::fseek(f, static_cast<long>(section + 12 + 4 * (words + tokens)), SEEK_SET);
        // Four bytes per word, so each offset reads as 0xEEEEEEEE in either byte order, far beyond
        // the end of the section.
        const std::vector<uint8_t> junk(4 * words, 0xEE);
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    auto file = std::make_unique<MapFile>();
    ASSERT_TRUE(file->open(path));
    entry = std::make_unique<MapEntry>(std::move(file));
    engine = std::make_unique<MapSearchEngine>(nullptr, &abortFlag);
    // The damage lies in the word records, so what matters is how the search copes; the result of
    // attaching is not checked.
    engine->attach(*entry);
    auto& sink = run(kSearchTowns, "rua");
    EXPECT_EQ(sink.finishes, 1);
    EXPECT_NE(engine->lastError(), "");
    // Running the same text again must fail again: the error of the first run does not turn into
    // an empty success.
    EXPECT_FALSE(engine->runQuery());
}

}  // namespace
}  // namespace korvel
