/*
 * Computes SHA-1 digests piece by piece: a context is initialised, fed any number of buffers and
 * then finished, and sha1Of runs these steps for a single buffer. Bytes that do not fill 64 wait
 * in the context's block, and each full block is folded into the five state words. The byte count
 * serves twice: modulo 64 it tells how far the block is filled, and at the end it supplies the
 * message length.
 */
#include "core/text/Sha1.h"

#include <algorithm>
#include <cstring>

namespace korvel {
namespace {

// bits must lie in 1 to 31: 0 would shift right by 32, which is undefined for a 32-bit value.
uint32_t rotl(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

uint32_t readBigEndian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void transform(uint32_t state[5], const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        w[i] = readBigEndian(block + 4 * i);
    }
    for (int i = 16; i < 80; ++i) {
        w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t t = rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

void sha1Init(Sha1Context& context) {
    context.countLow = 0;
    context.countHigh = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xEFCDAB89;
    context.state[2] = 0x98BADCFE;
    context.state[3] = 0x10325476;
    context.state[4] = 0xC3D2E1F0;
}

void sha1Update(Sha1Context& context, const void* data, size_t length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Read before the count grows, because it tells where the pending bytes in block end.
    size_t used = context.countLow % 64;
    uint64_t count = (uint64_t(context.countHigh) << 32) | context.countLow;
    count += length;
    context.countLow = uint32_t(count);
    context.countHigh = uint32_t(count >> 32);

    if (used != 0) {
        // With 60 bytes pending and 10 new ones, 4 complete the block and the other 6 are stored
        // at its start below.
        size_t take = std::min(length, 64 - used);
        std::memcpy(context.block + used, bytes, take);
        bytes += take;
        length -= take;
        if (used + take < 64) {
            return;
        }
        transform(context.state, context.block);
    }
    for (; length >= 64; bytes += 64, length -= 64) {
        transform(context.state, bytes);
    }
    if (length != 0) {
        std::memcpy(context.block, bytes, length);
    }
}

void sha1Final(Sha1Context& context, uint8_t digest[20]) {
    // Taken before the trailer goes through sha1Update, which adds the padding to the count as
    // well.
    uint64_t bits = ((uint64_t(context.countHigh) << 32) | context.countLow) * 8;
    uint8_t trailer[72] = {0x80};
    size_t used = context.countLow % 64;
    // Leaves exactly 8 bytes for the length at the end of a block: 55 pending bytes need 1 byte of
    // padding, while 56 need 64 and spill into a second block, the case that fills all 72 trailer
    // bytes.
    size_t padding = used < 56 ? 56 - used : 120 - used;
    for (int i = 0; i < 8; ++i) {
        trailer[padding + i] = uint8_t(bits >> (56 - 8 * i));
    }
    sha1Update(context, trailer, padding + 8);
    for (int i = 0; i < 20; ++i) {
        digest[i] = uint8_t(context.state[i / 4] >> (24 - 8 * (i % 4)));
    }
}

Sha1Digest sha1Of(const void* data, size_t length) {
    Sha1Context context;
    sha1Init(context);
    sha1Update(context, data, length);
    Sha1Digest digest;
    sha1Final(context, digest.data());
    return digest;
}

}  // namespace korvel
