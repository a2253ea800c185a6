// The speech library's read access to the voice archive: entries opened by
// the library's resource names, read, sought and measured, never past the
// entry's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvel {

class ZbiArchive;

class TtsArchiveFiles {
public:
    // The library's result codes.
    static constexpr uint32_t kBadArgument = 0x80000007;
    static constexpr uint32_t kNoEntry = 0x80000003;
    static constexpr uint32_t kNoStream = 0x80000008;
    static constexpr uint32_t kBadOrigin = 0x80000104;

    struct Stream;

    explicit TtsArchiveFiles(ZbiArchive* archive) : archive_(archive) {}

    // The archive entry name of a resource name: letters a-z and digits
    // stay, '/' becomes '_', every other byte '-'.
    static std::string ttsEntryName(std::string_view name);

    uint32_t open(const char* name, const char* mode, Stream** stream);
    uint32_t close(Stream* stream);
    // Reads size x count bytes (no more than the entry has left); the
    // bytes read.
    size_t read(void* buffer, size_t size, size_t count, Stream* stream);
    // Origin 0 start, 1 current, 2 end; `direction` -1 negates the offset.
    uint32_t seek(Stream* stream, int64_t offset, int origin, int direction);
    // The entry's size into `bytes`.
    uint32_t size(Stream* stream, uint32_t& bytes);

private:
    ZbiArchive* archive_;
};

}  // namespace korvel
