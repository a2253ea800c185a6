/*
 * Parses release numbers and works out the bytes a file's download adds and frees. computeSizes
 * relies on flags and sizes set beforehand, so it must run again when they change, as
 * markVersionMarker does.
 */
#include "content/UpdateEntry.h"

#include <cstdio>

namespace korvel {

bool FileVersion::parse(const std::string& text, FileVersion& out) {
    unsigned short first = 0;
    unsigned short second = 0;
    if (std::sscanf(text.c_str(), "%hu.%hu", &first, &second) != 2) {
        return false;
    }
    out = {first, second};
    return true;
}

void UpdateEntry::computeSizes() {
    if (!needsDownload) {
        toDownload = 0;
        replaced = 0;
    } else if (!exists) {
        toDownload = size;
        replaced = 0;
    } else if (resume && localSize <= size) {
        // With size 100 and 40 bytes on the card, resuming fetches 60; without resume it is 100,
        // with 40 replaced.
        toDownload = size - localSize;
        replaced = 0;
    } else if (resume) {
        replaced = localSize - size;
        toDownload = size;
    } else {
        replaced = localSize;
        toDownload = size;
    }
}

void UpdateEntry::markVersionMarker() {
    if (!needsDownload && localPath.find("setup.vn") != std::string::npos) {
        needsDownload = true;
        listed = true;
        computeSizes();
    }
}

}  // namespace korvel
