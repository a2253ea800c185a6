// The few system calls under File, WritableFile, FileSystemFolders and the error
// log: path conversion and whole reads and writes that survive interruptions.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel {

// The path with every "\" turned into "/"; empty (which no file operation
// accepts) when the text is empty, holds a zero byte or is too long for the
// system.
std::string toPlatformPath(std::string_view path);

// Reads until `count` bytes or the end of the file; the bytes read, or -1
// when the system reports an error.
ssize_t readFully(int handle, void* buffer, size_t count);

// Writes all `count` bytes unless the system refuses; the bytes written, or
// -1 when nothing could be written.
ssize_t writeFully(int handle, const void* data, size_t count);

}  // namespace korvel
