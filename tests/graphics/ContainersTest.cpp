/*
 * Checks two containers: a list that keeps an index order beside the order in which entries were
 * added, and a map sorted by key in which the first record of a key wins.
 */
#include "graphics/util/IdMap.h"
#include "graphics/util/IndexedList.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

TEST(IndexedListTest, IndexOrderAndChainOrderDiffer) {
    IndexedList<uint32_t> list;
    EXPECT_TRUE(list.append(10));
    EXPECT_TRUE(list.append(20));
    EXPECT_TRUE(list.insert(5, 0));
    // With three entries, position 4 would leave a gap, so the insert is refused.
    EXPECT_FALSE(list.insert(7, 4));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list[0], 5u);
    EXPECT_EQ(list[2], 20u);
    std::vector<uint32_t> chain;
    list.forEachInChain([&](uint32_t v) { chain.push_back(v); });
    EXPECT_EQ(chain, (std::vector<uint32_t>{10, 20, 5}));
    EXPECT_EQ(list.capacity(), 6);  // grown to 2 x (count + 1) at the third insert
    // Takes out the 10 and leaves 5 and 20, so index 2 is past the end for the next call.
    EXPECT_TRUE(list.removeAt(1));
    EXPECT_FALSE(list.removeAt(2));
    EXPECT_EQ(list[1], 20u);
    IndexedList<IndexedList<uint16_t>> runs;
    IndexedList<uint16_t> run;
    run.append(3);
    runs.append(run);
    IndexedList<uint32_t> copy;
    copy.copyFrom(list);
    EXPECT_EQ(copy.count(), 2);
    // Clearing gives up the capacity too, while the copy keeps its own entries.
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.capacity(), 0);
    EXPECT_EQ(copy[0], 5u);
}

TEST(IdMapTest, FirstRecordOfAKeyStaysAndKeysAscend) {
    IdMap<uint32_t, std::string> map;
    EXPECT_TRUE(map.emplace(7, "tower").second);
    EXPECT_FALSE(map.emplace(7, "church").second);
    map.emplace(2, "bridge");
    EXPECT_EQ(map.find(7)->second, "tower");
    // 2 was added last but comes first, since iteration follows the keys.
    EXPECT_EQ(map.begin()->first, 2u);
    map.erase(map.find(2));
    EXPECT_EQ(map.size(), 1u);
}

}  // namespace
}  // namespace korvel
