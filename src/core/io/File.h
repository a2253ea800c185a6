// A file opened for reading. Reads that fail are retried three times and
// each retry is noted in the error log; positions may be counted from a base
// offset so that a part of a file (an archive entry) reads like a whole file.
// Only regular files open: a named pipe or a device is refused at once, so
// that no file a card holds can stall the reader that opens it; such a
// refusal is said on the standard error with the path and the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

class File {
public:
    File() = default;
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens "folder/name" with openRandom.
    virtual bool openInFolder(std::string_view folder, std::string_view name);
    // Opens an existing file for random reading; absolute positions given to
    // seek and seekTo are counted from `baseOffset` afterwards. Others may
    // read the file meanwhile (and write it: `shareWrite`).
    virtual bool openEx(std::string_view path, uint64_t baseOffset, bool shareWrite);
    virtual bool openRandom(std::string_view path);
    virtual bool isOpen() const;
    // Opens an existing file for sequential reading; the base offset stays.
    virtual bool open(std::string_view path);
    // 0 when closed, -1 when it was not open.
    virtual int close();
    // Moves to base offset + offset from the start (origin 0), or by offset
    // from the current position (1) or the end (2); the new absolute
    // position, -1 on failure.
    virtual int64_t seek(int64_t offset, int origin);
    virtual int64_t seekTo(int64_t offset);
    // Up to `count` bytes (fewer only at the end of the file); -1 when the
    // read failed four times.
    virtual int64_t read(void* buffer, size_t count);
    virtual int64_t skip(int64_t delta);
    virtual int64_t tell();
    // Moves to the end; the file size, -1 on failure.
    virtual int64_t seekEnd();
    virtual bool atEnd();
    // Measured once, then remembered until close.
    virtual uint64_t size();

    uint64_t baseOffset() const { return baseOffset_; }
    // Why the last open failed: "it is missing", "it is no regular file",
    // the system's reason; empty after a successful open.
    const std::string& openError() const { return openError_; }

private:
    bool openHandle(std::string_view path, int advice);

    int handle_ = -1;
    uint64_t size_ = 0;
    uint64_t baseOffset_ = 0;
    std::string openError_;
};

// File::read in the argument order of a stream callback.
int64_t readFromFile(void* buffer, size_t count, File* file);

}  // namespace korvel
