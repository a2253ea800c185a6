// Reads the header of a RIFF WAVE (PCM) sound from the first bytes of a
// voice prompt: the format values and where the samples start.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel {

struct WaveInfo {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint32_t dataLength = 0;
    uint32_t dataOffset = 0;  // from the first byte of the sound
};

constexpr std::size_t kWaveHeaderBlock = 128;

// False (and the info zeroed) for a sound that is not PCM, a format chunk too
// short for its values or too long for the block, or a chunk other than
// "data" or "fact" (followed by "data") after the format chunk.
bool parseWaveHeader(WaveInfo& info, const uint8_t* block, std::size_t length = kWaveHeaderBlock);

}  // namespace korvel
