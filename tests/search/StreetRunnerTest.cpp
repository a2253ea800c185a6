// The street runners: the streets of a town (kind 2: every typed word
// needed, one row per street however many roads it has, a road named
// through its street, the widening to the enclosing area in round 1,
// refusal), the area that lists a street, the crossings of a street
// (kind 14) and the postal codes, named by their street or town, with their
// streets (kinds 10 and 11).
#include <gtest/gtest.h>

#include <set>

#include "SearchMapFixture.h"
#include "core/text/LanguageTable.h"

namespace korvel {
namespace {

using test::SearchMapSpec;

// The values index spec.areas and, through it, areaIndex, so their order must match the list in
// liechtenstein().
enum Area { kCountry, kOberland, kSchaan, kUnterland, kEschen, kNendeln };
// Same rule for spec.streets, streetElements and streetRecords. The position also sets a row
// street's y, so reordering moves the crossings.
enum Street { kPardiel, kLandstrasse, kGapetsch, kEssane, kEschner, kFeldkircher };

SearchMapSpec liechtenstein() {
    SearchMapSpec spec;
    spec.areas = {{"Liechtenstein", -1}, {"Oberland", 0}, {"Schaan", 1},
                  {"Unterland", 0},      {"Eschen", 3},   {"Nendeln", 4, 100, {}, false}};
    // Feldkircher Strasse runs north at x = 601000 from y = 2000 to 8000, through point 1 of the
    // first four streets. Eschner Strasse lies at y = 10000 and is not reached. On Landstrasse
    // that point joins road 0, named Rheinbrücke, to road 1, so this one crossing yields two
    // names.
    spec.streets = {
        {"Im Pardiel", kSchaan, 2, "", -1, {"9494"}},       {"Landstrasse", kSchaan, 3, "Rheinbrücke", -1, {"9494"}},
        {"Gapetschstrasse", kSchaan, 1, "", -1, {"9494"}},  {"Essanestrasse", kEschen, 1, "", -1, {"9492"}},
        {"Eschner Strasse", kNendeln, 1, "", -1, {"9485"}}, {"Feldkircher Strasse", kSchaan, 3, "", 1, {}}};
    spec.postcodes = {"9490"};  // on a road without name
    return spec;
}

class StreetRunnerTest : public test::SearchMapTest {
protected:
    StreetRunnerTest() { open(liechtenstein()); }
    // requestTownStreets takes the sink and the town's name record offset, so kind and sink are
    // not set separately here. The sink of the previous search is destroyed, and references to it
    // with it.
    test::CollectingSink& streets(Area town, const std::string& text) {
        sink = std::make_unique<test::CollectingSink>();
        EXPECT_TRUE(engine->requestTownStreets(sink.get(), areaIndex[town]));
        engine->setQueryText(text);
        engine->runQuery();
        return *sink;
    }
    // Like run(), with a limit on the records accepted; 0 means no limit. The street element or
    // postal entry set on the engine before the call is left alone.
    test::CollectingSink& runKind(uint32_t kind, const std::string& text, size_t refuseAfter = 0) {
        sink = std::make_unique<test::CollectingSink>();
        sink->refuseAfter = refuseAfter;
        engine->setKind(kind);
        engine->setSink(sink.get());
        engine->setQueryText(text);
        engine->runQuery();
        return *sink;
    }
    // Drops duplicates and order, so tests that care about repeated rows also compare the number
    // of names.
    static std::set<std::string> nameSet(const test::CollectingSink& s) {
        const std::vector<std::string> names = s.names();
        return {names.begin(), names.end()};
    }
    // The cast is unchecked and fits just the kinds that deliver SearchResultRecord; a missing row
    // makes at() throw.
    static const SearchResultRecord& row(const test::CollectingSink& s, size_t i) {
        return static_cast<const SearchResultRecord&>(*s.records.at(i));
    }
};

TEST_F(StreetRunnerTest, EveryWordFindsOneRowPerStreet) {
    // Without widening, the search stays in Schaan, which is why "ess" must find nothing although
    // Eschen has Essanestrasse.
    entry->areaExpansion = false;
    const struct {
        const char* text;
        std::set<std::string> names;
    } cases[] = {
        {"pardiel", {"Im Pardiel"}},
        {"im pa", {"Im Pardiel"}},
        {"pa im", {"Im Pardiel"}},
        {"im land", {}},
        {"strasse", {"Feldkircher Strasse"}},  // not Gapetschstrasse: words match from their start
        {"gap", {"Gapetschstrasse"}},
        {"rhein", {"Rheinbrücke (Landstrasse)"}},
        {"l", {"Landstrasse"}},
        {"ess", {}},  // Eschen's street
    };
    for (const auto& c : cases) {
        const test::CollectingSink& s = streets(kSchaan, c.text);
        const std::vector<std::string> names = s.names();
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.names) << c.text;
        // The set would hide a street reported once per road; comparing the counts shows it.
        EXPECT_EQ(names.size(), c.names.size()) << c.text;
        EXPECT_EQ(s.begins, 1);
        EXPECT_EQ(s.finishes, 1);
    }
    const test::CollectingSink& s = streets(kSchaan, "pardiel");
    const SearchResultRecord& pardiel = row(s, 0);
    EXPECT_EQ(pardiel.type, kResultStreet);
    EXPECT_EQ(pardiel.detail, "Schaan (Oberland, Liechtenstein)");
    // The row is identified by the street record, not by one of its roads.
    EXPECT_EQ(pardiel.id, streetRecords[kPardiel]);
    EXPECT_EQ(pardiel.areaIndex, areaIndex[kSchaan]);
    // The upper 16 bits of flags hold the round in which the row was found, the lower 16 the
    // number of word hits.
    EXPECT_EQ(pardiel.flags >> 16, 0u);
    EXPECT_EQ(pardiel.flags & 0xFFFF, 1u);  // one word hit
}

// Nendeln has just Eschner Strasse, found in round 0. Its parent Eschen then contributes
// Essanestrasse in round 1, and that row's detail names Eschen instead of the requested town.
TEST_F(StreetRunnerTest, WideningAddsTheEnclosingAreaInRoundOne) {
    const test::CollectingSink& s = streets(kNendeln, "e");
    ASSERT_EQ(s.records.size(), 2u);
    EXPECT_EQ(row(s, 0).name, "Eschner Strasse");
    EXPECT_EQ(row(s, 0).flags >> 16, 0u);
    EXPECT_EQ(row(s, 1).name, "Essanestrasse");
    EXPECT_EQ(row(s, 1).flags >> 16, 1u);
    EXPECT_EQ(row(s, 1).detail, "Eschen (Unterland, Liechtenstein)");

    entry->areaExpansion = false;
    EXPECT_EQ(streets(kNendeln, "e").names(), std::vector<std::string>{"Eschner Strasse"});
}

TEST_F(StreetRunnerTest, RefusalAndAbortEndTheRunWithOneFinish) {
    // An empty text delivers no streets of a town, yet the run still reports its finish.
    test::CollectingSink& refused = streets(kSchaan, "");
    EXPECT_TRUE(refused.records.empty());
    EXPECT_EQ(refused.finishes, 1);

    sink = std::make_unique<test::CollectingSink>();
    // The sink stores a record before it answers, so a limit of 1 leaves one record although that
    // record was refused.
    sink->refuseAfter = 1;
    engine->requestTownStreets(sink.get(), areaIndex[kSchaan]);
    engine->setQueryText("l");  // Landstrasse and its own-named road
    EXPECT_FALSE(engine->runQuery());
    EXPECT_EQ(sink->records.size(), 1u);
    EXPECT_EQ(sink->finishes, 1);

    // Raised before the run starts, so nothing is delivered, but finish still has to come.
    abortFlag = true;
    const test::CollectingSink& aborted = streets(kSchaan, "gap");
    EXPECT_TRUE(aborted.records.empty());
    EXPECT_EQ(aborted.finishes, 1);
    abortFlag = false;

    // 999 is not the offset of an area, and the request reports that by returning false.
    EXPECT_FALSE(engine->requestTownStreets(sink.get(), 999));
}

// The lookup accepts the offset of a road or of a street record, and answers 0 where no area lists
// the street.
TEST_F(StreetRunnerTest, StreetAreaFindsTheListHoldingTheStreet) {
    EXPECT_EQ(engine->streetArea(streetElements[kPardiel][1]), areaIndex[kSchaan]);
    EXPECT_EQ(engine->streetArea(streetRecords[kEssane]), areaIndex[kEschen]);
    EXPECT_EQ(engine->streetArea(streetElements[kEschner][0]), areaIndex[kNendeln]);
    EXPECT_EQ(engine->streetArea(roadElement), 0u);  // a road without name
}

TEST_F(StreetRunnerTest, CrossingsNeverListTheStreetItself) {
    const struct {
        Street street;
        const char* text;
        std::set<std::string> names;
    } cases[] = {
        {kFeldkircher, "", {"Im Pardiel", "Rheinbrücke", "Landstrasse", "Gapetschstrasse", "Essanestrasse"}},
        {kFeldkircher, "land", {"Landstrasse"}},
        {kLandstrasse, "", {"Rheinbrücke", "Feldkircher Strasse"}},
        {kEschner, "", {}},
    };
    for (const auto& c : cases) {
        // The last road stands for the whole street. Landstrasse's last road spans x = 602000 to
        // 603000, away from the crossing at 601000, so the expected rows appear just when the
        // street's other roads are examined too.
        engine->setStreetElement(streetElements[c.street].back());
        const test::CollectingSink& s = runKind(kSearchCrossings, c.text);
        EXPECT_EQ(nameSet(s), c.names) << c.street << " " << c.text;
        EXPECT_EQ(s.names().size(), c.names.size());
        EXPECT_EQ(s.finishes, 1);
    }
    // Starting from the first road, the single accepted row must name that road as the element
    // where the crossing lies.
    engine->setStreetElement(streetElements[kFeldkircher][0]);
    const test::CollectingSink& one = runKind(kSearchCrossings, "", 1);
    ASSERT_EQ(one.records.size(), 1u);
    EXPECT_EQ(one.finishes, 1);
    const auto& crossing = row(one, 0);
    EXPECT_EQ(crossing.type, kResultCrossing);
    EXPECT_EQ(crossing.element, streetElements[kFeldkircher][0]);
}

TEST_F(StreetRunnerTest, PostalCodesAndTheirStreets) {
    const test::CollectingSink& codes = runKind(kSearchPostalCodes, "94");
    ASSERT_EQ(codes.records.size(), 4u);
    // Keyed by code so that the test does not depend on the order of delivery. The pointers lead
    // into the current sink and are valid until the next runKind().
    std::map<std::string, const SearchResultRecord*> byCode;
    for (size_t i = 0; i < codes.records.size(); ++i) byCode[row(codes, i).name] = &row(codes, i);
    ASSERT_EQ(byCode.size(), 4u);
    EXPECT_EQ(byCode["9492"]->detail, "Essanestrasse");
    EXPECT_FALSE(byCode["9492"]->severalStreets);
    EXPECT_TRUE(byCode["9494"]->severalStreets);
    EXPECT_EQ(byCode["9494"]->detail, "Schaan");          // several streets: their town
    EXPECT_EQ(byCode["9490"]->detail, getString(15, 6));  // a road without name
    // Copied out now, because the next search destroys the records. The local hides the fixture's
    // entry member for the rest of the test.
    const uint32_t entry = byCode["9494"]->trieEntry;
    EXPECT_EQ(runKind(kSearchPostalCodes, "948").names(), std::vector<std::string>{"9485"});
    EXPECT_TRUE(runKind(kSearchPostalCodes, "8").records.empty());
    EXPECT_EQ(sink->finishes, 1);

    // Set once and used by the three searches below, which narrow the streets of 9494 by text or
    // by refusal.
    engine->setPostalEntry(entry);
    EXPECT_EQ(nameSet(runKind(kSearchPostalStreets, "")),
              (std::set<std::string>{"Im Pardiel", "Landstrasse", "Gapetschstrasse"}));
    EXPECT_EQ(runKind(kSearchPostalStreets, "gap").names(), std::vector<std::string>{"Gapetschstrasse"});
    EXPECT_EQ(runKind(kSearchPostalStreets, "", 2).records.size(), 2u);
    EXPECT_EQ(sink->finishes, 1);
    // The id of a postal street row can be passed to streetArea to get back to its town.
    EXPECT_EQ(engine->streetArea(row(*sink, 0).id), areaIndex[kSchaan]);
}

// 35 codes and 45 streets of one code: the runners stop at 30 and 40.
TEST(StreetRunnerCaps, PostalCodesStopAtThirtyAndStreetsAtForty) {
    // Deriving from the fixture and defining TestBody makes it possible to create the object
    // inside a plain TEST and call the body directly. SetUp is not run on this path, so the body
    // opens the map itself.
    struct Caps : test::SearchMapTest {
        void TestBody() override {
            SearchMapSpec spec;
            spec.areas = {{"Liechtenstein", -1}};
            // Codes 9000 to 9034 share the prefix "90", which 9999 does not have, so the first
            // search counts just these 35. The 45 streets share one code and therefore form a
            // single entry.
            for (int i = 0; i < 35; ++i) spec.postcodes.push_back(std::to_string(9000 + i));
            for (int i = 0; i < 45; ++i) spec.streets.push_back({"Weg " + std::to_string(i), 0, 1, "", -1, {"9999"}});
            open(spec);
            EXPECT_EQ(run(kSearchPostalCodes, "90").records.size(), 30u);
            const test::CollectingSink& all = run(kSearchPostalCodes, "9999");
            // Guards the access to records[0] below, which supplies the entry for the street
            // search.
            ASSERT_EQ(all.records.size(), 1u);
            engine->setPostalEntry(static_cast<const SearchResultRecord&>(*all.records[0]).trieEntry);
            EXPECT_EQ(run(kSearchPostalStreets, "").records.size(), 40u);
        }
    } caps;
    caps.TestBody();
}

}  // namespace
}  // namespace korvel
