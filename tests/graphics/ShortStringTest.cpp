/*
 * Checks a string class that keeps its characters in one block: when the block is reused or grown,
 * what null and empty input give, and how searching, cutting and case changes treat bytes. The
 * tests need no fixture; each builds its own short strings.
 */
#include "graphics/util/ShortString.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(ShortStringTest, AssignReusesTheBlockOnlyWhenItFits) {
    ShortString s("landmark");
    const char* block = s.c_str();
    s.assign("tower");
    EXPECT_EQ(s.c_str(), block);
    EXPECT_EQ(s.length(), 5);
    // The shorter text keeps the old block of 8; the longer one below gets exactly its 18
    // characters.
    EXPECT_EQ(s.capacity(), 8);
    s.assign("a much longer name");
    EXPECT_EQ(s.capacity(), 18);
    EXPECT_TRUE(s == "a much longer name");
    s.assign(nullptr);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_STREQ(s.c_str(), "");
    s.assign("x");
    // The source is the string's own block, so it must survive being overwritten.
    s.assign(s.c_str());
    EXPECT_TRUE(s == "x");
}

TEST(ShortStringTest, ConstructionFromALengthAndAppending) {
    EXPECT_TRUE(ShortString("abcdef", 3) == "abc");
    EXPECT_TRUE(ShortString("abc", 0).isEmpty());
    EXPECT_TRUE(ShortString(nullptr, 4).isEmpty());
    ShortString s;
    s.append("ab");
    EXPECT_TRUE(s == "ab");
    // Appending a string to itself must read the old characters before the block is replaced or
    // lengthened.
    s.append(s);
    EXPECT_TRUE(s == "abab");
    EXPECT_EQ(s.capacity(), 4);
    s.append("");
    EXPECT_TRUE((s + "c") == "ababc");
    EXPECT_TRUE((s + ShortString("d")) == "ababd");
    EXPECT_TRUE(s == "abab");
}

TEST(ShortStringTest, ComparisonAndSearch) {
    EXPECT_TRUE(ShortString() == static_cast<const char*>(nullptr));
    EXPECT_FALSE(ShortString("a") == static_cast<const char*>(nullptr));
    EXPECT_TRUE(ShortString() == ShortString(""));
    EXPECT_TRUE(ShortString("ab").lessThan(ShortString("abc")));
    // 0xC3 is 195 unsigned, above 'z' at 122; as a signed char it would be negative and sort
    // first.
    EXPECT_TRUE(ShortString("\xC3").greaterThan(ShortString("z")));  // unsigned bytes
    const ShortString abab("abab");
    EXPECT_EQ(abab.find(ShortString("ab")), 0);
    EXPECT_EQ(abab.rfind(ShortString("ab")), 2);
    EXPECT_EQ(abab.find(ShortString("")), 0);
    EXPECT_EQ(ShortString().find(ShortString("a")), -1);
    EXPECT_EQ(abab.find(ShortString("ba")), 1);
    EXPECT_EQ(abab.rfind(ShortString("c")), -1);
}

TEST(ShortStringTest, SubstringAndCase) {
    const ShortString s("Tower-1");
    EXPECT_TRUE(s.substring(s.length(), 1).isEmpty());
    EXPECT_TRUE(s.substring(0, 0).isEmpty());
    // A negative start gives an empty string, whereas a length that runs past the end is cut.
    EXPECT_TRUE(s.substring(-1, 3).isEmpty());
    EXPECT_TRUE(s.substring(5, 100) == "-1");
    EXPECT_TRUE(s.toLower() == "tower-1");
    // Only ASCII letters change; the two-byte UTF-8 letters pass through untouched.
    EXPECT_TRUE(ShortString("\xC3\x89t\xC3\xA9").toUpper() == "\xC3\x89T\xC3\xA9");
}

}  // namespace
}  // namespace korvel
