/*
 * Gives the speech library file-like access to archive entries. open translates the resource name
 * and hands out a heap-allocated Stream, which the caller must give back to close. The position in
 * it is relative to the entry: seek only moves that number, and read applies it to the file.
 */
#include "voice/TtsArchiveFiles.h"

#include <algorithm>
#include <limits>

#include "core/io/BufferedFile.h"
#include "datafile/ZbiArchive.h"

namespace korvel {

struct TtsArchiveFiles::Stream {
    BufferedFile file;
    uint32_t size = 0;
    uint64_t position = 0;
};

// "a/B-1.x" becomes "a_--1-x": capitals are replaced too, so different resource names can lead to
// the same entry.
std::string TtsArchiveFiles::ttsEntryName(std::string_view name) {
    std::string entry(name);
    for (char& c : entry) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) continue;
        c = c == '/' ? '_' : '-';
    }
    return entry;
}

uint32_t TtsArchiveFiles::open(const char* name, const char* mode, Stream** stream) {
    if (!archive_ || !mode || mode[0] != 'r' || !name || !stream) return kBadArgument;
    auto opened = std::make_unique<Stream>();
    if (!archive_->openEntry(ttsEntryName(name), opened->file, opened->size)) return kNoEntry;
    *stream = opened.release();
    return 0;
}

uint32_t TtsArchiveFiles::close(Stream* stream) {
    if (!stream) return kBadArgument;
    delete stream;
    return 0;
}

size_t TtsArchiveFiles::read(void* buffer, size_t size, size_t count, Stream* stream) {
    if (!stream || !buffer || size == 0 || count == 0) return 0;
    // The product may not wrap, and never reaches past the entry.
    if (count > std::numeric_limits<size_t>::max() / size) return 0;
    // With size 100 and position 90, a request for 4 x 5 bytes is cut to 10; at position 100 it
    // returns 0.
    const uint64_t left = stream->position < stream->size ? stream->size - stream->position : 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size * count, left));
    if (want == 0) return 0;
    if (stream->file.File::seek(static_cast<int64_t>(stream->position), 0) < 0) return 0;
    const int64_t got = stream->file.read(buffer, want);
    if (got <= 0) return 0;
    stream->position += static_cast<uint64_t>(got);
    return static_cast<size_t>(got);
}

uint32_t TtsArchiveFiles::seek(Stream* stream, int64_t offset, int origin, int direction) {
    if (!stream) return kNoStream;
    if (origin < 0 || origin > 2) return kBadOrigin;
    // Origin 2 with offset 10 and direction -1 gives 90 in an entry of 100 bytes; offset 200 would
    // end at 0.
    if (direction == -1) offset = -offset;
    const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(stream->position) : stream->size;
    const int64_t target = base + offset;
    // Positions stay inside the entry.
    stream->position = static_cast<uint64_t>(std::clamp<int64_t>(target, 0, stream->size));
    return 0;
}

uint32_t TtsArchiveFiles::size(Stream* stream, uint32_t& bytes) {
    if (!stream) return kBadArgument;
    bytes = stream->size;
    return 0;
}

}  // namespace korvel
