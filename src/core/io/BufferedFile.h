// A read file with a 1024-byte buffer: a seek close behind the cursor is
// served from the buffer, any other seek refills it so that at least half a
// buffer lies ahead of the cursor when the file has it.
#pragma once

#include "core/io/File.h"

#include <cstdint>
#include <memory>

namespace korvel {

class BufferedFile : public File {
public:
    static constexpr size_t kCapacity = 1024;

    BufferedFile() = default;
    ~BufferedFile() override;

    // Allocates the buffer and fills it from position 0; true.
    bool attachBuffer();
    using File::seek;
    // Places the cursor at `position` (counted from the base offset);
    // false while no buffer is attached.
    bool seek(uint64_t position);
    // Closes the file and frees the buffer.
    void reset();
    int close() override;

    // The buffered bytes ahead of the cursor are [cursor(), end()).
    const uint8_t* cursor() const { return cursor_; }
    const uint8_t* end() const { return end_; }
    // Moves the cursor forward by at most the bytes left in the buffer.
    void consume(size_t count);
    // Moves the unread bytes to the front of the buffer and fills the rest
    // from the file; the number of bytes now buffered ahead of the cursor.
    size_t refill();
    // File position (from the base offset) of the byte at the cursor.
    uint64_t position() const;

private:
    std::unique_ptr<uint8_t[]> buffer_;
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
    uint64_t origin_ = 0;
    size_t valid_ = 0;
    // File position (from the base offset) just behind the buffered bytes.
    uint64_t filled_ = 0;
};

}  // namespace korvel
