// The files a fuzz target writes its input to, for readers that open files:
// a few per process in a folder of the fuzz build (never the repository or
// /tmp), removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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

}  // namespace korvel::fuzz
