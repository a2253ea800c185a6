// The buffered file writer of logs in the variable-length integer code of map
// data (MapFormat.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "datafile/MapFormat.h"

namespace korvel {

class WritableFile;

class MbFileWriter {
public:
    static constexpr size_t kCapacity = 4096;
    static constexpr size_t kMargin = kMbMaxBytes;

    // Writes to the file (not owned) through a 4096-byte buffer.
    void attach(WritableFile* file);
    // Frees the buffer and forgets the file; unwritten bytes are dropped.
    void reset();
    bool hasRoom() const { return static_cast<size_t>(end_ - cursor_) >= kMargin; }
    // Writes the buffered bytes with one write; the write's result.
    int64_t flush();
    // Both answer the bytes written into the buffer.
    size_t writeMbUint32(uint32_t value);
    size_t writeMbInt32(int32_t value);

private:
    bool makeRoom();

    WritableFile* file_ = nullptr;
    std::unique_ptr<uint8_t[]> buffer_;
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
};

}  // namespace korvel
