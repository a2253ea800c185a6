/*
 * Encodes integers into a heap buffer and passes them to the file in one write once fewer than
 * kMargin bytes are left. Writes before attach answer 0. Nothing flushes at the end, so flush must
 * come before reset or destruction to keep the last bytes.
 */
#include "datafile/MbFileWriter.h"

#include "core/io/WritableFile.h"

namespace korvel {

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
    // Emptied whatever the write answered, so failed bytes are not tried again.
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
