/*
 * Checks the parser that finds the PCM samples from the first block of a RIFF WAVE file. The
 * header helper builds a block with chosen chunk lengths, using put16 and put32 for the
 * little-endian fields, and the tests vary those lengths or patch the result. An accepted header
 * yields the format values and the place of the samples; a refused one leaves the sample rate at
 * zero.
 */
#include "datafile/WaveHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace korvel {
namespace {

void put16(std::vector<uint8_t>& b, uint32_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A RIFF WAVE header with a format chunk of `formatLength` bytes, then the
// chunk `next` (of `nextLength` bytes) and, after a "fact" chunk, "data".
std::vector<uint8_t> header(uint32_t formatLength, const char* next, uint32_t nextLength = 4) {
    // The RIFF size, byte rate and block align stay zero, so the accepted cases also show that the
    // parser doesn't depend on them.
    std::vector<uint8_t> b(kWaveHeaderBlock, 0);
    std::memcpy(b.data(), "RIFF", 4);
    std::memcpy(b.data() + 8, "WAVEfmt ", 8);
    put32(b, 16, formatLength);
    put16(b, 20, 1);
    put16(b, 22, 1);
    put32(b, 24, 22050);
    put16(b, 34, 16);
    // Computed in 64 bits because 20 + 0xFFFFFFF0 would wrap to 4 in 32 bits and the next chunk
    // would be written over the RIFF header.
    const uint64_t chunk = uint64_t{20} + formatLength;
    if (chunk + 8 <= b.size()) {
        std::memcpy(b.data() + chunk, next, 4);
        put32(b, static_cast<uint32_t>(chunk + 4), nextLength);
    }
    if (std::strcmp(next, "fact") == 0 && chunk + 16 + nextLength <= b.size()) {
        std::memcpy(b.data() + chunk + 8 + nextLength, "data", 4);
        put32(b, static_cast<uint32_t>(chunk + 12 + nextLength), 5000);
    }
    return b;
}

TEST(WaveHeaderTest, FindsTheSamplesAfterTheFormatChunk) {
    // Samples start after 20 bytes, the format chunk and an 8-byte header per further chunk: 20 +
    // 16 + 8 = 44. With a fact chunk of 4 bytes it is 20 + 18 + 12 + 8 = 58, and the 6-byte one
    // gives 20 + 16 + 14 + 8 = 58, so its length must be read, not assumed.
    struct Case {
        uint32_t formatLength;
        const char* next;
        uint32_t nextLength;
        uint32_t length, offset;
    } cases[] = {
        {16, "data", 88200, 88200, 44},  // the canonical 44-byte header
        {18, "data", 100, 100, 46},
        {18, "fact", 4, 5000, 58},  // a 12-byte fact chunk, then data
        {16, "fact", 6, 5000, 58},
    };
    for (const Case& c : cases) {
        WaveInfo info;
        std::vector<uint8_t> b = header(c.formatLength, c.next, c.nextLength);
        ASSERT_TRUE(parseWaveHeader(info, b.data())) << c.formatLength << c.next;
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.sampleRate, 22050u);
        EXPECT_EQ(info.bitsPerSample, 16);
        EXPECT_EQ(info.dataLength, c.length);
        EXPECT_EQ(info.dataOffset, c.offset);
    }
}

TEST(WaveHeaderTest, RejectsWhatItCannotReadSafely) {
    std::vector<uint8_t> adpcm = header(16, "data");
    put16(adpcm, 20, 2);
    std::vector<uint8_t> shortBlock = header(16, "data");
    // With a format chunk of 96 bytes the fact chunk starts at 116 and the data chunk would start
    // at 128. The last case passes a full block but states a length of 30.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::size_t length;
    } cases[] = {
        {"not PCM", adpcm, kWaveHeaderBlock},
        {"format chunk too long", header(101, "data"), kWaveHeaderBlock},
        {"format chunk too short for its values", header(8, "data"), kWaveHeaderBlock},
        {"format length near the 32-bit end", header(0xFFFFFFF0u, "data"), kWaveHeaderBlock},
        {"unknown chunk", header(16, "LIST"), kWaveHeaderBlock},
        {"fact chunk longer than the block", header(16, "fact", 0xFFFFFFF0u), kWaveHeaderBlock},
        {"fact chunk whose data chunk lies beyond the block", header(96, "fact", 4), kWaveHeaderBlock},
        {"block shorter than the header", shortBlock, 30},
    };
    for (const Case& c : cases) {
        WaveInfo info;
        // A non-zero start value makes the later check for 0 prove that a refused header clears
        // the field.
        info.sampleRate = 1;
        EXPECT_FALSE(parseWaveHeader(info, c.bytes.data(), c.length)) << c.what;
        EXPECT_EQ(info.sampleRate, 0u) << c.what;
    }
}

}  // namespace
}  // namespace korvel
