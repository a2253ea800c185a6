/*
 * Checks how typed text is split into words and matched against names. Setting the text fills word
 * slots, and the rejection test then compares those words with a candidate, while the prefix
 * comparison works without slots.
 */
#include <gtest/gtest.h>

#include "search/SearchWords.h"

namespace korvel {
namespace {

// Each held word needs a candidate word of its own, in any order: "ma ma" passes "Mainz
// Marktplatz" but not "Mainz". The seventh word "g" is not held, so its absence rejects nothing.
TEST(SearchWordsTest, RejectsNamesLackingATypedWord) {
    const struct {
        const char* typed;
        const char* candidate;
        int rejected;
    } cases[] = {
        {"st jo", "Saint John's Wood", 1},
        {"sa jo", "Saint John's Wood", 0},
        {"JO SA", "Saint John's Wood", 0},
        {"ma ma", "Mainz Marktplatz", 0},
        {"ma ma", "Mainz", 1},
        {"cafe", "Café Müller", 0},
        {"muller", "Café Müller", 0},
        {"stra", "Straße", 0},
        {"strasse", "Straße", 1},
        {"- ()", "Anything", 0},
        {"x", "", 1},
        {"x", " ( ) ", 1},
        {"a b c d e f g", "a b c d e f", 0},
        {"мос", "Москва", 0},
        {"αθ", "Αθήνα", 0},
    };
    SearchWords words;
    for (const auto& c : cases) {
        words.setText(c.typed);
        EXPECT_EQ(words.rejects(c.candidate), c.rejected) << c.typed << " / " << c.candidate;
    }
}

TEST(SearchWordsTest, SlotsKeepWordsThatDidNotChange) {
    SearchWords words;
    words.setText("saint jo");
    EXPECT_EQ(words.count(), 2u);
    // A marker value: it survives the next setText because "saint" stays in slot 0.
    words.slot(0).count = 5;
    words.setText("  saint joh");
    EXPECT_FALSE(words.slot(0).changed);
    EXPECT_EQ(words.slot(0).count, 5u);
    EXPECT_TRUE(words.slot(1).changed);
    EXPECT_EQ(words.slot(1).text, "joh");

    words.setText("a b c d e f g h");
    EXPECT_EQ(words.count(), 6u);
    EXPECT_EQ(words.slot(5).text, "f");
    words.setText("--");
    EXPECT_EQ(words.count(), 0u);
    EXPECT_FALSE(words.slot(0).used);
    EXPECT_EQ(words.rejects("anything"), 0);
}

// Zero means the first text is a prefix of the second. Otherwise the first difference is returned:
// 'd' - 'c' = 1, or 'c' itself where the second text has ended.
TEST(SearchWordsTest, ComparePrefixAnswersTheFoldedDifference) {
    EXPECT_EQ(SearchWords::comparePrefix("ÄB", "abc"), 0);
    EXPECT_EQ(SearchWords::comparePrefix("abd", "abc\xc3\xa9"), 1);
    EXPECT_EQ(SearchWords::comparePrefix("b", "a"), 1);
    EXPECT_EQ(SearchWords::comparePrefix("abc", "ab"), 'c');
    EXPECT_EQ(SearchWords::comparePrefix("oneil", "O'Neil", "'"), 0);
}

}  // namespace
}  // namespace korvel
