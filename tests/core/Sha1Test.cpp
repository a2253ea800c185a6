/*
 * Checks SHA-1 digests against known values, around the padding limits, and for data fed in pieces
 * through sha1Init, sha1Update and sha1Final. The helpers turn the 20 raw bytes into lower-case
 * hexadecimal text for comparison.
 */
#include "core/text/Sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

// Reads exactly 20 bytes, high half first: 0xDA becomes "da".
std::string hex(const uint8_t* digest) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 20; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

std::string digestOf(const std::string& text) {
    // The temporary digest lives until the full expression ends, so the pointer stays valid while
    // hex reads it.
    return hex(sha1Of(text.data(), text.size()).data());
}

TEST(Sha1, StandardVectors) {
    EXPECT_EQ(digestOf(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(digestOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(digestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(digestOf(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1, PaddingBoundaries) {
    // 55 bytes leave room for the length in the same block, 56 do not, 64 fill one.
    EXPECT_EQ(digestOf(std::string(55, 'a')), "c1c8bbdc22796e28c0e15163d20899b65621d65a");
    // Padding adds one marker byte and eight length bytes: 55 + 9 = 64 fits a block, 56 + 9 = 65
    // does not.
    EXPECT_EQ(digestOf(std::string(56, 'a')), "c2db330f6083854c99d4b5bfb6e8f29f201be699");
    EXPECT_EQ(digestOf(std::string(64, 'a')), "0098ba824b5c16427bd7a1122a5a442a25ec644d");
}

TEST(Sha1, PiecewiseUpdatesMatchOneCall) {
    std::string data;
    for (int i = 0; i < 1000; ++i) data += char(i * 7);
    Sha1Digest whole = sha1Of(data.data(), data.size());
    // Sizes just beside the 64-byte block force partial blocks to be carried between calls.
    for (size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
        Sha1Context context;
        sha1Init(context);
        for (size_t at = 0; at < data.size(); at += piece) {
            // The last piece may be shorter: in threes, one byte is left at 999.
            sha1Update(context, data.data() + at, std::min(piece, data.size() - at));
        }
        uint8_t digest[20];
        sha1Final(context, digest);
        EXPECT_EQ(hex(digest), hex(whole.data())) << "pieces of " << piece;
    }
}

}  // namespace
}  // namespace korvel
