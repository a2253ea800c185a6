/*
 * Reads a file through one block of memory: the bytes from cursor_ to end_ are unread, and filled_
 * is where the next refill reads on in the file. attachBuffer() must come first; callers then read
 * at cursor(), step on with consume() and call refill() when they run short, while seek() jumps.
 */
#include "core/io/BufferedFile.h"

#include <algorithm>
#include <cstring>

namespace korvel {

BufferedFile::~BufferedFile() {
    reset();
}

bool BufferedFile::attachBuffer() {
    buffer_ = std::make_unique<uint8_t[]>(kCapacity);
    cursor_ = end_ = buffer_.get();
    origin_ = 0;
    valid_ = 0;
    filled_ = 0;
    seek(uint64_t{0});
    return true;
}

bool BufferedFile::seek(uint64_t position) {
    if (!buffer_) {
        return false;
    }
    // The buffer holds the bytes from `start` on; a target in the first half
    // of them only moves the cursor.
    const uint64_t start = filled_ - valid_ - origin_;
    // With bytes 0 to 1023 buffered, a seek to 512 only moves the cursor and one to 513 reads
    // anew.
    if (valid_ > 0 && position >= start && position <= filled_ - valid_ / 2 - origin_) {
        cursor_ = buffer_.get() + (position - start);
        return true;
    }
    valid_ = 0;
    filled_ = origin_ + position;
    if (File::seekTo(static_cast<int64_t>(origin_ + position)) >= 0) {
        const int64_t got = File::read(buffer_.get(), kCapacity);
        valid_ = got > 0 ? static_cast<size_t>(got) : 0;
    }
    filled_ += valid_;
    cursor_ = buffer_.get();
    end_ = buffer_.get() + valid_;
    // True even when the read failed or found nothing; cursor() then equals end().
    return true;
}

void BufferedFile::reset() {
    // Named with its class, because this class's own close() would call reset() again.
    File::close();
    buffer_.reset();
    cursor_ = end_ = nullptr;
    origin_ = 0;
    valid_ = 0;
    filled_ = 0;
}

int BufferedFile::close() {
    const bool wasOpen = isOpen();
    reset();
    return wasOpen ? 0 : -1;
}

void BufferedFile::consume(size_t count) {
    cursor_ += std::min(count, static_cast<size_t>(end_ - cursor_));
}

size_t BufferedFile::refill() {
    if (!buffer_) {
        return 0;
    }
    const size_t unread = static_cast<size_t>(end_ - cursor_);
    // The two ranges may overlap, which memcpy does not allow.
    std::memmove(buffer_.get(), cursor_, unread);
    valid_ = unread;
    if (File::seekTo(static_cast<int64_t>(filled_)) >= 0) {
        const int64_t got = File::read(buffer_.get() + unread, kCapacity - unread);
        if (got > 0) {
            valid_ += static_cast<size_t>(got);
            filled_ += static_cast<uint64_t>(got);
        }
    }
    cursor_ = buffer_.get();
    end_ = buffer_.get() + valid_;
    return valid_;
}

uint64_t BufferedFile::position() const {
    // With filled_ at 1024, origin_ at 0 and 24 bytes unread, this is 1000.
    return filled_ - static_cast<uint64_t>(end_ - cursor_) - origin_;
}

}  // namespace korvel
