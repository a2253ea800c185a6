// A file opened for writing: an existing file rewritten from its start, or
// a file created anew (an existing one emptied).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvel {

class WritableFile {
public:
    WritableFile() = default;
    virtual ~WritableFile();  // flushes and closes an open file
    WritableFile(const WritableFile&) = delete;
    WritableFile& operator=(const WritableFile&) = delete;

    // create 0: open an existing file at its start; create 1, or share-read
    // 1 with any create value: create the file or empty it. Other value
    // pairs open nothing, and so does a path that is a symbolic link.
    // Whether a file is open afterwards.
    bool open(std::string_view path, int create, int shareRead);
    bool isOpen() const { return handle_ >= 0; }
    // The bytes written, -1 when nothing could be written.
    int64_t write(const void* data, size_t count);
    // Writes the text and a terminating zero byte.
    bool writeString(std::string_view text);
    bool flush();
    int64_t tell();
    // Moves to the end; the size of the file.
    int64_t seekEnd();
    // Moves to the start; 0.
    int64_t rewind();
    void close();

private:
    int handle_ = -1;
};

}  // namespace korvel
