/*
 * Picks the byte ranges of both track logs that an upload still has to send and streams them as
 * one body behind an 8-byte header. collect has to run before fill: it rebuilds the queue of
 * ranges and starts the header over, while fill uses the queue up from its front. Each range
 * carries its own read position, so fill can stop at any byte and go on from there in the next
 * call.
 */
#include "navigation/gpslog/GpsLogChunkList.h"

#include <algorithm>
#include <vector>

#include "core/io/File.h"
#include "navigation/gpslog/GpsLogRecorder.h"
#include "navigation/gpslog/NtfFormat.h"

namespace korvel {
namespace {

void putLittleEndian(uint32_t value, char* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>(value >> (8 * i));
    }
}

}  // namespace

// The range starts at the first full record newer than `since` and runs to
// the end of the last valid record, so every record read is sent and the
// stored time stamp (the newest time sent) matches the bytes.
bool GpsLogChunkList::scanFile(const std::string& path, int32_t since, Chunk& chunk) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        return false;
    }
    NtfRecordReader reader(bytes.data(), bytes.size());
    if (!reader.readRecorderHeader() || (reader.activeFile() != 1 && reader.activeFile() != 2)) {
        return false;
    }
    bool selected = false;
    NtfRecord record;
    while (reader.next(record) == NtfRecordReader::Step::Record) {
        // A delta holds only differences from the record before it, which the body would not
        // contain, so a range can open only on a full record.
        if (!selected && !reader.lastWasDelta() && record.time > since) {
            selected = true;
            chunk.start = static_cast<uint32_t>(reader.recordStart());
            chunk.lastTime = record.time;
        }
        if (selected) {
            // Times may step back within a log, so the maximum is kept rather than the last one.
            chunk.lastTime = std::max(chunk.lastTime, record.time);
        }
    }
    chunk.path = path;
    chunk.end = static_cast<uint32_t>(reader.goodEnd());
    chunk.readPosition = chunk.start;
    chunk.mask = reader.mask();
    return selected && chunk.end > chunk.start;
}

uint32_t GpsLogChunkList::collect(const std::string& folder, int32_t since) {
    chunks_.clear();
    headerSent_ = 0;
    std::vector<uint8_t> first;
    if (!readWholeFile(GpsLogRecorder::logPath(folder, 1), first) || first.empty()) {
        return 0;
    }
    NtfRecordReader header(first.data(), first.size());
    const uint32_t active = header.readRecorderHeader() ? header.activeFile() : 0;
    // The active log is the newer one and goes last: active 1 gives the order 2, 1, and any other
    // value gives 1, 2.
    const uint32_t order[2] = {active == 1 ? 2u : 1u, active == 1 ? 1u : 2u};
    uint64_t total = 0;
    for (uint32_t number : order) {
        Chunk chunk;
        // The body carries one mask: a file of another mask cannot join it.
        if (scanFile(GpsLogRecorder::logPath(folder, number), since, chunk) &&
            (chunks_.empty() || chunks_.front().mask == chunk.mask)) {
            total += chunk.length();
            chunks_.push_back(std::move(chunk));
        }
    }
    // The header counts only when there is something to send: ranges of 100 and 50 bytes give 158.
    return total == 0 ? 0 : static_cast<uint32_t>(total + kNglHeaderSize);
}

size_t GpsLogChunkList::fill(char* out, size_t room) {
    size_t placed = 0;
    if (headerSent_ < kNglHeaderSize && !chunks_.empty()) {
        char header[kNglHeaderSize];
        putLittleEndian(1, header);
        putLittleEndian(chunks_.front().mask, header + 4);
        // The header may be split over calls: with room for 5 bytes, this call places 5 and the
        // next one the remaining 3.
        placed = std::min(room, kNglHeaderSize - headerSent_);
        std::copy_n(header + headerSent_, placed, out);
        headerSent_ += placed;
    }
    while (placed < room && !chunks_.empty()) {
        Chunk& chunk = chunks_.front();
        const size_t wanted = std::min<size_t>(room - placed, chunk.end - chunk.readPosition);
        File file;
        int64_t got = 0;
        if (wanted > 0 && file.open(chunk.path) && file.seekTo(chunk.readPosition) == chunk.readPosition) {
            got = file.read(out + placed, wanted);
        }
        if (got > 0) {
            placed += static_cast<size_t>(got);
            chunk.readPosition += static_cast<uint32_t>(got);
            newestUploadedTime_ = std::max(newestUploadedTime_, chunk.lastTime);
        }
        // A chunk leaves the queue when it is used up or cannot be read, so each pass either
        // advances or removes one and the loop ends.
        if (got <= 0 || chunk.readPosition >= chunk.end) {
            chunks_.pop_front();
        }
    }
    return placed;
}

}  // namespace korvel
