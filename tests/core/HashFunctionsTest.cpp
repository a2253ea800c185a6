/*
 * Pins the prime selection and the hash functions to fixed results. The expected numbers are
 * literals, so a change in arithmetic, signedness or rounding shows up even where the functions
 * would still agree with each other.
 */
#include "core/containers/HashFunctions.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(HashFunctions, PrimeChoice) {
    struct Case {
        uint64_t request;
        uint32_t notBelow;
        uint32_t above;
    } cases[] = {
        {0, 53, 53},
        {40, 53, 53},
        {53, 53, 97},
        {54, 97, 97},
        {101, 193, 193},
        {200, 389, 389},
        {256, 389, 389},
        {300, 389, 389},
        {1001, 1543, 1543},
        {1024, 1543, 1543},
        {1610612741, 1610612741, 1610612741},
        {1610612742, 1610612741, 1610612741},
        {UINT64_MAX, 1610612741, 1610612741},
    };
    // The two lookups differ only when the request is itself in the table: 53 gives 53 for one and
    // 97 for the other. Requests beyond the last prime stay at that prime instead of running off
    // the table.
    for (const Case& c : cases) {
        EXPECT_EQ(kPrimeTable[size_t(primeIndexNotBelow(c.request))], c.notBelow) << c.request;
        EXPECT_EQ(kPrimeTable[size_t(primeIndexAbove(c.request))], c.above) << c.request;
    }
}

TEST(HashFunctions, NextPrime) {
    EXPECT_EQ(nextPrime(22), 23u);
    // An even number moves on to the next odd one, so 2 yields 3 although 2 is prime.
    EXPECT_EQ(nextPrime(2), 3u);
    EXPECT_EQ(nextPrime(11), 11u);
    EXPECT_EQ(nextPrime(5), 5u);
    EXPECT_EQ(nextPrime(22), 23u);
    EXPECT_EQ(nextPrime(24), 29u);
    EXPECT_EQ(nextPrime(25), 29u);  // 25 is odd but not prime
    EXPECT_EQ(nextPrime(7919), 7919u);
}

TEST(HashFunctions, KnownValues) {
    EXPECT_EQ(hashId(0), 0u);
    EXPECT_EQ(hashId(1), 0x12D60BF6u);
    EXPECT_EQ(hashId(12345), 0x5AB20308u);
    EXPECT_EQ(hashId(0xFFFFFFFF), 0x12D6539Bu);
    EXPECT_EQ(hashId(0x80000000), 0x6551E551u);
    // 0x5AB20308 is 1521615624, and its remainder by 53 is 40.
    EXPECT_EQ(hashIdMod(12345, 53), 40u);
    EXPECT_EQ(hashIdPair(1, 2), 0x0392A80Fu);
    EXPECT_EQ(hashIdPair(123456, 7), 0xF9B4F894u);
    // 0xF9B4F894 read as signed is -105580396; its remainder by 1543 is -621, and adding 1543
    // gives 922. Unsigned arithmetic would give 1487.
    EXPECT_EQ(hashIdPairMod(123456, 7, 1543), 922u);  // negative as signed: the remainder is made non-negative
    // Starting at 5381 and taking times 33 plus the next byte gives 193485963 for "abc", which
    // leaves 86 by 389.
    EXPECT_EQ(hashText("abc", 389), 86u);
    EXPECT_EQ(hashTextFull("Z\xC3\xBCrich"), 0x80E017A4u);  // bytes above 0x7F count as negative
    EXPECT_EQ(hashText("", 389), 5381u % 389);
}

}  // namespace
}  // namespace korvel
