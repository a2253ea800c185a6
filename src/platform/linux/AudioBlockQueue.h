// The blocks an audio output holds between queue and completion, in FIFO
// order, with how far the oldest one has been played. Not locked: its owner
// guards it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>

namespace korvel::platform {

class AudioBlockQueue {
public:
    void push(const int16_t* samples, size_t count) { blocks_.push_back({samples, count, 0}); }
    bool empty() const { return blocks_.empty(); }
    size_t size() const { return blocks_.size(); }
    // Samples of the oldest block not yet played.
    size_t frontRemaining() const { return blocks_.empty() ? 0 : blocks_.front().count - blocks_.front().played; }

    // Copies up to `count` samples into `out` (silence after the last block)
    // and answers how many blocks were played to their end.
    size_t pull(int16_t* out, size_t count) {
        size_t finished = 0;
        while (count > 0 && !blocks_.empty()) {
            Block& b = blocks_.front();
            const size_t n = std::min(count, b.count - b.played);
            std::memcpy(out, b.samples + b.played, n * sizeof(int16_t));
            out += n;
            count -= n;
            b.played += n;
            if (b.played == b.count) {
                blocks_.pop_front();
                ++finished;
            }
        }
        std::memset(out, 0, count * sizeof(int16_t));
        return finished;
    }
    // Forgets every block; how many there were.
    size_t clear() {
        const size_t n = blocks_.size();
        blocks_.clear();
        return n;
    }
    // Takes the oldest block whole (the null sink plays it by waiting).
    void popFront() { blocks_.pop_front(); }

private:
    struct Block {
        const int16_t* samples;
        size_t count;
        size_t played;
    };
    std::deque<Block> blocks_;
};

}  // namespace korvel::platform
