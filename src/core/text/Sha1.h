#pragma once
// SHA-1 digest (FIPS 180-1), used for request, archive and map header signatures.

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvel {

struct Sha1Context {
    uint32_t countLow = 0;   // bytes fed so far, low word
    uint32_t countHigh = 0;  // bytes fed so far, high word
    uint32_t state[5] = {};
    uint8_t block[64] = {};
};

using Sha1Digest = std::array<uint8_t, 20>;

void sha1Init(Sha1Context& context);
void sha1Update(Sha1Context& context, const void* data, size_t length);
// Pads, writes the digest (big-endian words) and leaves the context spent.
void sha1Final(Sha1Context& context, uint8_t digest[20]);

// The digest of one buffer in a single call.
Sha1Digest sha1Of(const void* data, size_t length);

}  // namespace korvel
