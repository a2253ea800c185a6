/*
 * Pins the byte layout of BitVector as well as its bit calls, since the tests read bytes()
 * directly. Each test starts from an empty vector, and resize has to come before a bit can be set.
 */
#include "core/containers/BitVector.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(BitVector, BitsLiveLeastSignificantFirst) {
    BitVector bits;
    ASSERT_TRUE(bits.resize(10));
    EXPECT_EQ(bits.byteCount(), 2u);
    bits.set(0);
    // Bit 9 is bit 1 of byte 1, hence 0x02 below; ten bits take two bytes.
    bits.set(9);
    EXPECT_EQ(bits.bytes()[0], 0x01);
    EXPECT_EQ(bits.bytes()[1], 0x02);
    EXPECT_EQ(bits.test(9), 1);
    bits.clear(9);
    EXPECT_EQ(bits.test(9), 0);
    bits.set(3);
    bits.clearAll();
    EXPECT_EQ(bits.bytes()[0], 0);
}

TEST(BitVector, ResizeKeepsOldBytesAndZeroFills) {
    BitVector bits;
    ASSERT_TRUE(bits.resize(10));
    bits.set(1);
    bits.set(8);
    ASSERT_TRUE(bits.resize(20));
    EXPECT_EQ(bits.byteCount(), 3u);
    EXPECT_EQ(bits.bytes()[0], 0x02);
    EXPECT_EQ(bits.bytes()[1], 0x01);
    EXPECT_EQ(bits.bytes()[2], 0x00);
    ASSERT_TRUE(bits.resize(0));
    EXPECT_EQ(bits.byteCount(), 0u);
    EXPECT_EQ(bits.bitCount(), 0u);
}

TEST(BitVector, IndexesOutsideAreIgnored) {
    BitVector bits;
    bits.set(0);
    EXPECT_EQ(bits.test(0), 0);
    ASSERT_TRUE(bits.resize(5));
    // Index 5 would still fit the byte that holds the five bits, so the limit is the bit count,
    // not the byte count.
    bits.set(5);
    bits.clear(100);
    EXPECT_EQ(bits.test(5), 0);
    EXPECT_EQ(bits.bytes()[0], 0);
}

TEST(BitVector, CopiesAreIndependent) {
    BitVector a;
    ASSERT_TRUE(a.resize(12));
    a.set(11);
    BitVector b = a;
    b.clear(11);
    EXPECT_EQ(a.test(11), 1);
    BitVector c;
    ASSERT_TRUE(c.resize(3));
    c = a;
    EXPECT_EQ(c.bitCount(), 12u);
    EXPECT_EQ(c.test(11), 1);
}

}  // namespace
}  // namespace korvel
