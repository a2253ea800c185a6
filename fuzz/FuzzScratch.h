// The file a fuzz target writes its input to, for readers that open files:
// one per process in a folder of the fuzz build (never the repository or
// /tmp), removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvel::fuzz {

// "<scratch folder>/<stem>.<pid><suffix>"; the folder is created on the first
// call. A plain array, so that it still exists when the exit handler runs.
inline char gScratchPath[512];

inline void removeScratch() {
    std::remove(gScratchPath);
}

inline const char* scratchPath(const char* stem, const char* suffix) {
    if (gScratchPath[0] == 0) {
        std::error_code ignored;
        std::filesystem::create_directories(KORVEL_FUZZ_SCRATCH_DIR, ignored);
        std::snprintf(gScratchPath, sizeof gScratchPath, "%s/%s.%d%s", KORVEL_FUZZ_SCRATCH_DIR, stem,
                      static_cast<int>(getpid()), suffix);
        std::atexit(removeScratch);
    }
    return gScratchPath;
}

// Writes the input to the scratch file; false when it cannot.
inline bool writeScratch(const char* path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

}  // namespace korvel::fuzz
