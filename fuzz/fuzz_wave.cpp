// Reads arbitrary bytes as a voice prompt (a RIFF WAVE sound of a voice
// archive): its header, the samples as the sound player bounds them, and
// their conversion to another rate as the file output does it.
#include "datafile/WaveHeader.h"
#include "voice/PcmTools.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::WaveInfo wave;
    if (!korvel::parseWaveHeader(wave, data, std::min(size, korvel::kWaveHeaderBlock))) return 0;
    if (wave.dataOffset > size || wave.dataOffset > korvel::kWaveHeaderBlock) return 0;
    const size_t bytes = std::min<size_t>(wave.dataLength, size - wave.dataOffset);
    std::vector<int16_t> samples(bytes / 2);
    if (!samples.empty()) std::memcpy(samples.data(), data + wave.dataOffset, samples.size() * 2);
    for (uint32_t rate : {8000u, 16000u, 22050u}) {
        const std::vector<int16_t> converted = korvel::resampleLinear(samples.data(), samples.size(), 16000, rate);
        if (converted.size() != samples.size() * rate / 16000) __builtin_trap();
    }
    return 0;
}
