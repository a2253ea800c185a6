/*
 * Picks prime table sizes and turns text, ids and id pairs into 32-bit hashes. The bucket variants
 * reduce the full hash by the caller's bucket count, which must not be zero.
 */
#include "core/containers/HashFunctions.h"

namespace korvel {

int primeIndexNotBelow(uint64_t n) {
    for (int i = 0; i < kLastPrimeIndex; ++i) {
        if (kPrimeTable[i] >= n) return i;
    }
    // The loop skips the last entry, so an n beyond every prime also lands here.
    return kLastPrimeIndex;
}

int primeIndexAbove(uint64_t n) {
    // Adding 1 to UINT64_MAX would wrap to 0 and pick the smallest prime.
    return n == UINT64_MAX ? kLastPrimeIndex : primeIndexNotBelow(n + 1);
}

uint32_t hashTextFull(std::string_view text) {
    uint32_t h = 5381;
    for (char c : text) {
        // Bytes from 0x80 up are sign-extended, so 0xFF subtracts 1 instead of adding 255.
        h = h * 33 + uint32_t(int32_t(static_cast<signed char>(c)));
    }
    return h;
}

uint32_t hashText(std::string_view text, uint32_t buckets) {
    return hashTextFull(text) % buckets;
}

// The mixes work on signed values with arithmetic right shifts; additions and
// multiplications wrap, so they are done on unsigned values.
uint32_t hashId(uint32_t key) {
    auto sar = [](uint32_t value, int bits) { return uint32_t(int32_t(value) >> bits); };
    uint32_t k = ~key + (key << 15);
    k = k ^ sar(k, 12);
    k = k + (k << 2);
    k = k ^ sar(k, 4);
    k = k * 2057;
    k = k ^ sar(k, 16);
    return k;
}

namespace {

uint32_t nonNegativeRemainder(uint32_t hash, uint32_t buckets) {
    // The hash counts as signed: 0xFFFFFFFF with 53 buckets leaves -1, which becomes 52, whereas
    // an unsigned remainder would give 41.
    int64_t remainder = int64_t(int32_t(hash)) % int64_t(buckets);
    return uint32_t(remainder < 0 ? remainder + buckets : remainder);
}

}  // namespace

uint32_t hashIdMod(uint32_t key, uint32_t buckets) {
    return nonNegativeRemainder(hashId(key), buckets);
}

uint32_t hashIdPair(uint32_t first, uint32_t second) {
    auto sar = [](uint64_t value, int bits) { return uint64_t(int64_t(value) >> bits); };
    uint64_t v = (uint64_t(second) << 32) | first;
    v = ~v + (v << 18);
    v = v ^ sar(v, 31);
    v = v * 21;
    v = v ^ sar(v, 11);
    v = v * 65;
    v = v ^ sar(v, 22);
    return uint32_t(v);
}

uint32_t hashIdPairMod(uint32_t first, uint32_t second, uint32_t buckets) {
    return nonNegativeRemainder(hashIdPair(first, second), buckets);
}

uint32_t nextPrime(uint32_t n) {
    // The 64-bit candidate can pass UINT32_MAX and end the loop; 32 bits would wrap. From 8 it
    // rejects 9 and returns 11.
    for (uint64_t candidate = n % 2 == 0 ? uint64_t(n) + 1 : n; candidate <= UINT32_MAX; candidate += 2) {
        bool prime = true;
        for (uint64_t divisor = 3; divisor * divisor <= candidate; divisor += 2) {
            if (candidate % divisor == 0) {
                prime = false;
                break;
            }
        }
        if (prime) return uint32_t(candidate);
    }
    return 0;
}

}  // namespace korvel
