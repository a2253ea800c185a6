/*
 * Writes WAVE headers byte by byte, converts sample rates by linear interpolation and fades out
 * the end of a recording. The three functions share no state and work on 16-bit samples in memory.
 */
#include "voice/PcmTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace korvel {

namespace {

// Puts the lowest byte first whatever the machine's own order, as RIFF requires.
void put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::array<uint8_t, kWaveFileHeaderBytes> waveFileHeader(uint32_t rate, uint32_t dataBytes) {
    std::array<uint8_t, kWaveFileHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples. 1000
    // data bytes give 1036.
    put32(&h[4], 36 + dataBytes);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put32(&h[16], 16);
    put16(&h[20], 1);  // PCM
    put16(&h[22], 1);  // mono
    put32(&h[24], rate);
    put32(&h[28], rate * 2);
    put16(&h[32], 2);
    put16(&h[34], 16);
    std::memcpy(&h[36], "data", 4);
    put32(&h[40], dataBytes);
    return h;
}

std::vector<int16_t> resampleLinear(const int16_t* samples, size_t count, uint32_t from, uint32_t to) {
    if (count == 0 || from == 0 || to == 0) return {};
    if (from == to) return std::vector<int16_t>(samples, samples + count);
    // Multiplied in 64 bits so long recordings do not overflow; 100 samples from 22050 to 11025
    // give 50.
    const size_t outCount = static_cast<size_t>(static_cast<uint64_t>(count) * to / from);
    std::vector<int16_t> out(outCount);
    for (size_t i = 0; i < outCount; ++i) {
        // Position in the source in 1/65536 steps.
        const uint64_t position = (static_cast<uint64_t>(i) * from << 16) / to;
        const size_t index = static_cast<size_t>(position >> 16);
        const auto fraction = static_cast<int64_t>(position & 0xFFFF);
        const int64_t a = samples[index];
        // The last sample has no right neighbour and is held.
        const int64_t b = index + 1 < count ? samples[index + 1] : a;
        out[i] = static_cast<int16_t>(a + (b - a) * fraction / 65536);
    }
    return out;
}

void fadeOutEnd(std::vector<int16_t>& samples, size_t fadeSamples, int16_t quiet) {
    const auto loud =
        std::find_if(samples.rbegin(), samples.rend(), [quiet](int16_t s) { return std::abs(int{s}) > quiet; });
    // A recording with nothing louder than `quiet` stays untouched.
    if (loud == samples.rend() || fadeSamples == 0) return;
    // One past the last loud sample, since the search ran backwards.
    const size_t end = static_cast<size_t>(samples.rend() - loud);
    const size_t start = end > fadeSamples ? end - fadeSamples : 0;
    // A raised cosine: no corner where the fade begins or where it ends.
    for (size_t i = start; i < end; ++i) {
        // Reaches exactly 0 at the last faded sample; over 4 samples it starts near 0.85.
        const double gain = 0.5 + 0.5 * std::cos(M_PI * double(i - start + 1) / double(end - start));
        samples[i] = static_cast<int16_t>(std::lround(samples[i] * gain));
    }
    std::fill(samples.begin() + static_cast<std::ptrdiff_t>(end), samples.end(), int16_t{0});
}

}  // namespace korvel
