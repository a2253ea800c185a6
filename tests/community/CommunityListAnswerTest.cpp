/*
 * Parses literal answers of the community list service and checks the resulting fields, then feeds
 * damaged, empty and missing input, for which the parser returns the entries it has completed
 * instead of failing.
 */
#include <gtest/gtest.h>

#include "community/CommunityListAnswer.h"

namespace korvel {
namespace {

TEST(CommunityListAnswer, ReadsFoldersPublishersAndPages) {
    const CommunityListAnswer answer = CommunityListAnswer::parse(
        "<sr><page>2,5</page><Folder sid=\"812\" icon=\"castle.png\" lastUpdate=\"900\"><name>Vaduz   Mitte</name>"
        "<Publisher><name>anna b</name><id>42</id></Publisher><items>3</items><downloads>17</downloads>"
        "<votes>4</votes><rating>3.5</rating><totalSize>2048</totalSize></Folder>"
        "<Folder sid=\"813\"><name>Schaan</name></Folder></sr>");
    // The page element "2,5" holds the current page and then the page count.
    EXPECT_EQ(answer.page, 2u);
    EXPECT_EQ(answer.pageCount, 5u);
    ASSERT_EQ(answer.entries.size(), 2u);
    const CommunityListEntry& first = answer.entries[0];
    // The run of three spaces is folded into one. The publisher's nested name element must not
    // replace the folder's own.
    EXPECT_EQ(first.name, "Vaduz Mitte");
    EXPECT_EQ(first.serverId, 812u);
    EXPECT_EQ(first.iconName, "castle.png");
    EXPECT_EQ(first.lastUpdate, 900u);
    EXPECT_EQ(first.publisherName, "anna b");
    EXPECT_EQ(first.publisherId, 42u);
    EXPECT_EQ(first.items, 3u);
    EXPECT_EQ(first.downloads, 17u);
    EXPECT_EQ(first.votes, 4u);
    EXPECT_FLOAT_EQ(first.rating, 3.5f);
    EXPECT_EQ(first.totalSize, 2048u);
    EXPECT_EQ(answer.entries[1].name, "Schaan");
}

TEST(CommunityListAnswer, DamagedOrMissingAnswerKeepsWhatCameBefore) {
    // The second folder breaks off inside its name and is dropped, leaving the one that was
    // closed.
    EXPECT_EQ(
        CommunityListAnswer::parse("<sr><Folder sid=\"1\"><name>A</name></Folder><Folder sid=\"2\"><na").entries.size(),
        1u);
    EXPECT_TRUE(CommunityListAnswer::parse("").entries.empty());
    EXPECT_TRUE(CommunityListAnswer::parseFile("/nonexistent/categories_lst.tmp").entries.empty());
}

}  // namespace
}  // namespace korvel
