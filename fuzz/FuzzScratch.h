// The files a fuzz target writes its input to, for readers that open files:
// a few per process in a folder of the fuzz build (never the repository or
// /tmp), removed when the process ends.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace korvel::fuzz {

// Plain arrays, so that they still exist when the exit handler runs.
inline constexpr int kMaxScratchFiles = 4;
inline char gScratchPaths[kMaxScratchFiles][512];
inline int gScratchCount = 0;

inline void removeScratch() {
    for (int i = 0; i < gScratchCount; ++i) std::remove(gScratchPaths[i]);
}

// "<scratch folder>/<stem>.<pid><suffix>", the same path for the same stem
// and suffix; the folder is created on the first call.
inline const char* scratchPath(const char* stem, const char* suffix) {
    char wanted[sizeof gScratchPaths[0]];
    std::snprintf(wanted, sizeof wanted, "%s/%s.%d%s", KORVEL_FUZZ_SCRATCH_DIR, stem, static_cast<int>(getpid()),
                  suffix);
    for (int i = 0; i < gScratchCount; ++i) {
        if (std::strcmp(gScratchPaths[i], wanted) == 0) return gScratchPaths[i];
    }
    if (gScratchCount == 0) {
        std::error_code ignored;
        std::filesystem::create_directories(KORVEL_FUZZ_SCRATCH_DIR, ignored);
        std::atexit(removeScratch);
    }
    if (gScratchCount == kMaxScratchFiles) std::abort();  // a target wants more files than it may leave
    std::memcpy(gScratchPaths[gScratchCount], wanted, sizeof wanted);
    return gScratchPaths[gScratchCount++];
}

// Writes the input to the scratch file; false when it cannot. A plain write:
// a scratch file needs neither the sync nor the rename of the tools' writer,
// which would cost more than the input's run.
inline bool writeScratch(const char* path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

// A scratch file that holds one image for the whole run: an input's bytes
// are written over it in place and the image's own put back when the input
// ends, so that an input writes a few bytes instead of the whole file (a map
// of some hundred KB written afresh cost more than the routes run on it).
class ImageScratch {
public:
    ImageScratch(const char* path, std::vector<uint8_t> image) : path_(path), image_(std::move(image)) {}
    ~ImageScratch() {
        if (fd_ >= 0) close(fd_);
    }
    ImageScratch(const ImageScratch&) = delete;
    ImageScratch& operator=(const ImageScratch&) = delete;

    const char* path() const { return path_; }
    const std::vector<uint8_t>& image() const { return image_; }

    // Whether the file holds the image and can take an input's bytes; the
    // image is written whole the first time and after a failed put-back.
    bool ready() {
        if (whole_) return true;
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        if (!writeScratch(path_, image_.data(), image_.size())) return false;
        fd_ = open(path_, O_RDWR);
        whole_ = fd_ >= 0;
        return whole_;
    }
    // Writes `value` at `at` (inside the image); false when it cannot.
    bool change(size_t at, uint8_t value) {
        changed_.push_back(at);
        return pwrite(fd_, &value, 1, static_cast<off_t>(at)) == 1;
    }
    // Puts the image's bytes back where the input wrote.
    void restore() {
        for (const size_t at : changed_) {
            if (pwrite(fd_, &image_[at], 1, static_cast<off_t>(at)) != 1) whole_ = false;
        }
        changed_.clear();
    }

private:
    const char* path_;
    std::vector<uint8_t> image_;
    std::vector<size_t> changed_;
    int fd_ = -1;
    bool whole_ = false;
};

}  // namespace korvel::fuzz
