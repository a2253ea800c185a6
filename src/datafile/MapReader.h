// Byte-stream reader of the system's data files: little-endian integers,
// byte strings and variable-length integers, read through the page cache from
// a file or straight from a block of memory. Positions count from a base
// offset so that a section reads from its own start. Malformed data (a
// variable-length integer that runs on, a read past the end of the data)
// puts the reader into an error state: reads then answer 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvel {

class File;

class MapReader {
public:
    static constexpr uint32_t kNoBase = 0xFFFFFFFF;

    MapReader() = default;
    // Loads the first page at once when the reader is placed (base is not
    // kNoBase) on an open source.
    MapReader(File* source, int ownerId, uint32_t base);
    virtual ~MapReader();
    MapReader(const MapReader&) = delete;
    MapReader& operator=(const MapReader&) = delete;

    void initOnMemory(const void* block, size_t size);
    void reopen(File* source, int ownerId, uint32_t base);
    // Gives the held page back; the reader must be placed again to read.
    void detach();

    void seek(uint32_t position);
    void rewind() { seek(0); }
    uint32_t tell() const { return position_; }
    // Moves ahead; a skip beyond the 32-bit position range is an error, so
    // that a damaged length never sends a parser back to earlier data.
    void skip(uint32_t count);
    void align(uint32_t n);
    // Skips a block whose length is a variable-length integer with two flag
    // bits below it.
    void skipBlock();

    uint8_t readByte() {
        if (cursor_ < validEnd_) {
            uint8_t byte = *cursor_++;
            ++position_;
            if (cursor_ == pageEnd_ && source_ != nullptr) {
                refillPage();
            }
            return byte;
        }
        return readPastEnd();
    }
    uint16_t readUint16();
    uint32_t readUint32();
    size_t readBytes(void* buffer, size_t count);
    // Copies up to and including a 0 byte; stops after size - 1 bytes with
    // a terminator at buffer[size - 1], leaving the rest of the string unread.
    void readString(char* buffer, size_t size);
    void skipString();
    // Copies a string stored bitwise inverted and ended by a stored 0 byte;
    // reads over what does not fit and answers the count stored.
    size_t readComplementedString(char* buffer, size_t size);

    uint16_t readMbUint16();
    uint32_t readMbUint32();
    int32_t readMbInt32();
    uint64_t readMbUint64();

    bool failed() const { return failed_; }
    const std::string& lastError() const { return error_; }
    // Puts the reader into the error state (the first message is kept).
    void fail(const std::string& message);

    uint32_t base() const { return base_; }
    int ownerId() const { return ownerId_; }
    int pageSlot() const { return pageSlot_; }

protected:
    File* source() const { return source_; }

private:
    bool refillPage();
    void releasePage();
    uint8_t readPastEnd();
    uint64_t readVarint(int maxBytes, bool isSigned, int valueBits);
    uint64_t sourceOffset() const { return static_cast<uint64_t>(base_) + position_; }

    File* source_ = nullptr;
    uint32_t base_ = kNoBase;
    uint32_t position_ = 0;
    const uint8_t* pageData_ = nullptr;
    const uint8_t* cursor_ = nullptr;
    const uint8_t* pageEnd_ = nullptr;
    // End of the bytes that really came from the source (the page end for
    // full pages, the block end in memory mode).
    const uint8_t* validEnd_ = nullptr;
    uint32_t pageAddress_ = kNoBase;
    uint32_t pageKey_ = 0;
    int pageSlot_ = -1;
    int ownerId_ = -1;
    bool failed_ = false;
    std::string error_;
};

}  // namespace korvel
