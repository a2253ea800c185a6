// Selects what is new in the two NTF track logs for the upload: the byte
// ranges of both files that hold the records newer than the last successful
// upload, oldest file first, and produces the upload body from them piece by
// piece (the ".ngl" form: 1 and the field mask as little-endian u32, then the
// records exactly as stored).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace korvel {

class GpsLogChunkList {
public:
    struct Chunk {
        std::string path;
        uint32_t start = 0;
        uint32_t end = 0;
        uint32_t readPosition = 0;
        uint32_t mask = 0;
        // The newest time among the chunk's records.
        int32_t lastTime = 0;
        uint32_t length() const { return end - start; }
    };

    // Scans "GPSLog1.ntf" and "GPSLog2.ntf" of the folder for records newer
    // than `since`; the body's total size (8 + the ranges) or 0 when nothing
    // is new. A damaged or torn file gives its valid part.
    uint32_t collect(const std::string& folder, int32_t since);
    // The next body bytes, at most `room`; 0 when the body is complete.
    size_t fill(char* out, size_t room);

    // The newest record time sent so far, stored once the upload succeeds.
    int32_t newestUploadedTime() const { return newestUploadedTime_; }
    void setNewestUploadedTime(int32_t time) { newestUploadedTime_ = time; }
    const std::deque<Chunk>& chunks() const { return chunks_; }

private:
    bool scanFile(const std::string& path, int32_t since, Chunk& chunk);

    std::deque<Chunk> chunks_;
    // Bytes of the 8-byte body header handed out so far.
    size_t headerSent_ = 0;
    int32_t newestUploadedTime_ = 0;
};

}  // namespace korvel
