/*
 * Packs integers into bytes of seven bits each, highest group first, the top bit saying that
 * another byte follows, and collects them in a buffer before they go to a WritableFile. A write
 * asks makeRoom() for space, encodes at the cursor and advances it by the byte count. attach() has
 * to come first, since without a buffer the writes answer 0. reset() drops the buffer without
 * sending it, so call flush() beforehand to keep the last bytes.
 */
#include "mapdata/MbFileWriter.h"

#include "core/io/WritableFile.h"

namespace korvel {

namespace {

// The n groups of 7 bits of value, taken with arithmetic shifts.
size_t encodeGroups(int64_t value, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        // 300 in two groups: shift 7 gives 2, stored as 0x82, then shift 0 gives 44, stored as
        // 0x2C.
        const int shift = static_cast<int>(7 * (count - 1 - i));
        uint8_t group = static_cast<uint8_t>((value >> shift) & 0x7F);
        out[i] = i + 1 < count ? static_cast<uint8_t>(group | 0x80) : group;
    }
    return count;
}

}  // namespace

size_t mbUint32Size(uint32_t value) {
    // Never answers 1: encodeMbUint32() settles values below 128 itself before asking.
    if (value < (1u << 14)) {
        return 2;
    }
    if (value < (1u << 21)) {
        return 3;
    }
    if (value < (1u << 28)) {
        return 4;
    }
    return 5;
}

size_t encodeMbUint32(uint32_t value, uint8_t* out) {
    return encodeGroups(value, value < 128 ? 1 : mbUint32Size(value), out);
}

size_t encodeMbInt32(int32_t value, uint8_t* out) {
    size_t count = 5;
    for (size_t n = 1; n < 5; ++n) {
        // n groups hold a signed number of 7n bits, so one byte covers -64 to 63. 64 needs two
        // (0x80 0x40), because a lone 0x40 is already the encoding of -64.
        const int64_t limit = int64_t{1} << (7 * n - 1);
        if (value >= -limit && value < limit) {
            count = n;
            break;
        }
    }
    return encodeGroups(value, count, out);
}

void MbFileWriter::attach(WritableFile* file) {
    file_ = file;
    buffer_ = std::make_unique<uint8_t[]>(kCapacity);
    cursor_ = buffer_.get();
    end_ = buffer_.get() + kCapacity;
}

void MbFileWriter::reset() {
    file_ = nullptr;
    buffer_.reset();
    cursor_ = end_ = nullptr;
}

int64_t MbFileWriter::flush() {
    if (file_ == nullptr || !buffer_) {
        return -1;
    }
    int64_t result = file_->write(buffer_.get(), static_cast<size_t>(cursor_ - buffer_.get()));
    cursor_ = buffer_.get();
    return result;
}

bool MbFileWriter::makeRoom() {
    if (!buffer_) {
        return false;
    }
    if (!hasRoom()) {
        flush();
    }
    return true;
}

size_t MbFileWriter::writeMbUint32(uint32_t value) {
    if (!makeRoom()) {
        return 0;
    }
    size_t count = encodeMbUint32(value, cursor_);
    cursor_ += count;
    return count;
}

size_t MbFileWriter::writeMbInt32(int32_t value) {
    if (!makeRoom()) {
        return 0;
    }
    size_t count = encodeMbInt32(value, cursor_);
    cursor_ += count;
    return count;
}

}  // namespace korvel
