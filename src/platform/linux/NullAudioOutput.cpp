/*
 * Consumes queued samples at their playing speed without producing sound: a thread waits as long
 * as each block would last, then counts it and calls blockDone. The state shared with that thread
 * is guarded by mutex_, and changed_ wakes it after queue, reset and close. blockDone runs without
 * the lock, on the player thread for finished blocks and on the caller's for dropped ones.
 */
#include "platform/linux/NullAudioOutput.h"

#include <chrono>

namespace korvel::platform {

NullAudioOutput::~NullAudioOutput() {
    close();
}

bool NullAudioOutput::open(uint32_t rate) {
    close();
    if (rate == 0) return false;
    std::lock_guard lock(mutex_);
    rate_ = rate;
    quit_ = false;
    player_ = std::thread([this] { play(); });
    return true;
}

// Joins the player thread, so it must not be called on it, for instance from blockDone. The lock
// is released before the join because play needs it to see quit_.
void NullAudioOutput::close() {
    {
        std::lock_guard lock(mutex_);
        if (!player_.joinable()) return;
        quit_ = true;
    }
    changed_.notify_all();
    player_.join();
    reset();
    std::lock_guard lock(mutex_);
    rate_ = 0;
}

bool NullAudioOutput::isOpen() const {
    std::lock_guard lock(mutex_);
    return rate_ != 0;
}

uint32_t NullAudioOutput::rate() const {
    std::lock_guard lock(mutex_);
    return rate_;
}

uint64_t NullAudioOutput::samplesPlayed() const {
    std::lock_guard lock(mutex_);
    return played_;
}

bool NullAudioOutput::queue(const int16_t* samples, size_t count) {
    {
        std::lock_guard lock(mutex_);
        if (rate_ == 0) return false;
        blocks_.push(samples, count);
    }
    changed_.notify_all();
    return true;
}

void NullAudioOutput::reset() {
    size_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        dropped = blocks_.clear();
        ++resets_;
    }
    changed_.notify_all();
    for (size_t i = 0; i < dropped; ++i) blockDone();
}

void NullAudioOutput::play() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (blocks_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const size_t count = blocks_.frontRemaining();
        // 4410 samples at a rate of 44100 last 100000 microseconds.
        const auto due = std::chrono::steady_clock::now() + std::chrono::microseconds(count * 1000000 / rate_);
        // A reset meanwhile reports the block itself.
        const uint64_t resets = resets_;
        // Notifications from queue do not cut the wait short, as the predicate ignores them.
        changed_.wait_until(lock, due, [&] { return quit_ || resets_ != resets; });
        // After a reset the front block may be a newer one, so it must not be popped here.
        if (quit_ || resets_ != resets) continue;
        blocks_.popFront();
        played_ += count;
        lock.unlock();
        blockDone();
        lock.lock();
    }
}

}  // namespace korvel::platform
