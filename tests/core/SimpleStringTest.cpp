/*
 * Checks a string class in which an empty string equals nothing, not even another empty one, and
 * assigning an empty text keeps the old value. Emptying a string therefore takes clear().
 */
#include "core/text/SimpleString.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(SimpleString, EmptyEqualsNothing) {
    SimpleString a, b;
    EXPECT_FALSE(a.equals(b));
    EXPECT_FALSE(a.equals(""));
    EXPECT_FALSE(a.equals("x"));
    SimpleString x("x");
    EXPECT_FALSE(x.equals(a));
    EXPECT_TRUE(x.equals(SimpleString("x")));
    EXPECT_FALSE(x.equals("X"));
}

TEST(SimpleString, AssignAndClear) {
    SimpleString s("Triesen");
    s.assign("");
    EXPECT_EQ(s.view(), "Triesen");
    s.assign(SimpleString());
    EXPECT_EQ(s.view(), "Triesen");
    s.assign("Eschen");
    EXPECT_EQ(s.view(), "Eschen");
    EXPECT_EQ(s.length(), 6u);
    // Copied before the clear, to show that the copy keeps its own text.
    SimpleString copy(s);
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(copy.view(), "Eschen");
}

}  // namespace
}  // namespace korvel
