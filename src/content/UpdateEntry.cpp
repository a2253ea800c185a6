#include "content/UpdateEntry.h"

namespace korvel {

void UpdateEntry::computeSizes() {
    if (!needsDownload) {
        toDownload = 0;
        replaced = 0;
    } else if (!exists) {
        toDownload = size;
        replaced = 0;
    } else if (resume && localSize <= size) {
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
