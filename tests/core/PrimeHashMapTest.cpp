/*
 * Checks growth, repeated keys and bulk insertion in a hash table whose lookup gives a slot index
 * that is then read through slot().
 */
#include "core/containers/PrimeHashMap.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

TEST(PrimeHashMap, GrowsWhenMoreThanHalfFull) {
    PrimeHashMap<int> map(11);
    EXPECT_EQ(map.size(), 11u);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(map.insert("voice" + std::to_string(i), i), InsertResult::Inserted);
    }
    // The sixth key makes 6 * 2 = 12, more than 11, so the table grows; with five, 10 still fits.
    EXPECT_EQ(map.insert("voice6", 6), InsertResult::InsertedAndGrew);
    EXPECT_EQ(map.size(), 23u);
    for (int i = 1; i <= 6; ++i) {
        int64_t index = map.lookup("voice" + std::to_string(i));
        ASSERT_GE(index, 0);
        EXPECT_FALSE(map.slot(uint32_t(index)).empty);
        EXPECT_EQ(map.slot(uint32_t(index)).value, i);
    }
    // A missing key yields the index of an empty slot, so test empty before using value.
    EXPECT_TRUE(map.slot(uint32_t(map.lookup("voice7"))).empty);

    PrimeHashMap<int> small(5);
    small.insert("a", 1);
    small.insert("b", 2);
    EXPECT_EQ(small.insert("c", 3), InsertResult::InsertedAndGrew);
    EXPECT_EQ(small.size(), 11u);
}

TEST(PrimeHashMap, PresentKeyIsLeftAsItIs) {
    PrimeHashMap<int> map(11);
    map.insert("en_GB", 1);
    // Inserted is returned for a present key too; the result does not tell whether the value was
    // stored.
    EXPECT_EQ(map.insert("en_GB", 2), InsertResult::Inserted);
    EXPECT_EQ(map.count(), 1u);
    EXPECT_EQ(map.slot(uint32_t(map.lookup("en_GB"))).value, 1);
}

TEST(PrimeHashMap, ManyKeys) {
    PrimeHashMap<int> map(5);
    for (int i = 0; i < 1000; ++i) map.insert(std::to_string(i * 31), i);
    EXPECT_EQ(map.count(), 1000u);
    EXPECT_GT(map.size(), 2000u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(map.slot(uint32_t(map.lookup(std::to_string(i * 31)))).value, i);
    }
}

}  // namespace
}  // namespace korvel
