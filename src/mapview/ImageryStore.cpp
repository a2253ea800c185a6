#include "mapview/ImageryStore.h"

#include "core/io/File.h"

#include <cstdio>

namespace korvel {

bool TileFolderStore::fetchTile(int32_t column, int32_t row, char /*letter*/, char level, std::vector<uint8_t>& header,
                                std::vector<uint8_t>& data) {
    header.clear();
    data.clear();
    if (column < 0 || row < 0 || level < '1' || level > '4') return false;
    char name[48];
    std::snprintf(name, sizeof name, "/%c/%d_%d.jpg", level, int(column), int(row));
    File file;
    if (!file.open(folder_ + name)) return false;
    const uint64_t size = file.size();
    if (size == 0 || size > kMaxTileBytes) return false;
    data.resize(size_t(size));
    if (file.read(data.data(), data.size()) != int64_t(size)) {
        data.clear();
        return false;
    }
    return true;
}

}  // namespace korvel
