/*
 * Writes samples into a WAVE file as they are queued and fills in the sizes at the end. create()
 * writes a header for no data, queue() and addSilence() append behind it under the mutex, and
 * finalize() goes back and overwrites the header with the real count. The file's rate comes from
 * create() or, when that was 0, from the first block.
 */
#include "voice/WaveFileOutput.h"

#include <vector>

#include "voice/PcmTools.h"
#include "voice/SoundPlayer.h"

namespace korvel {

namespace {

// A WAVE file counts its bytes in 32 bits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kWaveFileHeaderBytes;

}  // namespace

WaveFileOutput::WaveFileOutput(std::string path) : path_(std::move(path)) {}

// After an explicit finalize() this changes nothing, since file_ is null by then.
WaveFileOutput::~WaveFileOutput() {
    finalize();
}

bool WaveFileOutput::create(uint32_t fileRate) {
    fileRate_ = fileRate;
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) return false;
    const auto header = waveFileHeader(fileRate_, 0);
    failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    return !failed_;
}

bool WaveFileOutput::finalize() {
    std::lock_guard lock(mutex_);
    if (!file_) return !failed_;
    // No block has set a rate, but the header needs one.
    if (fileRate_ == 0) fileRate_ = SoundPlayer::kRecordedRate;
    const auto header = waveFileHeader(fileRate_, static_cast<uint32_t>(samples_ * 2));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
        failed_ = true;
    }
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

bool WaveFileOutput::open(uint32_t rate) {
    rate_ = rate;
    return rate != 0;
}

bool WaveFileOutput::append(const int16_t* samples, size_t count) {
    if (!file_ || failed_) return false;
    // A full file refuses the block without setting failed_, so finalize() can still succeed.
    if ((samples_ + count) * 2 > kMaxDataBytes) return false;
    if (std::fwrite(samples, sizeof(int16_t), count, file_) != count) {
        failed_ = true;
        return false;
    }
    samples_ += count;
    return true;
}

bool WaveFileOutput::queue(const int16_t* samples, size_t count) {
    if (rate_ == 0) return false;
    bool written = false;
    {
        // The inner scope releases the mutex before blockDone(), so a listener that queues the
        // next block from there does not meet a lock its own thread holds.
        std::lock_guard lock(mutex_);
        if (fileRate_ == 0) fileRate_ = rate_;
        if (rate_ == fileRate_) {
            written = append(samples, count);
        } else {
            const std::vector<int16_t> converted = resampleLinear(samples, count, rate_, fileRate_);
            written = append(converted.data(), converted.size());
        }
    }
    // The block is in the file: its buffer is free again.
    if (written) blockDone();
    return written;
}

void WaveFileOutput::addSilence(uint32_t milliseconds) {
    std::lock_guard lock(mutex_);
    // Before the first sound there is nothing to pause after.
    if (fileRate_ == 0) return;
    // At 22050 samples per second, 500 milliseconds make 11025 zeros.
    const std::vector<int16_t> silence(static_cast<size_t>(fileRate_) * milliseconds / 1000, 0);
    if (!silence.empty()) append(silence.data(), silence.size());
}

}  // namespace korvel
