/*
 * Checks the open addressing map and its set variants: sizing, growth, duplicate keys, probing and
 * clearing. Table sizes are primes, and the load limit is four fifths of the size, rounded down.
 * insert reports whether a key was new, already present, or made the table grow, and the tests
 * follow growth through that result.
 */
#include "core/containers/OpenHashMap.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(OpenHashMap, SizeFromRequest) {
    EXPECT_EQ(IdSet(54).size(), 97u);
    EXPECT_EQ(IdSet(200).size(), 389u);
    // A request of 40 gives 53 slots, and four fifths of 53 is 42.4.
    EXPECT_EQ(IdSet(40).loadLimit(), 42u);
    EXPECT_EQ(PairKeyHashMap<>(1001).size(), 1543u);
}

TEST(OpenHashMap, GrowsPastTheLoadLimit) {
    IdSet set(53);
    for (uint32_t id = 1; id <= 42; ++id) {
        ASSERT_EQ(set.insert(id * 7919), InsertResult::Inserted) << id;
    }
    EXPECT_EQ(set.size(), 53u);
    // The 43rd key passes the limit of 42, so the table moves to 97 slots with a limit of 77.
    EXPECT_EQ(set.insert(43 * 7919), InsertResult::InsertedAndGrew);
    EXPECT_EQ(set.size(), 97u);
    EXPECT_EQ(set.count(), 43u);
    EXPECT_EQ(set.loadLimit(), 77u);
    // Slots depend on the table size, so growth must place every key anew; this finds any that got
    // lost.
    for (uint32_t id = 1; id <= 43; ++id) {
        EXPECT_TRUE(set.contains(id * 7919)) << id;
    }
    EXPECT_FALSE(set.contains(44 * 7919));
}

TEST(OpenHashMap, PresentKeyChangesNothing) {
    IdHashMap<int> map(40);
    EXPECT_EQ(map.insert(5, 50), InsertResult::Inserted);
    // A second insert keeps the stored value and does not overwrite it.
    EXPECT_EQ(map.insert(5, 99), InsertResult::Present);
    EXPECT_EQ(map.count(), 1u);
    ASSERT_NE(map.find(5), nullptr);
    EXPECT_EQ(*map.find(5), 50);
    EXPECT_EQ(map.find(6), nullptr);
}

TEST(OpenHashMap, ManyKeysThroughSeveralGrowths) {
    PairKeyHashMap<uint64_t> map(101);
    for (uint32_t i = 0; i < 5000; ++i) {
        InsertResult result = map.insert({i, i % 7}, uint64_t(i) * 3);
        ASSERT_TRUE(result == InsertResult::Inserted || result == InsertResult::InsertedAndGrew);
    }
    EXPECT_EQ(map.count(), 5000u);
    // The size before has 6151 slots and a limit of 4920, so 5000 keys need one more growth.
    EXPECT_EQ(map.size(), 12289u);
    for (uint32_t i = 0; i < 5000; ++i) {
        uint64_t* value = map.find({i, i % 7});
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, uint64_t(i) * 3);
    }
    // {1, 1} is stored, so this fails if only the first half of a key were compared.
    EXPECT_EQ(map.find({1, 2}), nullptr);
}

TEST(OpenHashMap, ProbeFindsKeyOrFreeSlot) {
    U16KeySet set(53);
    bool usable = false;
    // findSlot returns the key's slot or the free one where it would go, and usable is true for
    // both; isOccupied tells them apart. 0xFFFF, the largest 16-bit key, must not be reserved as
    // an empty mark.
    uint32_t free = set.findSlot(0xFFFF, usable);
    EXPECT_TRUE(usable);
    EXPECT_FALSE(set.isOccupied(free));
    set.insert(0xFFFF);
    EXPECT_EQ(set.findSlot(0xFFFF, usable), free);
    EXPECT_TRUE(usable);
    EXPECT_TRUE(set.isOccupied(free));
    EXPECT_EQ(set.slot(free).key, 0xFFFF);
}

TEST(OpenHashMap, ClearKeepsTheSize) {
    IdPairSet set(53);
    for (uint32_t i = 0; i < 100; ++i) set.insert({i, 1});
    uint32_t grown = set.size();
    set.clear();
    EXPECT_EQ(set.count(), 0u);
    EXPECT_EQ(set.size(), grown);
    EXPECT_FALSE(set.contains({3, 1}));
    // Must be Inserted, not Present: the old key may not survive clear.
    EXPECT_EQ(set.insert({3, 1}), InsertResult::Inserted);
}

}  // namespace
}  // namespace korvel
