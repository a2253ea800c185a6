// The spellings of one street name meet under one key, and a name gives the
// spellings a driver may type for it.
#include "StreetNames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvel::osm2map {
namespace {

TEST(StreetNames, SpellingsOfOneStreetShareTheKey) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Bendererstrasse", "Benderer Strasse", true},    // a space
        {"Oehri-Strasse", "Oehristrasse", true},          // a hyphen
        {"Hintergass", "Hintergasse", true},              // the final letter
        {"Landstr.", "Landstrasse", true},                // an abbreviation
        {"Oehri-Str.", "Oehri Strasse", true},            // both
        {"St. Florinsgasse", "Sankt Florinsgass", true},  // "St." for "Sankt"
        {"Rätikonstrasse", "Raetikonstrasse", true},      // an umlaut written out
        {"Fürst-Franz-Josef-Strasse", "Fuerst Franz Josef Strasse", true},
        {"Lettstrasse", "Lettstraße", true},   // the sharp s
        {"Zollstrasse", "ZOLLSTRASSE", true},  // the case
        {"Égliseweg", "Egliseweg", true},      // an accent
        {"Landstrasse", "Lindenstrasse", false},
        {"Hintergass", "Hinterweg", false},
        {"Im Rietle", "Im Riet", false},
    };
    for (const auto& c : cases) EXPECT_EQ(streetNameKey(c.a) == streetNameKey(c.b), c.same) << c.a << " / " << c.b;
}

TEST(StreetNames, ANameIsAlsoWrittenTheOtherWays) {
    const struct {
        const char* name;
        std::vector<std::string> spellings;  // among those given
        std::vector<std::string> never;
    } cases[] = {
        {"Benderer Strasse", {"Bendererstrasse", "Bendererstr."}, {"Benderer Strasse"}},
        {"Bendererstrasse", {"Benderer Strasse", "Bendererstr."}, {}},
        {"Oehri-Str.", {"Oehri-Strasse", "Oehristrasse"}, {}},
        {"Hintergass", {"Hintergasse"}, {}},
        {"Im Bretscha", {}, {"Imbretscha", "Im Bretschastrasse"}},
        {"Weg", {}, {"Weg"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> got = streetNameSpellings(c.name);
        for (const std::string& s : c.spellings)
            EXPECT_NE(std::find(got.begin(), got.end(), s), got.end()) << c.name << " lacks " << s;
        for (const std::string& s : c.never)
            EXPECT_EQ(std::find(got.begin(), got.end(), s), got.end()) << c.name << " gives " << s;
        if (c.spellings.empty()) {
            EXPECT_TRUE(got.empty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace korvel::osm2map
