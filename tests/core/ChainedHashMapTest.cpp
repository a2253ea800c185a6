/*
 * Exercises ChainedHashMap and StringMap through growth, duplicate keys, removal and iteration.
 * The bucket counts are fixed numbers here, because they decide when a map grows and in which
 * order its nodes are visited. Iteration starts at firstEntry, goes on with next and stops at
 * atEnd; an empty map starts at its end.
 */
#include "core/containers/ChainedHashMap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korvel {
namespace {

TEST(ChainedHashMap, BucketCountsFromMinimum) {
    EXPECT_EQ(StringMap<>().bucketCount(), 389u);
    EXPECT_EQ(StringMap<>(5).bucketCount(), 53u);
    EXPECT_EQ(StringMap<>(15).bucketCount(), 53u);
    EXPECT_EQ((ChainedHashMap<uint32_t, int, IdBucketHash>(20).bucketCount()), 53u);
    EXPECT_EQ((ChainedHashMap<uint32_t, int, IdBucketHash>(1024).bucketCount()), 1543u);
    EXPECT_EQ((ChainedHashMap<IdPair, int, IdPairBucketHash>(1001).bucketCount()), 1543u);
    EXPECT_EQ(StringMap<>().growThreshold(), 311u);
}

TEST(ChainedHashMap, GrowsOnTheNodePastTheThreshold) {
    StringMap<int> map;
    for (int i = 1; i <= 311; ++i) {
        ASSERT_EQ(map.insert("key" + std::to_string(i), i), InsertResult::Inserted);
    }
    EXPECT_EQ(map.bucketCount(), 389u);
    // 311 is four fifths of 389, rounded down. That many nodes still fit, and the 312th moves the
    // map to 769 buckets, with a new threshold of 615.
    EXPECT_EQ(map.insert("key312", 312), InsertResult::InsertedAndGrew);
    EXPECT_EQ(map.bucketCount(), 769u);
    EXPECT_EQ(map.growThreshold(), 615u);
    for (int i = 1; i <= 312; ++i) {
        int* value = map.findValue("key" + std::to_string(i));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, i);
    }
    map.reset();
    EXPECT_EQ(map.count(), 0u);
    EXPECT_EQ(map.bucketCount(), 389u);
    EXPECT_FALSE(map.contains("key1"));
}

TEST(ChainedHashMap, EqualKeysKeepBothNodes) {
    StringMap<int> map(20);
    map.insert("Vaduz", 1);
    map.insert("Schaan", 5);
    map.insert("Vaduz", 2);
    EXPECT_EQ(map.count(), 3u);
    // The newer node hides the older one: lookup answers 2, and a removal takes off one node, so 1
    // comes back before the key is gone.
    EXPECT_EQ(*map.findValue("Vaduz"), 2);

    std::multiset<int> seen;
    for (auto it = map.firstEntry(); !it.atEnd(); it = map.next(it)) {
        seen.insert(it.node->value);
    }
    EXPECT_EQ(seen, (std::multiset<int>{1, 2, 5}));

    map.remove("Vaduz");
    EXPECT_EQ(*map.findValue("Vaduz"), 1);
    map.remove("Vaduz");
    EXPECT_FALSE(map.contains("Vaduz"));
    map.remove("Vaduz");
    EXPECT_EQ(map.count(), 1u);
}

TEST(ChainedHashMap, IterationFollowsBucketOrder) {
    ChainedHashMap<uint32_t, uint32_t, IdBucketHash> map(20);
    for (uint32_t id = 0; id < 200; ++id) map.insert(id, id);
    uint32_t visited = 0;
    uint32_t lastBucket = 0;
    for (auto it = map.firstEntry(); !it.atEnd(); it = map.next(it)) {
        EXPECT_GE(it.bucket, lastBucket);
        // Uses the bucket count after all inserts, so a node left in its old bucket by growth
        // would show up.
        EXPECT_EQ(hashIdMod(it.node->key, map.bucketCount()), it.bucket);
        lastBucket = it.bucket;
        ++visited;
    }
    EXPECT_EQ(visited, 200u);
    EXPECT_TRUE(StringMap<>().firstEntry().atEnd());
}

}  // namespace
}  // namespace korvel
