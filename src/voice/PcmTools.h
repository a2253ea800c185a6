// Small PCM helpers shared by the file output and the voice builder: the
// 44-byte header of a mono 16-bit RIFF WAVE file, a linear resampler and the
// fade that ends a recorded prompt.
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

// Lets the sound fade out over its last `fadeSamples` samples before the
// last one louder than `quiet`, and silences what follows: a speech engine
// that stops its last sound at full strength is heard as cut off.
void fadeOutEnd(std::vector<int16_t>& samples, size_t fadeSamples, int16_t quiet);

}  // namespace korvel
