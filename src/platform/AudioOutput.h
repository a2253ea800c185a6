// The device's sound output: mono signed 16-bit PCM at one sample rate,
// played block after block. Every queued block is reported back once it has
// played (or was dropped by reset), in the order it was queued, so the
// caller can reuse its memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace korvel::platform {

class AudioOutput {
public:
    // Called once per queued block, possibly on a thread of the output.
    using Completion = std::function<void()>;

    virtual ~AudioOutput() = default;

    // Opens the output at `rate` samples per second; false when the device
    // is missing or refuses the format. An open output is closed first.
    virtual bool open(uint32_t rate) = 0;
    // Drops what is still queued (reporting it) and closes the device.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The rate the output is open at, 0 when closed.
    virtual uint32_t rate() const = 0;
    // Queues `count` samples; they must stay valid until their completion.
    // False when closed.
    virtual bool queue(const int16_t* samples, size_t count) = 0;
    // Drops the queued blocks; their completions are reported at once.
    virtual void reset() = 0;

    void setCompletion(Completion completion) { completion_ = std::move(completion); }

protected:
    void blockDone() {
        if (completion_) completion_();
    }

private:
    Completion completion_;
};

}  // namespace korvel::platform
