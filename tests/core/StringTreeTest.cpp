#include "core/containers/StringTree.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(StringTree, FindsByByteOrder) {
    // motorway has highway below it and trunk above; trunk has straße below and étape above.
    StringTreeNode motorway{1, "motorway"}, highway{1, "highway"}, trunk{1, "trunk"},
        strasse{1,
                "stra\xC3\x9F"
                "e"},
        accented{1, "\xC3\xA9tape"};
    motorway.smaller = &highway;
    motorway.greater = &trunk;
    trunk.smaller = &strasse;
    trunk.greater = &accented;  // bytes above 0x7F sort after ASCII
    highway.parent = trunk.parent = &motorway;
    strasse.parent = accented.parent = &trunk;

    EXPECT_EQ(StringTree::find(&motorway, "motorway"), &motorway);
    EXPECT_EQ(StringTree::find(&motorway, "highway"), &highway);
    EXPECT_EQ(StringTree::find(&motorway,
                               "stra\xC3\x9F"
                               "e"),
              &strasse);
    EXPECT_EQ(StringTree::find(&motorway, "\xC3\xA9tape"), &accented);
    EXPECT_EQ(StringTree::find(&motorway, "motor"), nullptr);
    EXPECT_EQ(StringTree::find(&motorway, "motorways"), nullptr);
    EXPECT_EQ(StringTree::find(nullptr, "trunk"), nullptr);
}

}  // namespace
}  // namespace korvel
