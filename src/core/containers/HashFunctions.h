#pragma once
// The table sizes and hash functions shared by the hash containers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvel {

// Primes lying between powers of two, each roughly twice its predecessor.
inline constexpr std::array<uint32_t, 26> kPrimeTable = {
    53,       97,       193,      389,       769,       1543,      3079,      6151,       12289,
    24593,    49157,    98317,    196613,    393241,    786433,    1572869,   3145739,    6291469,
    12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741,
};
inline constexpr int kLastPrimeIndex = 25;

// Index of the first prime not below n (the last index when none is).
int primeIndexNotBelow(uint64_t n);
// Index of the first prime strictly greater than n (the last index when none is).
int primeIndexAbove(uint64_t n);

// Text hash (h = h * 33 + signed byte, from 5381) reduced to a bucket.
uint32_t hashText(std::string_view text, uint32_t buckets);
uint32_t hashTextFull(std::string_view text);

// Integer mix of one 32-bit id, and its non-negative bucket.
uint32_t hashId(uint32_t key);
uint32_t hashIdMod(uint32_t key, uint32_t buckets);

// Integer mix of a pair of words (first word low), and its non-negative bucket.
uint32_t hashIdPair(uint32_t first, uint32_t second);
uint32_t hashIdPairMod(uint32_t first, uint32_t second, uint32_t buckets);

// The smallest prime not below n, trying odd candidates only.
uint32_t nextPrime(uint32_t n);

}  // namespace korvel
