// The streets of a town (kind 2): every typed word needed, one row per
// street however many roads it has, a road named through its street, the
// widening to the enclosing area in round 1, refusal; and the area that
// lists a street.
#include <gtest/gtest.h>

#include <set>

#include "SearchMapFixture.h"

namespace korvel {
namespace {

using test::SearchMapSpec;

enum Area { kCountry, kOberland, kSchaan, kUnterland, kEschen, kNendeln };
enum Street { kPardiel, kLandstrasse, kGapetsch, kEssane, kEschner };

SearchMapSpec liechtenstein() {
    SearchMapSpec spec;
    spec.areas = {{"Liechtenstein", -1}, {"Oberland", 0}, {"Schaan", 1},
                  {"Unterland", 0},      {"Eschen", 3},   {"Nendeln", 4, 100, {}, false}};
    spec.streets = {{"Im Pardiel", kSchaan, 2, ""},
                    {"Landstrasse", kSchaan, 3, "Rheinbrücke"},
                    {"Gapetschstrasse", kSchaan, 1, ""},
                    {"Essanestrasse", kEschen, 1, ""},
                    {"Eschner Strasse", kNendeln, 1, ""}};
    return spec;
}

class StreetRunnerTest : public test::SearchMapTest {
protected:
    StreetRunnerTest() { open(liechtenstein()); }
    test::CollectingSink& streets(Area town, const std::string& text) {
        sink = std::make_unique<test::CollectingSink>();
        EXPECT_TRUE(engine->requestTownStreets(sink.get(), areaIndex[town]));
        engine->setQueryText(text);
        engine->runQuery();
        return *sink;
    }
    static const SearchResultRecord& row(const test::CollectingSink& s, size_t i) {
        return static_cast<const SearchResultRecord&>(*s.records.at(i));
    }
};

TEST_F(StreetRunnerTest, EveryWordFindsOneRowPerStreet) {
    entry->areaExpansion = false;
    const struct {
        const char* text;
        std::set<std::string> names;
    } cases[] = {
        {"pardiel", {"Im Pardiel"}},
        {"im pa", {"Im Pardiel"}},
        {"pa im", {"Im Pardiel"}},
        {"im land", {}},
        {"strasse", {}},  // a word starts the street's words, not their middle
        {"gap", {"Gapetschstrasse"}},
        {"rhein", {"Rheinbrücke (Landstrasse)"}},
        {"l", {"Landstrasse"}},
        {"ess", {}},  // Eschen's street
    };
    for (const auto& c : cases) {
        const test::CollectingSink& s = streets(kSchaan, c.text);
        const std::vector<std::string> names = s.names();
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.names) << c.text;
        EXPECT_EQ(names.size(), c.names.size()) << c.text;
        EXPECT_EQ(s.begins, 1);
        EXPECT_EQ(s.finishes, 1);
    }
    const test::CollectingSink& s = streets(kSchaan, "pardiel");
    const SearchResultRecord& pardiel = row(s, 0);
    EXPECT_EQ(pardiel.type, kResultStreet);
    EXPECT_EQ(pardiel.text2, "Schaan (Oberland, Liechtenstein)");
    EXPECT_EQ(pardiel.value1, streetRecords[kPardiel]);
    EXPECT_EQ(pardiel.value2, areaIndex[kSchaan]);
    EXPECT_EQ(pardiel.flags >> 16, 0u);
    EXPECT_EQ(pardiel.flags & 0xFFFF, 1u);  // one word hit
}

TEST_F(StreetRunnerTest, WideningAddsTheEnclosingAreaInRoundOne) {
    const test::CollectingSink& s = streets(kNendeln, "e");
    ASSERT_EQ(s.records.size(), 2u);
    EXPECT_EQ(row(s, 0).text1, "Eschner Strasse");
    EXPECT_EQ(row(s, 0).flags >> 16, 0u);
    EXPECT_EQ(row(s, 1).text1, "Essanestrasse");
    EXPECT_EQ(row(s, 1).flags >> 16, 1u);
    EXPECT_EQ(row(s, 1).text2, "Eschen (Unterland, Liechtenstein)");

    entry->areaExpansion = false;
    EXPECT_EQ(streets(kNendeln, "e").names(), std::vector<std::string>{"Eschner Strasse"});
}

TEST_F(StreetRunnerTest, RefusalAndAbortEndTheRunWithOneFinish) {
    test::CollectingSink& refused = streets(kSchaan, "");
    EXPECT_TRUE(refused.records.empty());
    EXPECT_EQ(refused.finishes, 1);

    sink = std::make_unique<test::CollectingSink>();
    sink->refuseAfter = 1;
    engine->requestTownStreets(sink.get(), areaIndex[kSchaan]);
    engine->setQueryText("l");  // Landstrasse and its own-named road
    EXPECT_FALSE(engine->runQuery());
    EXPECT_EQ(sink->records.size(), 1u);
    EXPECT_EQ(sink->finishes, 1);

    abortFlag = true;
    const test::CollectingSink& aborted = streets(kSchaan, "gap");
    EXPECT_TRUE(aborted.records.empty());
    EXPECT_EQ(aborted.finishes, 1);
    abortFlag = false;

    EXPECT_FALSE(engine->requestTownStreets(sink.get(), 999));
}

TEST_F(StreetRunnerTest, StreetAreaFindsTheListHoldingTheStreet) {
    EXPECT_EQ(engine->streetArea(streetElements[kPardiel][1]), areaIndex[kSchaan]);
    EXPECT_EQ(engine->streetArea(streetRecords[kEssane]), areaIndex[kEschen]);
    EXPECT_EQ(engine->streetArea(streetElements[kEschner][0]), areaIndex[kNendeln]);
    EXPECT_EQ(engine->streetArea(roadElement), 0u);  // a road without name
}

}  // namespace
}  // namespace korvel
