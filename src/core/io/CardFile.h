// Reads a file of the card whole, but only a file that can be one: a
// regular file (a link counts when it names one) of at most a given size.
// A folder, a device or a named pipe is refused without a wait, and so is
// a larger file, so that no file a card ships can abort, stall or swamp the
// program that reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvel {

struct CardFileText {
    enum class Status { Read, Missing, Refused };
    Status status = Status::Missing;
    std::string bytes;
    // Why a file that is there was not read: "PATH is not read: REASON".
    std::string refusal;

    bool read() const { return status == Status::Read; }
    bool refused() const { return status == Status::Refused; }
};

// The bound of a device profile (Korvel.ini): a few kilobytes of keys,
// with room to spare.
inline constexpr size_t kLargestProfile = 256 * 1024;

// A file of the card opened for reading, or why it was not.
struct CardFileHandle {
    enum class Status { Open, Missing, Refused };
    Status status = Status::Missing;
    // A blocking descriptor of a regular file when Open; -1 otherwise.
    int handle = -1;
    uint64_t size = 0;
    // Why a file that is there was not opened ("it is a folder", ...).
    std::string reason;
};

// Opens `path` for reading when it names a regular file (a link counts when
// it names one). A named pipe, a device or a folder is refused without a
// wait: the open itself does not block, and only a regular file is kept.
// The caller closes the handle.
CardFileHandle openCardFile(const std::string& path);

// Empty when the open `handle` (opened with O_NONBLOCK, so that opening
// did not wait) is a regular file, whose size is then set and whose
// O_NONBLOCK is cleared; otherwise why it is not kept, for its owner to close.
std::string regularFileRefusal(int handle, uint64_t& size);

// The bytes of `path` when it is a regular file of at most `limit` bytes;
// Missing when there is no such file, Refused (with the reason) otherwise.
CardFileText readCardFile(const std::string& path, size_t limit);

}  // namespace korvel
