// Small PCM helpers shared by the file output and the voice builder: the
// 44-byte header of a mono 16-bit RIFF WAVE file, and a linear resampler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

constexpr size_t kWaveFileHeaderBytes = 44;

// The header of a PCM WAVE file of `dataBytes` bytes of mono 16-bit samples.
std::array<uint8_t, kWaveFileHeaderBytes> waveFileHeader(uint32_t rate, uint32_t dataBytes);

// The samples at `to` samples per second, interpolated linearly.
std::vector<int16_t> resampleLinear(const int16_t* samples, size_t count, uint32_t from, uint32_t to);

}  // namespace korvel
